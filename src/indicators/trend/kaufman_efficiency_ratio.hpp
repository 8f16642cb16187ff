// Kaufman efficiency ratio: net change over the path travelled.
#pragma once

#include <array>
#include <string_view>
#include <cstddef>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::kaufman_efficiency_ratio {

// Position i ≥ period holds |values[i] − values[i − period]| divided by
// Σ |values[j] − values[j − 1]| over j = i − period + 1 .. i (summed in that
// order), or 0 where that path is 0; a period of 0 gives 0 there. Positions
// below period are NaN; all NaN when period ≥ the length. Cannot fail.
Series er_internal(SeriesView values, std::size_t period);

// The parameters of `kaufman_efficiency_ratio` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(10u)};

}  // namespace indicators_core::trend::kaufman_efficiency_ratio

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct KaufmanEfficiencyRatio {
  static constexpr std::string_view id = "kaufman_efficiency_ratio";
  static constexpr std::string_view name = "Kaufman Efficiency Ratio";
  static constexpr std::string_view description =
      "Absolute net price change divided by the sum of absolute changes over a period";
  static constexpr const auto& params = kaufman_efficiency_ratio::params;
  static constexpr declare::Body body = declare::Body::custom;
  // The path of each window is summed afresh.
  static constexpr bool heavy = true;
  static constexpr bool windowed = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("er").named("Efficiency Ratio").without_function()};
};

}  // namespace indicators_core::trend
