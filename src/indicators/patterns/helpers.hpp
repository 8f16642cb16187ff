// Building blocks of the chart-pattern detectors: swing-point finders, the
// least-squares line over a flat point list, the percentage zig-zag filter
// and the line fit through prices at chosen bar positions. None of them fails.
#pragma once

#include <array>
#include <string_view>
#include <cstddef>
#include <span>
#include <vector>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::helpers {

using IndexList = std::vector<std::size_t>;
// [slope, intercept] of y = slope * x + intercept.
using Coefficients = std::array<double, 2>;

// Positions j (ascending) whose value is strictly above every value within
// `lookaround` bars on both sides. Neighbours are compared left then right for
// k = 1, 2, ...; a comparison with NaN never rejects. Empty when
// n <= 2 * lookaround; with lookaround 0 every position qualifies.
IndexList find_peaks_internal(SeriesView values, std::size_t lookaround);

// The mirror image: positions strictly below all neighbours in the window.
IndexList find_troughs_internal(SeriesView values, std::size_t lookaround);

// Running sums of a least-squares line fit, accumulated in point order from
// 0.0. Shared by every fit so that all of them round alike.
struct LineSums {
  double sx = 0.0;
  double sy = 0.0;
  double sxy = 0.0;
  double sxx = 0.0;
  std::size_t count = 0;

  void add(double x, double y) {
    sx += x;
    sy += y;
    sxy += x * y;
    sxx += x * x;
    ++count;
  }
  // [0, 0] with fewer than two points; slope 0 when the x spread vanishes
  // (|den| <= 1e-10, NaN included), intercept = (Sy - Sx * slope) / n.
  Coefficients solve() const;
};

// Least-squares line through the flat point list x0, y0, x1, y1, ...;
// [0, 0] for fewer than two pairs or an odd length.
Coefficients linear_regression_internal(SeriesView points);

// Each value that moved at least `deviation` (a fraction of the last pivot's
// value) away from the last pivot becomes the new pivot and is kept; between
// pivots the last pivot's value is repeated. A NaN change never makes a pivot.
Series zig_zag_filter_internal(SeriesView values, double deviation);

struct LineFit {
  Coefficients coefficients;
  double mean;  // mean of the sampled prices; NaN for no index
};

// Line through (p, values[p]) for the indices p in their given order, and the
// mean of the sampled prices. Every index must lie inside `values`.
LineFit fit_line(std::span<const std::size_t> indices, SeriesView values);

// The parameters of `find_peaks` and `find_troughs` (defaults, registry schema).
inline constexpr std::array find_extremes_params{velmora_core::param<std::uint32_t>("lookaround").fallback(2u)};

// The parameters of `zig_zag_filter` (defaults, registry schema).
inline constexpr std::array zig_zag_filter_params{
    velmora_core::param<double>("deviation", "Least percentage move between swing points").fallback(5.0)};

}  // namespace indicators_core::patterns::helpers

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct FindPeaks {
  static constexpr std::string_view id = "find_peaks";
  static constexpr std::string_view name = "Find Peaks";
  static constexpr std::string_view description = "Indices of local maxima within a lookaround";
  static constexpr const auto& params = helpers::find_extremes_params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

// The indicator as the registry and the module function state it.
struct FindTroughs {
  static constexpr std::string_view id = "find_troughs";
  static constexpr std::string_view name = "Find Troughs";
  static constexpr std::string_view description = "Indices of local minima within a lookaround";
  static constexpr const auto& params = helpers::find_extremes_params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

// The indicator as the registry and the module function state it.
struct LinearRegression {
  static constexpr std::string_view id = "linear_regression";
  static constexpr std::string_view name = "Linear Regression";
  static constexpr std::string_view description = "Linear regression slope and intercept";
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct ZigZagFilter {
  static constexpr std::string_view id = "zig_zag_filter";
  static constexpr std::string_view name = "Zig Zag Filter";
  static constexpr std::string_view description =
      "Values kept where they move a fraction deviation or more from the last kept value, repeated in between";
  static constexpr const auto& params = helpers::zig_zag_filter_params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::patterns
