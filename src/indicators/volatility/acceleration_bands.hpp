// Acceleration bands: SMAs of the widened highs, the closes and the narrowed lows.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/bollinger_bands.hpp"

namespace indicators_core::volatility::acceleration_bands {

inline constexpr std::uint32_t default_period = 20;
inline constexpr double default_multiplier = 4.0;

// factor = (high - low) / (high + low) where |high + low| > 1e-10, else 0;
// upper = SMA((factor * m + 1) * high), middle = SMA(close),
// lower = SMA((1 - factor * m) * low); NaN below period - 1.
// Errors, in this order: LengthMismatch (lows, then closes, against highs);
// Computation "Highs, lows, and closings arrays cannot be empty";
// InvalidPeriod(0). Non-finite input is not refused.
Result<BBResult> ab(SeriesView highs, SeriesView lows, SeriesView closes,
                    std::optional<std::uint32_t> period = std::nullopt,
                    std::optional<double> multiplier = std::nullopt);
// The same bands written into lines (upper, middle, lower; highs.size()
// values each); same errors, checked before anything is written.
std::optional<IndicatorError> ab_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, std::optional<double> multiplier,
                                      Lines<InPlaceFinite, 3>& lines);

// The parameters of `acceleration_bands` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("period").fallback(default_period),
    velmora_core::param<double>("multiplier").fallback(default_multiplier)
        .means("Widening of the bands: each high and low is scaled by 1 +/- multiplier x (high - low) / (high + low)")};

}  // namespace indicators_core::volatility::acceleration_bands

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct AccelerationBands {
  static constexpr std::string_view id = "acceleration_bands";
  static constexpr std::string_view name = "Acceleration Bands";
  static constexpr std::string_view description = "Bands widened by the relative high-low range around an SMA";
  static constexpr const auto& params = acceleration_bands::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("ab").listed_first()};
};

}  // namespace indicators_core::volatility
