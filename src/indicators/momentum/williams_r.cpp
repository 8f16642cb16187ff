#include "indicators/momentum/williams_r.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The readings of `count` consecutive bars whose windows are full, in the
// widest vectors the processor runs: h and l point to the first bar's window
// (p values), c to its close. Each lane folds one bar's window exactly as
// TrailingExtremes does (the bar's own value, then the window's values
// oldest first taken when strictly better), so every width gives the same
// bits; kLanes bars a vector, kVectors vectors of bars side by side to cover
// the latency of the compares.
struct FullWindowReadings {
  static constexpr std::size_t kVectors = 4;

  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* h, const double* l, const double* c, std::size_t p,
                                           double* o) {
    constexpr std::size_t W = kernels::kLanes<V>;
    V hh[L];
    V ll[L];
#pragma GCC unroll 8
    for (std::size_t j = 0; j < L; ++j) {
      hh[j] = kernels::load<V>(h + (p - 1) + W * j);
      ll[j] = kernels::load<V>(l + (p - 1) + W * j);
    }
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 8
      for (std::size_t j = 0; j < L; ++j) {
        const V x = kernels::load<V>(h + k + W * j);
        const V y = kernels::load<V>(l + k + W * j);
        hh[j] = x > hh[j] ? x : hh[j];
        ll[j] = y < ll[j] ? y : ll[j];
      }
    }
    const V zero = kernels::broadcast<V>(0.0);
    const V tiny = kernels::broadcast<V>(1e-10);
    const V minus_hundred = kernels::broadcast<V>(-100.0);
#pragma GCC unroll 8
    for (std::size_t j = 0; j < L; ++j) {
      const V range = hh[j] - ll[j];
      const V magnitude = range < zero ? -range : range;
      const V reading = (hh[j] - kernels::load<V>(c + W * j)) / range * minus_hundred;
      // A flat (or NaN) range reads 0.
      kernels::store(o + W * j, magnitude > tiny ? reading : zero);
    }
  }

  // Whole blocks, then the bars left in one block ending with the last bar
  // (kernels::blocks_ending_with_last).
  template <class V>
  [[gnu::always_inline]] static void run(const double* h, const double* l, const double* c, std::size_t count,
                                         std::size_t p, double* o) {
    constexpr std::size_t W = kernels::kLanes<V>;
    if (count < W) {
      if constexpr (W > 2) {
        run<kernels::v2d>(h, l, c, count, p, o);
      } else {
        for (std::size_t k = 0; k < count; ++k) block<kernels::v1d, 1>(h + k, l + k, c + k, p, o + k);
      }
      return;
    }
    kernels::blocks_ending_with_last<V, kVectors>(count, [&]<std::size_t L>(std::size_t k)
                                                             __attribute__((always_inline)) {
      block<V, L>(h + k, l + k, c + k, p, o + k);
    });
  }
};

#pragma GCC diagnostic pop

template <class Writer>
std::optional<IndicatorError> write_williams_r(SeriesView highs, SeriesView lows, SeriesView closes,
                                               const std::optional<WilliamsRConfig>& config, Writer& out) {
  const std::size_t p = velmora_core::setting<&WilliamsRConfig::period>(config);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  if (auto mismatch = check_equal_lengths({highs, lows, closes})) return mismatch;

  // One pass, chunk by chunk, over the trailing extremes of
  // moving_max_internal and moving_min_internal.
  const std::size_t n = highs.size();
  kernels::TrailingExtremes<kernels::Greater> highest(highs.data(), n, p);
  kernels::TrailingExtremes<kernels::Less> lowest(lows.data(), n, p);
  const double* c = closes.data();
  // Short windows: the bars whose window is full in the vector loop.
  const bool scan = highest.scans();
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    // The bars before p - 1 (windows still short), and every bar with long
    // windows, take the extremes' chunks; with short windows, the rest go
    // through the vector loop.
    const std::size_t short_bars = !scan ? count : (first + 1 >= p ? 0 : std::min(count, p - 1 - first));
    if (short_bars > 0) {
      alignas(64) double hh[kChunkValues];
      alignas(64) double ll[kChunkValues];
      highest.chunk(first, short_bars, hh);
      lowest.chunk(first, short_bars, ll);
      for (std::size_t b = 0; b < short_bars; ++b) {
        const double range = hh[b] - ll[b];
        // A flat (or NaN) range reads 0.
        dst[b] = std::fabs(range) > 1e-10 ? (hh[b] - c[first + b]) / range * -100.0 : 0.0;
      }
    }
    if (short_bars < count) {
      const std::size_t start = first + short_bars;
      kernels::run_widest<FullWindowReadings>(highs.data() + (start + 1 - p), lows.data() + (start + 1 - p), c + start,
                                              count - short_bars, p, dst + short_bars);
    }
  });
  return std::nullopt;
}

}  // namespace

Result<Series> williams_r(SeriesView highs, SeriesView lows, SeriesView closes,
                          const std::optional<WilliamsRConfig>& config) {
  return series_result(highs.size(),
                       [&](Lines<IntoVectors>& out) { return write_williams_r(highs, lows, closes, config, out); });
}

std::optional<IndicatorError> williams_r_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                              const std::optional<WilliamsRConfig>& config, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_williams_r(highs, lows, closes, config, writer);
}

}  // namespace indicators_core::momentum
