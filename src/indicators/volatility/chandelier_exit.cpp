/*
 * Computes the chandelier exit's long and short stops from highs, lows and closes in one chunked
 * pass. write_ce checks lengths, emptiness and period before writing anything, then builds a
 * Wilder average and two window-extreme trackers once, outside the chunk callback, so their state
 * spans chunks. Each chunk fills true ranges, their average, the window highs and lows, then the
 * stops. ce writes into freshly recorded lines; ce_into writes into the caller's lines.
 */
#include "indicators/volatility/chandelier_exit.hpp"

#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::chandelier_exit {

namespace {

// Both stops in one pass, a chunk at a time: the true ranges of the chunk
// (tr_internal), their Wilder average (rma_internal), the window extremes
// (window_max, window_min), then the stops, NaN where the average or the
// extreme is.
template <class Out>
std::optional<IndicatorError> write_ce(SeriesView highs, SeriesView lows, SeriesView closes,
                                       std::optional<std::uint32_t> period, Out& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  if (highs.empty()) return IndicatorError{Computation{"Highs, lows, and closings arrays cannot be empty"}};
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};

  const std::size_t n = highs.size();
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  constexpr double inf = std::numeric_limits<double>::infinity();
  kernels::WilderAverage average(p);
  // The highest-high tracker starts from -inf and the lowest-low tracker from inf, values that any
  // real high or low replaces.
  kernels::WindowExtremeChunks<kernels::GreaterOrEqual> highest(h, n, p, -inf);
  kernels::WindowExtremeChunks<kernels::LessOrEqual> lowest(l, n, p, inf);
  lines.compute([&](std::size_t first, std::size_t count, double* long_stop, double* short_stop) {
    alignas(64) double ranges[kChunkValues];
    alignas(64) double atr[kChunkValues];
    alignas(64) double high[kChunkValues];
    alignas(64) double low[kChunkValues];
    std::size_t k = 0;
    // Bar 0 has no previous close, so its true range is just high minus low.
    if (first == 0) {
      ranges[0] = h[0] - l[0];
      k = 1;
    }
    // A one-bar chunk starting at bar 0 has no bars left for true_range_run.
    if (k < count) kernels::true_range_run(h, l, c, first + k, count - k, ranges + k);
    average.run(ranges, first, count, atr);
    highest.chunk(first, count, high);
    lowest.chunk(first, count, low);
    const auto stops = [&](auto stop_of) __attribute__((always_inline)) {
      for (std::size_t j = 0; j < count; ++j) {
        const double stop = stop_of(atr[j]);
        const bool none = std::isnan(stop);
        // For example, a window high of 110, a window low of 95 and an ATR of 2 give a stop
        // distance of 6, a long stop of 104 and a short stop of 101.
        long_stop[j] = none || std::isnan(high[j]) ? velmora_core::kNaN : high[j] - stop;
        short_stop[j] = none || std::isnan(low[j]) ? velmora_core::kNaN : low[j] + stop;
      }
    };
    if (kernels::below_normal(atr[count - 1])) [[unlikely]] {
      // An average settling among the subnormal numbers (a flat stretch):
      // the stop of an unchanged average is kept.
      kernels::SameOperandsMemo<1> kept;
      stops([&](double a) { return kept.of([](double x) { return x * 3.0; }, a); });
    } else {
      stops([](double a) { return a * 3.0; });
    }
  });
  return std::nullopt;
}

}  // namespace

Result<CEResult> ce(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period) {
  return record_result<CEResult, 2>(highs.size(), [&](auto& lines) {
    return write_ce(highs, lows, closes, period, lines);
  });
}

std::optional<IndicatorError> ce_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, Lines<InPlaceFinite, 2>& lines) {
  return write_ce(highs, lows, closes, period, lines);
}

}  // namespace indicators_core::volatility::chandelier_exit
