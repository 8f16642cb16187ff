// The momentum indicators in registry order (registry category "momentum").
#pragma once

#include "indicators/declaration.hpp"
#include "indicators/momentum/momentum.hpp"
#include "indicators/momentum/tarsel_momentum_oscillator.hpp"

namespace indicators_core::momentum {

// The category given to all sixteen indicators of Family below; each type listed there must be
// declared through the headers included above, and an indicator added to this category goes into
// that list.
inline constexpr std::string_view kCategory = "momentum";

using Family = declare::Family<AwesomeOscillator, ChaikinOscillator, IchimokuCloud, Kst, Larsson, Macd, MomentumIndex,
                               PercentagePriceOscillator, PercentageVolumeOscillator, PriceRateOfChange, Qstick, Rsi,
                               StochasticOscillator, UltimateOscillator, WilliamsR, TarselMomentumOscillator>;

}  // namespace indicators_core::momentum
