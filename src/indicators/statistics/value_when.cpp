#include "indicators/statistics/value_when.hpp"

#include <vector>

#include "core/numeric.hpp"
#include "indicators/statistics/common.hpp"

namespace indicators_core::statistics {

Result<Series> value_when(SeriesView condition, SeriesView source, std::uint32_t occurrence) {
  if (auto e = detail::second_length_mismatch(condition, source)) return std::unexpected(std::move(*e));
  const std::size_t n = condition.size();
  Series out(n, velmora_core::kNaN);
  if (occurrence == 0) return out;  // the 0-th occurrence never exists

  // Bars whose condition held, oldest first: the occurrence-th most recent
  // one at or before bar i is the occurrence-th from the end of the list.
  const std::size_t wanted = occurrence;
  std::vector<std::size_t> true_bars;
  for (std::size_t i = 0; i < n; ++i) {
    if (condition[i] != 0.0) true_bars.push_back(i);  // NaN counts as true, -0.0 as false
    if (true_bars.size() >= wanted) out[i] = source[true_bars[true_bars.size() - wanted]];
  }
  return out;
}

}  // namespace indicators_core::statistics
