#include "indicators/trend/common.hpp"

#include <algorithm>
#include <cmath>

#include "core/numeric.hpp"

namespace indicators_core::trend::detail {

std::optional<IndicatorError> period_and_finite(SeriesView values, std::size_t period) {
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  if (!all_finite({values})) return IndicatorError{Computation{std::string(kNonFiniteText)}};
  return std::nullopt;
}

Series chained(SeriesView stage, std::size_t period, WindowFn fn) {
  const std::size_t n = stage.size();
  Series out(n, velmora_core::kNaN);
  const auto first = std::find_if(stage.begin(), stage.end(), [](double x) { return !std::isnan(x); });
  if (first == stage.end()) return out;
  const std::size_t offset = static_cast<std::size_t>(first - stage.begin());
  const Series tail = fn(stage.subspan(offset), period);
  std::copy(tail.begin(), tail.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
  return out;
}

}  // namespace indicators_core::trend::detail
