// Chaikin money flow: the volume-weighted mean of the money-flow multiplier
// over a trailing window.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::volume::chaikin_money_flow {

inline constexpr std::uint32_t default_period = 20;  // supplied by callers

// Over the bars max(0, j + 1 - period) .. j: sum(mfm * volume) / sum(volume),
// or 0 where the volume sum is 0 (partial windows at the start, no NaN
// warm-up). Each full window is summed afresh from its oldest bar. Unequal
// lengths, empty input and a period of 0 give an empty series.
Series chaikin_money_flow(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                          std::uint32_t period);

// The parameters of `chaikin_money_flow` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("period").fallback(default_period).positive()};

}  // namespace indicators_core::volume::chaikin_money_flow

namespace indicators_core::volume {

// The indicator as the registry and the module function state it.
struct ChaikinMoneyFlow {
  static constexpr std::string_view id = "chaikin_money_flow";
  static constexpr std::string_view name = "Chaikin Money Flow";
  static constexpr std::string_view description = "Money flow volume over volume within a period";
  static constexpr const auto& params = chaikin_money_flow::params;
  static constexpr declare::Body body = declare::Body::custom;
  // The sums of each window are taken afresh.
  static constexpr bool heavy = true;
  static constexpr bool windowed = true;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("cmf")};
};

}  // namespace indicators_core::volume
