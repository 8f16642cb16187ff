#include "indicators/volume/vwap.hpp"

#include "indicators/lines.hpp"
#include "indicators/trend/typical_price.hpp"
#include "indicators/volume/common.hpp"
#include "indicators/volume_weighted.hpp"

namespace indicators_core::volume::vwap {

namespace {

// Writes every bar into `out` (highs.size() values); nothing for unequal
// lengths or an empty input.
template <class Writer>
void write_vwap(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                const std::optional<VWAPConfig>& config, Writer& out) {
  if (!detail::same_lengths({highs, lows, closes, volumes})) return;
  const std::size_t n = highs.size();
  if (n == 0) return;
  const std::size_t period = velmora_core::setting<&VWAPConfig::period>(config);
  const bool anchored = velmora_core::setting<&VWAPConfig::anchored>(config);
  const std::uint32_t session_length = velmora_core::setting<&VWAPConfig::session_length>(config);
  // Anchored, the average restarts every session_length bars (0: never).
  const std::size_t segment = session_length == 0 ? n : session_length;
  const bool typical = config && config->price_source && *config->price_source == "hlc3";

  // The price of each bar: its typical price (h + l + c) / 3 as a series of
  // its own, or the close itself.
  Series typical_prices;
  if (typical) typical_prices = trend::typical_price::typical_price_internal(highs, lows, closes);
  const double* price = typical ? typical_prices.data() : closes.data();
  const double* v = volumes.data();

  if (!anchored) {
    write_volume_weighted<false>(n, period, [price](std::size_t i) { return price[i]; }, v, out);
    return;
  }

  // Anchored values are differences of running sums over the whole input
  // (not sums restarted per segment), which fixes their rounding: the sums
  // so far less the sums as they stood before the segment's first bar.
  double total_pv = 0.0;
  double total_v = 0.0;
  double before_pv = 0.0;
  double before_v = 0.0;
  std::size_t left = segment;  // bars of the segment to come, this one included
  kernels::EqualRun session_run;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    const std::size_t left_before = left;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      if (left == 0) {
        before_pv = total_pv;
        before_v = total_v;
        left = segment;
      }
      --left;
      total_pv += price[i] * v[i];
      total_v += v[i];
      const double d = total_v - before_v;
      dst[k] = d == 0.0 ? 0.0 : (total_pv - before_pv) / d;
    }
    // A session so far of one price weighs to that price, whatever the sums
    // carried from the sessions before left (zero and NaN readings kept);
    // the first bar of a session is its own average.
    if (segment > 1 && count > 0 && session_run.passed_without_repeats(price, first, count)) {
      // Only first bars of sessions are covered.
      // (left is the whole segment before bar 0, as at a session's end.)
      for (std::size_t k = left_before % segment; k < count; k += segment) {
        const double x = price[first + k];
        if (x - x == 0.0 && dst[k] - dst[k] == 0.0 && dst[k] != 0.0) dst[k] = x + 0.0;
      }
      return;
    }
    std::size_t l = left_before;
    for (std::size_t k = 0; k < count; ++k) {
      if (l == 0) l = segment;
      --l;
      session_run.see(price[first + k]);
      if (session_run.covers(segment - l) && dst[k] - dst[k] == 0.0 && dst[k] != 0.0) dst[k] = session_run.value();
    }
  });
}

}  // namespace

Series vwap(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
            const std::optional<VWAPConfig>& config) {
  const std::size_t n = detail::common_length({highs, lows, closes, volumes});
  return series_result(n, [&](Lines<IntoVectors>& out) { write_vwap(highs, lows, closes, volumes, config, out); });
}

void vwap_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
               const std::optional<VWAPConfig>& config, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_vwap(highs, lows, closes, volumes, config, writer);
}

}  // namespace indicators_core::volume::vwap
