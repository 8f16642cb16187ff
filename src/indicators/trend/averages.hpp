// Parameter tables of the plain moving-window module functions (their
// kernels live with the shared internals): the defaults their bindings use
// and the registry states.
#pragma once

#include <array>
#include <cstdint>

#include "core/config.hpp"

namespace indicators_core::trend::averages {

// The parameters of `ema` (defaults, registry schema).
inline constexpr std::array ema_params{velmora_core::param<std::uint32_t>("period").fallback(12u)};

// The parameters of `sma` (defaults, registry schema).
inline constexpr std::array sma_params{velmora_core::param<std::uint32_t>("period").fallback(2u)};

// The parameters of `rma` (defaults, registry schema).
inline constexpr std::array rma_params{velmora_core::param<std::uint32_t>("period").fallback(4u)};

// The parameters of `smoothed_moving_average` (defaults, registry schema).
inline constexpr std::array smoothed_moving_average_params{velmora_core::param<std::uint32_t>("period").fallback(14u)};

// The parameters of `wma` (defaults, registry schema).
inline constexpr std::array wma_params{velmora_core::param<std::uint32_t>("period").fallback(14u)};

// The parameters of `moving_max` (defaults, registry schema).
inline constexpr std::array moving_max_params{velmora_core::param<std::uint32_t>("period").fallback(4u)};

// The parameters of `moving_min` (defaults, registry schema).
inline constexpr std::array moving_min_params{velmora_core::param<std::uint32_t>("period").fallback(4u)};

// The parameters of `moving_sum` (defaults, registry schema).
inline constexpr std::array moving_sum_params{velmora_core::param<std::uint32_t>("period").fallback(4u)};

}  // namespace indicators_core::trend::averages
