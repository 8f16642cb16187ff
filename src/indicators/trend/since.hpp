// Run counter: how many consecutive preceding values equal each value.
#pragma once

#include "indicators/internal.hpp"

namespace indicators_core::trend::since {

// out[0] = 0; out[i] = out[i−1] + 1 when values[i] == values[i−1] (NaN equals
// nothing, 0.0 equals −0.0), else 0.
Series since(SeriesView values);

}  // namespace indicators_core::trend::since
