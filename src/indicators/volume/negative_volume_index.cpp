/*
 * Walks the bars once, carrying each value forward from the previous one: a rising-volume bar
 * copies it, and any other bar scales it by one plus the relative close change.
 */
#include "indicators/volume/negative_volume_index.hpp"

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::negative_volume_index {

Series negative_volume_index(SeriesView closes, SeriesView volumes, std::optional<double> start) {
  if (!detail::same_lengths({closes, volumes}) || closes.empty()) return {};
  const std::size_t n = closes.size();
  Series out(n);
  out[0] = start.value_or(default_start);
  for (std::size_t i = 1; i < n; ++i) {
    if (volumes[i] > volumes[i - 1]) {
      out[i] = out[i - 1];
    } else {
      // Example: closes 50 then 55 give a change of 0.1, so 1000 becomes 1100.
      const double change = (closes[i] - closes[i - 1]) / closes[i - 1];
      out[i] = out[i - 1] + change * out[i - 1];
    }
  }
  return out;
}

}  // namespace indicators_core::volume::negative_volume_index
