// Annualised volatility of log returns over an expanding window.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volatility::annualized_volatility {

inline constexpr std::uint32_t default_periods = 252;

// The input is read as price levels. out[0] = out[1] = 0; for i >= 2, out[i]
// is the sample standard deviation (divisor i - 1) of the i log returns
// ln(v[j+1] / v[j]), j < i, times sqrt(periods); a NaN result is stored as 0.
// No error.
Series annualized_volatility(SeriesView returns, std::optional<std::uint32_t> periods = std::nullopt);

// The parameters of `annualized_volatility` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("periods").fallback(default_periods)
                                       .means("Periods per year: the deviation is scaled by its square root")};

}  // namespace indicators_core::volatility::annualized_volatility

namespace indicators_core::volatility {

// The indicator as the registry and the module function state it.
struct AnnualizedVolatility {
  static constexpr std::string_view id = "annualized_volatility";
  static constexpr std::string_view name = "Annualized Volatility";
  static constexpr std::string_view description =
      "Standard deviation of the log price changes since the first bar, scaled to a year";
  static constexpr const auto& params = annualized_volatility::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
};

}  // namespace indicators_core::volatility
