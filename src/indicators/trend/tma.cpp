#include "indicators/trend/tma.hpp"

#include "indicators/trend/common.hpp"

namespace indicators_core::trend::tma {

Result<Series> tma(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  const std::size_t half = p / 2;
  const Series s1 = sma_internal(values, half + 1);
  return sma_internal(s1, p - half);
}

}  // namespace indicators_core::trend::tma
