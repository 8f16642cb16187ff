// Absolute price oscillator: fast EMA minus slow EMA.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <span>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::trend::absolute_price_oscillator {

inline constexpr std::uint32_t kDefaultFast = 14;
inline constexpr std::uint32_t kDefaultSlow = 30;

// EMA(values, fast) − EMA(values, slow); NaN before max(fast, slow) − 1.
// Error: InvalidPeriod(0) when either period is 0 (fast tested first).
// Absent periods mean 14 and 30. Nothing else is tested: an empty series
// gives an empty result, NaN flows through, fast may exceed slow.
Result<Series> absolute_price_oscillator(SeriesView values, std::optional<std::uint32_t> fast = std::nullopt,
                                         std::optional<std::uint32_t> slow = std::nullopt);
// The same written into out (values.size() slots); the same error, before
// anything is written.
std::optional<IndicatorError> absolute_price_oscillator_into(SeriesView values, std::optional<std::uint32_t> fast,
                                                             std::optional<std::uint32_t> slow,
                                                             std::span<double> out);

// The parameters of `absolute_price_oscillator` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("fastPeriod").fallback(kDefaultFast),
    velmora_core::param<std::uint32_t>("slowPeriod").fallback(kDefaultSlow)};

}  // namespace indicators_core::trend::absolute_price_oscillator

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct AbsolutePriceOscillator {
  static constexpr std::string_view id = "absolute_price_oscillator";
  static constexpr std::string_view name = "Absolute Price Oscillator";
  static constexpr std::string_view description = "Difference between a fast and a slow EMA";
  static constexpr const auto& params = absolute_price_oscillator::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
