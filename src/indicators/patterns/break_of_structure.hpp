// Break of structure and change of character: the close crossing the latest
// confirmed swing level, a trendline through the latest swing points, or
// either of the two.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <string>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::break_of_structure {

inline constexpr std::uint32_t default_lookaround = 2;
inline constexpr std::uint32_t default_trendline_points = 3;
inline constexpr const char* default_mode = "horizontal";

enum class Mode { Horizontal, Trendline, Either };

// "trendline" and "either" in any letter case select those modes; every other
// text (and an absent one) is horizontal.
Mode parse_mode(const std::optional<std::string>& mode);

// Codes per bar: 1 bullish break of structure, 2 bullish change of character
// (the break follows lower highs and lower lows), -1 bearish break, -2
// bearish change of character (after higher highs and higher lows), 0 none
// or both directions at once. A swing point counts at bar i once it is
// confirmed, s + lookaround < i. Fewer than 2 * lookaround + 5 bars or fewer
// than two trendline points give zeros in every mode. Errors: LengthMismatch
// (lows, then closes, against highs).
Result<Series> break_of_structure(SeriesView highs, SeriesView lows, SeriesView closes,
                                  std::optional<std::uint32_t> lookaround = std::nullopt,
                                  std::optional<std::string> mode = std::nullopt,
                                  std::optional<std::uint32_t> trendline_points = std::nullopt);

// The parameters of `break_of_structure` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("lookaround").fallback(default_lookaround),
    velmora_core::param<std::string>("mode").fallback(default_mode)
        .means("\"horizontal\", \"trendline\" or \"either\" in any letter case; any other text is horizontal"),
    velmora_core::param<std::uint32_t>("trendlinePoints").fallback(default_trendline_points)
        .means("Swing points the trendline is fitted through")};

}  // namespace indicators_core::patterns::break_of_structure

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct BreakOfStructure {
  static constexpr std::string_view id = "break_of_structure";
  static constexpr std::string_view name = "Break of Structure";
  static constexpr std::string_view description =
      "BOS/CHoCH: close crosses last swing high/low (horizontal) or extrapolated trendline through last N swings "
      "(trendline/either); returns 1/-1 BOS, 2/-2 CHoCH";
  static constexpr const auto& params = break_of_structure::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("bos").named("BOS").without_function()};
};

}  // namespace indicators_core::patterns
