// The boundary lines of the triangle and wedge detectors: least-squares lines
// through the latest swing points of a trailing window.
#pragma once

#include <cstddef>
#include <span>

#include "indicators/internal.hpp"
#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::boundary {

struct Line {
  double slope = 0.0;
  double intercept = 0.0;
  double mean = 0.0;  // sum of the fitted prices / number of points

  double at(std::size_t x) const { return slope * static_cast<double>(x) + intercept; }
};

// The line through the last `points` swing positions below `end` (the window
// starting at `begin`); refitted only when that set of positions changes.
class LatestSwingLine {
 public:
  LatestSwingLine(std::span<const std::size_t> swings, SeriesView prices, std::size_t points)
      : swings_(swings), prices_(prices), points_(points) {}

  // Nullptr when the window [begin, end) holds fewer than `points` swings
  // (an empty window when begin >= end).
  const Line* fit(std::size_t begin, std::size_t end) {
    const std::size_t last = end_(end);  // swings before `end`
    const std::size_t first = begin_(begin);
    if (first > last || last - first < points_) return nullptr;
    if (last != fitted_last_) {
      // The least-squares sums of the points in order, as
      // linear_regression_internal takes them from a flat list.
      helpers::LineSums sums;
      double total = 0.0;
      for (std::size_t k = last - points_; k < last; ++k) {
        const double y = prices_[swings_[k]];
        sums.add(static_cast<double>(swings_[k]), y);
        total += y;
      }
      const helpers::Coefficients c = sums.solve();
      line_ = Line{c[0], c[1], total / static_cast<double>(points_)};
      fitted_last_ = last;
    }
    return &line_;
  }

 private:
  std::span<const std::size_t> swings_;
  SeriesView prices_;
  std::size_t points_;
  std::size_t fitted_last_ = common::npos;
  Line line_;
  common::CountBelow begin_{swings_};
  common::CountBelow end_{swings_};
};

}  // namespace indicators_core::patterns::boundary
