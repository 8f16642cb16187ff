// Flags and pennants: a strong move (the pole) followed by a narrow pause
// whose boundary lines are both flat or slope towards (or away from) each
// other, marked at a breakout in the pole's direction.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::flags_pennants {

inline constexpr std::uint32_t default_pole_length = 10;
inline constexpr std::uint32_t default_consolidation_bars = 10;
inline constexpr double default_breakout_threshold = 0.02;

// For each consolidation ending at bar j (pole bars j-C-P ..= j-C, pause bars
// j-C ..= j): a pole of at least 5 % of its low, a pause no taller than half
// the pole, boundary slopes both flat (< 1e-4) or of opposite signs (> 1e-4
// each). The first of the next four bars whose close clears the pause by the
// breakout threshold gets 1 after a rising pole, -1 after a falling one.
// Fewer than P + C + 5 bars give zeros; opens take part in the length check
// only.
Result<Series> flags_pennants(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<std::uint32_t> pole_length = std::nullopt,
                              std::optional<std::uint32_t> consolidation_bars = std::nullopt,
                              std::optional<double> breakout_threshold = std::nullopt);

// The parameters of `flags_pennants` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("poleLength").fallback(default_pole_length).means("Bars of the pole"),
    velmora_core::param<std::uint32_t>("consolidationBars").fallback(default_consolidation_bars)
        .means("Bars of the pause"),
    velmora_core::param<double>("breakoutThreshold").fallback(default_breakout_threshold)
        .means("Fraction by which a close must clear the pause")};

}  // namespace indicators_core::patterns::flags_pennants

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct FlagsPennants {
  static constexpr std::string_view id = "flags_pennants";
  static constexpr std::string_view name = "Flags and Pennants";
  static constexpr std::string_view description = "Consolidation after a strong pole followed by a breakout";
  static constexpr const auto& params = flags_pennants::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::patterns
