#include "indicators/momentum/ichimoku_cloud.hpp"

#include <algorithm>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

namespace {

// The midpoints (highest high + lowest low) / 2 of the windows of `period`
// bars, written a chunk at a time as Lines chunks come: 0.0 before the
// window is full, and everywhere for a period of 0 or longer than the
// series. Window extremes ignore NaN; an all-NaN side gives -inf (highs) or
// +inf (lows), so a window with no value at all gives NaN. The extremes are
// those of rolling_max and rolling_min (the same folds), and their midpoint
// is taken while they are in cache.
class WindowMidpoints {
 public:
  WindowMidpoints(SeriesView highs, SeriesView lows, std::size_t period)
      : period_(period),
        none_(period == 0 || period > highs.size() || lows.size() < highs.size()),
        highest_(highs.data(), highs.size(), none_ ? 1 : period, -std::numeric_limits<double>::infinity()),
        lowest_(lows.data(), highs.size(), none_ ? 1 : period, std::numeric_limits<double>::infinity()) {}

  // Positions first .. first + count - 1 into dst (chunks in order).
  void chunk(std::size_t first, std::size_t count, double* dst) {
    const std::size_t warm = none_ ? count : std::min(count, first + 1 >= period_ ? 0 : period_ - 1 - first);
    std::fill_n(dst, warm, 0.0);
    if (warm == count) return;
    alignas(64) double low[kChunkValues];
    highest_.chunk(first + warm, count - warm, dst + warm);
    lowest_.chunk(first + warm, count - warm, low);
    for (std::size_t k = warm; k < count; ++k) dst[k] = (dst[k] + low[k - warm]) * 0.5;
  }

  // The first position whose window is full (the first value that is not
  // the 0.0 placeholder); SIZE_MAX when no window ever is.
  std::size_t first_value() const { return none_ ? std::numeric_limits<std::size_t>::max() : period_ - 1; }

 private:
  std::size_t period_;
  bool none_;
  kernels::FullWindowExtremes<kernels::Greater> highest_;
  kernels::FullWindowExtremes<kernels::Less> lowest_;
};

// The five lines of the cloud, n values each (the leading spans without
// their lead of zeros): tenkan, kijun, the tails of leading spans A and B,
// the lagging span, all in one pass a chunk at a time.
template <class Out>
void write_ichimoku(SeriesView highs, SeriesView lows, SeriesView closes, std::size_t short_p, std::size_t medium,
                    std::size_t long_p, std::size_t close, Out& lines) {
  const std::size_t n = highs.size();
  WindowMidpoints tenkan(highs, lows, short_p);
  WindowMidpoints kijun(highs, lows, medium);
  WindowMidpoints span_b(highs, lows, long_p);
  lines.compute([&](std::size_t first, std::size_t count, double* t, double* k, double* a, double* b, double* lag) {
    tenkan.chunk(first, count, t);
    kijun.chunk(first, count, k);
    // Leading span A starts where both lines have values, whichever window
    // is longer (a 0.0 placeholder is never averaged as a price); bars whose
    // base line is exactly 0.0 project 0.0.
    const std::size_t both = std::max(tenkan.first_value(), kijun.first_value());
    for (std::size_t j = 0; j < count; ++j) {
      a[j] = first + j >= both && k[j] != 0.0 ? (k[j] + t[j]) * 0.5 : 0.0;
    }
    if (long_p == 0) {
      std::fill_n(b, count, velmora_core::kNaN);
    } else {
      span_b.chunk(first, count, b);
    }
    // The closes shifted back by `close` bars, 0.0 past the end.
    const std::size_t shifted = close < n ? std::min(count, first < n - close ? n - close - first : 0) : 0;
    if (shifted > 0) std::copy_n(closes.data() + first + close, shifted, lag);
    std::fill_n(lag + shifted, count - shifted, 0.0);
  });
}

struct CloudPeriods {
  std::size_t short_p, medium, long_p, close;
};

CloudPeriods periods_of(const std::optional<IchimokuCloudConfig>& config) {
  return {velmora_core::setting<&IchimokuCloudConfig::short_period>(config),
          velmora_core::setting<&IchimokuCloudConfig::medium_period>(config),
          velmora_core::setting<&IchimokuCloudConfig::long_period>(config),
          velmora_core::setting<&IchimokuCloudConfig::close_period>(config)};
}

}  // namespace

Series average_price_reducer(SeriesView highs, SeriesView lows, std::size_t period) {
  WindowMidpoints midpoints(highs, lows, period);
  Lines<IntoVectors> out(highs.size());
  out.compute([&](std::size_t first, std::size_t count, double* dst) { midpoints.chunk(first, count, dst); });
  return out.take();
}

IchimokuCloudResult ichimoku_cloud(SeriesView highs, SeriesView lows, SeriesView closes,
                                   const std::optional<IchimokuCloudConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || n == 0) return {};
  const CloudPeriods p = periods_of(config);
  Lines<IntoVectors, 5> lines(n);
  write_ichimoku(highs, lows, closes, p.short_p, p.medium, p.long_p, p.close, lines);
  IchimokuCloudResult out;
  out.tenkan = std::move(lines.line(0));
  out.kijun = std::move(lines.line(1));
  out.ssa = {p.medium, std::move(lines.line(2))};
  out.ssb = {p.medium, std::move(lines.line(3))};
  out.lagging_span = std::move(lines.line(4));
  return out;
}

std::size_t ichimoku_lead(const std::optional<IchimokuCloudConfig>& config) { return periods_of(config).medium; }

void ichimoku_cloud_into(SeriesView highs, SeriesView lows, SeriesView closes,
                         const std::optional<IchimokuCloudConfig>& config, Lines<InPlaceFinite, 5>& lines) {
  const CloudPeriods p = periods_of(config);
  write_ichimoku(highs, lows, closes, p.short_p, p.medium, p.long_p, p.close, lines);
}

}  // namespace indicators_core::momentum
