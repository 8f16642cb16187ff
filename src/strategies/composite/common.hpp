// Helpers shared by the composite strategies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strategies/framework/checks.hpp"
#include "strategies/framework/signals.hpp"

namespace strategies_core::configs {
struct RsiMacdConfig;
}  // namespace strategies_core::configs

namespace strategies_core::composite {

// The VWAP period of the strategies that confirm with a VWAP.
inline constexpr std::uint32_t kVwapPeriod = 14;

inline constexpr std::string_view kHighsLowsCloses = "Highs, lows, and closes arrays must have the same length";
inline constexpr std::string_view kHighsLowsClosesVolumes =
    "Highs, lows, closes, and volumes arrays must have the same length";
inline constexpr std::string_view kClosesVolumes = "Closes and volumes arrays must have the same length";

// True when an optional series is given with a length other than n.
inline bool differs(const std::optional<SeriesValues>& series, std::size_t n) {
  return series && series->size() != n;
}

// The insufficient-data error whose detail names its strategy itself:
// "Insufficient data: {what} requires at least {required} data points, got {n}".
inline std::unexpected<StrategyError> too_few(std::string_view what, std::uint64_t required, std::size_t n) {
  return insufficient("Insufficient data: " + std::string(what) + " requires at least " + std::to_string(required) +
                      " data points, got " + std::to_string(n));
}

// The rule of the crossings confirmed by an oscillator (MACD/RSI,
// MACD/stochastic, VWAP/stochastic): n signals, 0 before bar `required`; from
// there `line` crossing above `signal` with the oscillator below `oversold`
// buys, crossing below with the oscillator above `overbought` sells.
inline SignalSeries confirmed_crossings(SeriesView line, SeriesView signal, SeriesView oscillator, std::size_t n,
                                        std::uint64_t required, double oversold, double overbought) {
  return signals_by_rule(n, [&](std::size_t i) {
    if (i < required) return 0;
    if (crosses_above(line, signal, i) && value_at(oscillator, i) < oversold) return 1;
    if (crosses_below(line, signal, i) && value_at(oscillator, i) > overbought) return -1;
    return 0;
  });
}

// The run of the two MACD/RSI strategies (defined with the MACD + RSI
// momentum strategy): MACD and RSI of the closes, then `confirmed_crossings`;
// `label` names the strategy in the insufficient-data error.
StrategyResult<SignalSeries> run_macd_rsi(const StrategyInput& input, const configs::RsiMacdConfig& c,
                                          std::string_view label);

}  // namespace strategies_core::composite
