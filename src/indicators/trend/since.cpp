#include "indicators/trend/since.hpp"

#include <cstdint>

namespace indicators_core::trend::since {

Series since(SeriesView values) {
  const std::size_t n = values.size();
  Series out(n);
  // The run counted in an integer, selected without a branch (equal
  // neighbours come at random in prices on a tick grid) and converted as it
  // is stored: the same whole numbers, on a chain of one add and one select.
  std::int64_t run = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const std::int64_t same = values[i] == values[i - 1] ? -1 : 0;
    run = (run + 1) & same;
    out[i] = static_cast<double>(run);
  }
  return out;
}

}  // namespace indicators_core::trend::since
