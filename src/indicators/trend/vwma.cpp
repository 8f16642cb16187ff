#include "indicators/trend/vwma.hpp"

#include "indicators/trend/common.hpp"

namespace indicators_core::trend::vwma {

Result<Series> vwma(SeriesView closes, SeriesView volumes, std::optional<std::uint32_t> period) {
  if (auto e = check_equal_lengths({closes, volumes})) return std::unexpected(std::move(*e));
  if (!detail::all_finite({closes, volumes})) return detail::non_finite_error();
  if (closes.empty()) return computation_error("Arrays cannot be empty");
  const std::size_t p = period.value_or(kDefaultPeriod);
  const std::size_t n = closes.size();
  Series pv(n);
  for (std::size_t i = 0; i < n; ++i) pv[i] = closes[i] * volumes[i];
  const Series num = moving_sum_internal(pv, p);
  // A window without volume gives 0, also after volume has left it.
  Series den = moving_sum_internal(volumes, p);
  settle_zero_windows(volumes, p, den);
  Series out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = den[i] == 0.0 ? 0.0 : num[i] / den[i];
  return out;
}

}  // namespace indicators_core::trend::vwma
