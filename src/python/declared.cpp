/*
 * Defines the full input check that the header's template overload falls back to when the first
 * series is empty or the lengths differ.
 */
#include "python/declared.hpp"

#include "python/validation.hpp"

namespace velmora::declared {

bool inputs_valid(std::span<const std::span<const double>> series, std::span<const std::string_view> names) {
  // At most kMaxInputs series, and names needs one entry per series.
  std::array<validation::NamedSeries, kMaxInputs> named{};
  for (std::size_t i = 0; i < series.size(); ++i) named[i] = {series[i], names[i]};
  if (auto e = validation::validate_array_list(std::span(named.data(), series.size()))) {
    convert::err(*e);
    return false;
  }
  return true;
}

}  // namespace velmora::declared
