// Parameter tables of the plain moving-window module functions (their
// kernels live with the shared internals): the defaults their bindings use
// and the registry states.
#pragma once

#include "indicators/declaration.hpp"

#include <array>
#include <string_view>
#include <cstdint>

#include "core/config.hpp"

namespace indicators_core::trend::averages {

// The parameters of `ema` (defaults, zero check, registry schema).
inline constexpr std::array ema_params{velmora_core::param<std::uint32_t>("period").fallback(12u).positive()};

// The parameters of `sma` (defaults, zero check, registry schema).
inline constexpr std::array sma_params{velmora_core::param<std::uint32_t>("period").fallback(2u).positive()};

// The parameters of `rma` (defaults, zero check, registry schema).
inline constexpr std::array rma_params{velmora_core::param<std::uint32_t>("period").fallback(4u).positive()};

// The parameters of `smoothed_moving_average` (defaults, registry schema).
inline constexpr std::array smoothed_moving_average_params{velmora_core::param<std::uint32_t>("period").fallback(14u)};

// The parameters of `wma` (defaults, registry schema).
inline constexpr std::array wma_params{velmora_core::param<std::uint32_t>("period").fallback(14u)};

// The parameters of `moving_max` (defaults, zero check, registry schema).
inline constexpr std::array moving_max_params{velmora_core::param<std::uint32_t>("period").fallback(4u).positive()};

// The parameters of `moving_min` (defaults, zero check, registry schema).
inline constexpr std::array moving_min_params{velmora_core::param<std::uint32_t>("period").fallback(4u).positive()};

// The parameters of `moving_sum` (defaults, zero check, registry schema).
inline constexpr std::array moving_sum_params{velmora_core::param<std::uint32_t>("period").fallback(4u).positive()};

}  // namespace indicators_core::trend::averages

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Ema {
  static constexpr std::string_view id = "ema";
  static constexpr std::string_view name = "EMA";
  static constexpr std::string_view description = "Exponential Moving Average";
  static constexpr const auto& params = averages::ema_params;
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct MovingMax {
  static constexpr std::string_view id = "moving_max";
  static constexpr std::string_view name = "Moving Max";
  static constexpr std::string_view description = "Highest value over a rolling window";
  static constexpr const auto& params = averages::moving_max_params;
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct MovingMin {
  static constexpr std::string_view id = "moving_min";
  static constexpr std::string_view name = "Moving Min";
  static constexpr std::string_view description = "Lowest value over a rolling window";
  static constexpr const auto& params = averages::moving_min_params;
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct MovingSum {
  static constexpr std::string_view id = "moving_sum";
  static constexpr std::string_view name = "Moving Sum";
  static constexpr std::string_view description = "Sum of the values over a rolling window";
  static constexpr const auto& params = averages::moving_sum_params;
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct Rma {
  static constexpr std::string_view id = "rma";
  static constexpr std::string_view name = "RMA";
  static constexpr std::string_view description = "Wilder's running moving average";
  static constexpr const auto& params = averages::rma_params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr std::array<declare::Alias, 1> aliases{
      declare::Alias("rolling_moving_average").named("Rolling Moving Average")};
};

// The indicator as the registry and the module function state it.
struct Sma {
  static constexpr std::string_view id = "sma";
  static constexpr std::string_view name = "SMA";
  static constexpr std::string_view description = "Simple Moving Average";
  static constexpr const auto& params = averages::sma_params;
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct SmoothedMovingAverage {
  static constexpr std::string_view id = "smoothed_moving_average";
  static constexpr std::string_view name = "Smoothed Moving Average";
  static constexpr std::string_view description = "Smoothed Moving Average (SMMA)";
  static constexpr const auto& params = averages::smoothed_moving_average_params;
  static constexpr declare::Body body = declare::Body::custom;
};

// The indicator as the registry and the module function state it.
struct Wma {
  static constexpr std::string_view id = "wma";
  static constexpr std::string_view name = "WMA";
  static constexpr std::string_view description = "Weighted Moving Average";
  static constexpr const auto& params = averages::wma_params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr bool windowed = true;
};

}  // namespace indicators_core::trend
