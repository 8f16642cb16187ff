// Donchian channel: highest and lowest close of the trailing window.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/volatility/bollinger_bands.hpp"

namespace indicators_core::volatility::donchian_channel {

inline constexpr std::uint32_t default_period = 4;

// upper[i] / lower[i]: largest / smallest value of the `period` values ending
// at i and including it (shorter windows at the start, no warm-up);
// middle = (upper + lower) * 0.5.
// Errors, in this order: Computation "Closings array cannot be empty";
// InvalidPeriod(0); Computation "Input contains a non-finite value (NaN or
// Infinity)".
Result<BBResult> dc(SeriesView values, std::optional<std::uint32_t> period = std::nullopt);
// The same channel written into lines (upper, middle, lower; values.size()
// values each); same errors, checked before anything is written.
std::optional<IndicatorError> dc_into(SeriesView values, std::optional<std::uint32_t> period,
                                      Lines<InPlaceFinite, 3>& lines);

// The parameters of `donchian_channel` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(default_period)};

}  // namespace indicators_core::volatility::donchian_channel

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct DonchianChannel {
  static constexpr std::string_view id = "donchian_channel";
  static constexpr std::string_view name = "Donchian Channel";
  static constexpr std::string_view description = "Highest and lowest value over a period and their midpoint";
  static constexpr const auto& params = donchian_channel::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("dc").listed_first()};
};

}  // namespace indicators_core::volatility
