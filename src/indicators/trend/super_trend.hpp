// SuperTrend: a stop line one ATR band-width from the bar's mid-price.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::super_trend {

inline constexpr std::uint32_t kDefaultPeriod = 14;
inline constexpr double kDefaultMultiplier = 3.0;

struct SuperTrendResult {
  Series super_trend;                   // the stop line; 0.0 before bar period − 1
  std::vector<std::int32_t> direction;  // +1 close above the line, −1 otherwise; 0 before bar period − 1
};

// Bands mid ± multiplier · RMA(true range, period). From bar period on the
// line is the upper band when the previous upper band is at or above the
// previous close, else the lower band. Fewer bars than the period give two
// series of zeros.
// Errors: LengthMismatch (lows, then closes, against highs); InvalidPeriod(0)
// for a period of 0, for which the running average has no window.
// Absent values mean 14 and 3.0.
Result<SuperTrendResult> super_trend(SeriesView highs, SeriesView lows, SeriesView closes,
                                     std::optional<std::uint32_t> period = std::nullopt,
                                     std::optional<double> multiplier = std::nullopt);
// The same lines written into `lines` in the order direction (as numbers),
// super_trend (highs.size() values each); same errors, checked before
// anything is written.
std::optional<IndicatorError> super_trend_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                               std::optional<std::uint32_t> period,
                                               std::optional<double> multiplier, Lines<InPlaceFinite, 2>& lines);

// The parameters of `super_trend` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("period").fallback(kDefaultPeriod),
    velmora_core::param<double>("multiplier").fallback(kDefaultMultiplier)
        .means("Band distance from the mid-price in average true ranges")};

}  // namespace indicators_core::trend::super_trend

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct SuperTrend {
  static constexpr std::string_view id = "super_trend";
  static constexpr std::string_view name = "SuperTrend";
  static constexpr std::string_view description = "Trend-following bands from the ATR around the median price";
  static constexpr const auto& params = super_trend::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
