// Parabolic stop-and-reverse.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::parabolic_sar {

struct PSARConfig {
  static constexpr double default_step = 0.02;
  static constexpr double default_max = 0.2;

  std::optional<double> step;  // acceleration increment, also its start and reset value
  std::optional<double> max;   // the factor grows only while below this bound

  static constexpr std::string_view name = "PSARConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("step", &PSARConfig::step, "Acceleration factor increment").fallback(default_step),
        velmora_core::field("max", &PSARConfig::max, "Maximum acceleration factor").fallback(default_max)};
  }
};

struct PSARResult {
  std::vector<std::int32_t> trends;  // −1 falling (stop above), +1 rising (stop below); bar 0 is −1
  Series psar_result;                // stop level of each bar; bar 0 holds highs[0]
};

// The trend of a bar compares its close with its own stop level; the first
// trend is falling; the extreme point is not reset on a turn; the factor is
// compared with `max` before each addition and never clamped.
// Error: LengthMismatch (lows, then closes, against highs). Empty input gives
// two empty series.
Result<PSARResult> parabolic_sar(SeriesView highs, SeriesView lows, SeriesView closes,
                                 const std::optional<PSARConfig>& config = std::nullopt);
// The same lines written into `lines` in the order psar_result, trends (as
// numbers), highs.size() values each; same error, checked before anything is
// written.
std::optional<IndicatorError> parabolic_sar_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                 const std::optional<PSARConfig>& config,
                                                 Lines<InPlaceFinite, 2>& lines);

}  // namespace indicators_core::trend::parabolic_sar

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct ParabolicSar {
  static constexpr std::string_view id = "parabolic_sar";
  static constexpr std::string_view name = "Parabolic SAR";
  static constexpr std::string_view description = "Parabolic Stop and Reverse";
  using Config = parabolic_sar::PSARConfig;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
