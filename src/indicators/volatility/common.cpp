#include "indicators/volatility/common.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "indicators/kernels.hpp"

namespace indicators_core::volatility::detail {

namespace {

// `better(a, b)` is true when a should replace b as the window extreme.
template <class Better>
Series window_extreme(SeriesView values, std::size_t period, double empty, Better better) {
  const std::size_t n = values.size();
  // Indices of non-NaN values, extremes first: at most min(period, n) + 1
  // at a time.
  kernels::IndexRing candidates(std::min(period, n) + 1);
  const double* v = values.data();
  Series out = reserved_series(n);
  append_computed(
      n,
      [&](std::size_t first_bar, std::size_t count, double* dst) {
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first_bar + k;
          const double x = v[i];
          if (!std::isnan(x)) {
            while (!candidates.empty() && !better(v[candidates.back()], x)) candidates.pop_back();
            candidates.push_back(i);
          }
          // First bar of the window, computed without wrapping:
          // i + 1 - min(i + 1, period).
          const std::size_t first = period >= i + 1 ? 0 : i + 1 - period;
          while (!candidates.empty() && candidates.front() < first) candidates.pop_front();
          dst[k] = !candidates.empty() ? v[candidates.front()] : empty;
        }
      },
      out);
  return out;
}

}  // namespace

Series window_max(SeriesView values, std::size_t period) {
  return window_extreme(values, period, -std::numeric_limits<double>::infinity(),
                        [](double kept, double incoming) { return kept > incoming; });
}

Series window_min(SeriesView values, std::size_t period) {
  return window_extreme(values, period, std::numeric_limits<double>::infinity(),
                        [](double kept, double incoming) { return kept < incoming; });
}

}  // namespace indicators_core::volatility::detail
