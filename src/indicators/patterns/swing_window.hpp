// Lines through the swing points of a trailing window, shared by the
// broadening, channel and rectangle detectors: for a judged bar i the window
// holds the swing positions p with i - lookback < p < i (both ends excluded)
// and the line is `fit_line` over all of them. `scan_windows` runs the bar
// loop the three detectors share.
#pragma once

#include <cstddef>
#include <span>

#include "indicators/internal.hpp"
#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::swing_window {

// A fitted line with its value at a bar position.
struct WindowLine {
  helpers::LineFit fit{};

  double slope() const { return fit.coefficients[0]; }
  double intercept() const { return fit.coefficients[1]; }
  double mean() const { return fit.mean; }
  // slope / mean of the fitted prices (NaN for an empty window).
  double relative_slope() const { return slope() / mean(); }
  double at(std::size_t x) const { return slope() * static_cast<double>(x) + intercept(); }
};

// The line through a list of swing points of one price series, fitted again
// only when the list changes (another start or length in the same swing
// list): consecutive bars mostly share a window, and every fit is the full
// `fit_line` over the list, so the result equals a fresh fit per bar.
class MemoFit {
 public:
  explicit MemoFit(SeriesView prices) : prices_(prices) {}

  const WindowLine& fit(std::span<const std::size_t> points) {
    if (!fitted_ || points.data() != first_ || points.size() != count_) {
      line_.fit = helpers::fit_line(points, prices_);
      first_ = points.data();
      count_ = points.size();
      fitted_ = true;
    }
    return line_;
  }

 private:
  SeriesView prices_;
  bool fitted_ = false;
  const std::size_t* first_ = nullptr;
  std::size_t count_ = 0;
  WindowLine line_;
};

// The window lists of one swing list over one price series, and their lines.
class TrailingFit {
 public:
  TrailingFit(std::span<const std::size_t> swings, SeriesView prices) : window_(swings), line_(prices) {}

  // The swing positions strictly between i - lookback and i (i >= lookback;
  // bars mostly in order).
  std::span<const std::size_t> window(std::size_t i, std::size_t lookback) { return window_(i - lookback, i); }
  const WindowLine& fit(std::span<const std::size_t> points) { return line_.fit(points); }

 private:
  common::MovingBetween window_;
  MemoFit line_;
};

// The swing points of the window detectors: peaks of the highs and troughs
// of the lows, one bar either side.
inline constexpr std::size_t kSwingLookaround = 1;

// For each bar i in [first, end) with a previous close (i > 0) whose trailing
// window of `lookback` bars holds at least `min_points` peaks and at least
// `min_points` troughs, fits the resistance line through the peaks (over the
// highs) and the support line through the troughs (over the lows) and calls
// `judge(i, upper, lower)`. Nothing is judged when either swing list of the
// whole series is shorter than `min_points`.
template <class Judge>
void scan_windows(SeriesView highs, SeriesView lows, std::size_t first, std::size_t end, std::size_t lookback,
                  std::size_t min_points, Judge&& judge) {
  const helpers::IndexList peaks = helpers::find_peaks_internal(highs, kSwingLookaround);
  const helpers::IndexList troughs = helpers::find_troughs_internal(lows, kSwingLookaround);
  if (peaks.size() < min_points || troughs.size() < min_points) return;

  TrailingFit upper_fit(peaks, highs);
  TrailingFit lower_fit(troughs, lows);
  for (std::size_t i = first; i < end; ++i) {
    if (i == 0) continue;  // no previous close
    const auto p = upper_fit.window(i, lookback);
    const auto t = lower_fit.window(i, lookback);
    if (p.size() < min_points || t.size() < min_points) continue;
    judge(i, upper_fit.fit(p), lower_fit.fit(t));
  }
}

}  // namespace indicators_core::patterns::swing_window
