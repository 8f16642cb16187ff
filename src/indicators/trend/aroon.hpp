// Aroon: how long the moving extremes of highs and lows have held.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::aroon {

struct AroonConfig {
  static constexpr std::uint32_t default_period = 25;

  std::optional<std::uint32_t> period;  // window of the moving extremes; 0 is accepted

  static constexpr std::string_view name = "AroonConfig";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &AroonConfig::period).fallback(default_period)};
  }
};

struct AroonResult {
  Series up;    // (p − bars the moving maximum of the highs has held) / p · 100
  Series down;  // (p − bars the moving minimum of the lows has held) / p · 100
};

// The hold counter restarts whenever the moving extreme changes value (a NaN
// extreme counts as a change); the lines are not clamped at 0, so an extreme
// held longer than p bars drives them negative. Written from bar 0.
// Error: LengthMismatch (lows against highs). Empty input gives empty lines.
Result<AroonResult> aroon(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config = std::nullopt);
// The same lines written into lines (up, down; highs.size() values each);
// same error, checked before anything is written.
std::optional<IndicatorError> aroon_into(SeriesView highs, SeriesView lows, const std::optional<AroonConfig>& config,
                                         Lines<InPlaceFinite, 2>& lines);

}  // namespace indicators_core::trend::aroon

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Aroon {
  static constexpr std::string_view id = "aroon";
  static constexpr std::string_view name = "Aroon";
  static constexpr std::string_view description =
      "Aroon up and down: 100 x (period - bars the highest high and lowest low of the window stood unchanged) / period";
  static constexpr std::array<std::string_view, 2> inputs{"highs", "lows"};
  using Config = aroon::AroonConfig;
  static constexpr auto compute_into = &aroon::aroon_into;
  static constexpr std::array<std::string_view, 2> outputs{"up", "down"};
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::trend
