// Normalised width of three bands and its exponential average.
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

namespace indicators_core::volatility {

struct BBWResult {
  Series width;      // (upper - lower) / middle; 0 where middle is 0; NaN where a band is NaN
  Series width_ema;  // EMA of width over the period
};

namespace bollinger_bands_width {

inline constexpr std::uint32_t default_period = 90;

// Errors, in this order: Computation "Bollinger bands result cannot be empty"
// (empty upper band); Computation "Bollinger bands arrays must have the same
// length"; InvalidPeriod(0). An absent period means 90.
Result<BBWResult> bbw(BBResult bb, std::optional<std::uint32_t> period = std::nullopt);

// The parameters of `bollinger_bands_width` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(default_period)};

}  // namespace bollinger_bands_width
}  // namespace indicators_core::volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct BollingerBandsWidth {
  static constexpr std::string_view id = "bollinger_bands_width";
  static constexpr std::string_view name = "Bollinger Bands Width";
  static constexpr std::string_view description = "Relative width of the Bollinger Bands and its EMA";
  static constexpr const auto& params = bollinger_bands_width::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("bbw").listed_first()};
};

}  // namespace indicators_core::volatility
