#include "indicators/trend/since.hpp"

namespace indicators_core::trend::since {

Series since(SeriesView values) {
  Series out(values.size());
  for (std::size_t i = 1; i < values.size(); ++i) out[i] = values[i] == values[i - 1] ? out[i - 1] + 1.0 : 0.0;
  return out;
}

}  // namespace indicators_core::trend::since
