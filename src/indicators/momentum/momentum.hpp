// All momentum indicators of the library.
#pragma once

#include "indicators/momentum/awesome_oscillator.hpp"
#include "indicators/momentum/chaikin_oscillator.hpp"
#include "indicators/momentum/ichimoku_cloud.hpp"
#include "indicators/momentum/kst.hpp"
#include "indicators/momentum/larsson.hpp"
#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/momentum_index.hpp"
#include "indicators/momentum/percentage_oscillators.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/momentum/tarsel_momentum_oscillator.hpp"
#include "indicators/momentum/ultimate_oscillator.hpp"
#include "indicators/momentum/williams_r.hpp"
