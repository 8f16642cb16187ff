#include "indicators/volatility/keltner_channel.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::keltner_channel {

namespace {

// One chunk of the three lines, the Wilder average's steps fused or not
// (run_wilder: false when the fused steps left their range, the states then
// untouched).
template <class Lines>
struct Chunk {
  template <bool Fused>
  [[gnu::always_inline]] static bool run(const double* h, const double* l, const double* c, bool middle_defined,
                                         std::size_t first, std::size_t count, double* upper, double* middle,
                                         double* lower, kernels::WilderAverage* average,
                                         kernels::EmaStream* middle_state) {
    // Local copies: the states stay in registers, clear of the stores.
    kernels::WilderAverage atr = *average;
    kernels::EmaStream ema = *middle_state;
    kernels::WilderWatch<kernels::Signs::non_negative> watch;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      // The true range as tr_internal computes it, computed here where
      // the two recurrences leave the processor idle.
      const double tr = i == 0 ? h[0] - l[0] : kernels::true_range_at(h, l, c, i);
      const double band = 2.0 * atr.next<Fused>(i, tr, watch);
      // A period longer than the series leaves the middle line undefined.
      const double m = middle_defined ? ema.next(c[i]) : velmora_core::kNaN;
      middle[k] = Lines::finish(m);
      if (std::isnan(m) || std::isnan(band)) {
        upper[k] = lower[k] = velmora_core::kNaN;
      } else {
        upper[k] = Lines::finish(m + band);
        lower[k] = Lines::finish(m - band);
      }
    }
    if (Fused && !watch.inside()) return false;
    *average = atr;
    *middle_state = ema;
    return true;
  }
};

template <class Lines>
std::optional<IndicatorError> write_kc(SeriesView highs, SeriesView lows, SeriesView closes,
                                       std::optional<std::uint32_t> period, Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};

  // One pass: the middle line (ema_internal of the closes), the true ranges
  // (tr_internal), their Wilder average (rma_internal) and the bands, each
  // line written once. The two averages are independent chains
  // and overlap in the one loop.
  const std::size_t n = highs.size();
  if (n == 0) return std::nullopt;
  kernels::WilderAverage average(p);
  kernels::EmaStream middle_state(p);
  const bool middle_defined = p <= n;
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  lines.compute_finished([&](std::size_t first, std::size_t count, double* upper, double* middle, double* lower) {
    kernels::run_wilder<Chunk<Lines>>(average, p, h, l, c, middle_defined, first, count, upper, middle, lower, &average,
                                      &middle_state);
  });
  return std::nullopt;
}

}  // namespace

Result<BBResult> kc(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period) {
  return record_result<BBResult, 3>(highs.size(), [&](auto& lines) {
    return write_kc(highs, lows, closes, period, lines);
  });
}

std::optional<IndicatorError> kc_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, Lines<InPlaceFinite, 3>& lines) {
  return write_kc(highs, lows, closes, period, lines);
}

}  // namespace indicators_core::volatility::keltner_channel
