// Run counter: how many consecutive preceding values equal each value.
#pragma once

#include <array>
#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::since {

// out[0] = 0; out[i] = out[i−1] + 1 when values[i] == values[i−1] (NaN equals
// nothing, 0.0 equals −0.0), else 0.
Series since(SeriesView values);

}  // namespace indicators_core::trend::since

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Since {
  static constexpr std::string_view id = "since";
  static constexpr std::string_view name = "Since";
  static constexpr std::string_view description = "Number of consecutive preceding values equal to the current one";
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
