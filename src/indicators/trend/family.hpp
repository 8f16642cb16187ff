// The trend indicators in registry order (registry category "trend").
#pragma once

#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/trend/absolute_price_oscillator.hpp"
#include "indicators/trend/adx.hpp"
#include "indicators/trend/alma.hpp"
#include "indicators/trend/aroon.hpp"
#include "indicators/trend/averages.hpp"
#include "indicators/trend/balance_of_power.hpp"
#include "indicators/trend/cci.hpp"
#include "indicators/trend/chande_forecast_oscillator.hpp"
#include "indicators/trend/dema.hpp"
#include "indicators/trend/hma.hpp"
#include "indicators/trend/kama.hpp"
#include "indicators/trend/kaufman_efficiency_ratio.hpp"
#include "indicators/trend/linreg.hpp"
#include "indicators/trend/mass_index.hpp"
#include "indicators/trend/parabolic_sar.hpp"
#include "indicators/trend/pivot_points.hpp"
#include "indicators/trend/random_index.hpp"
#include "indicators/trend/since.hpp"
#include "indicators/trend/super_trend.hpp"
#include "indicators/trend/tema.hpp"
#include "indicators/trend/tma.hpp"
#include "indicators/trend/trend_classifier.hpp"
#include "indicators/trend/trix.hpp"
#include "indicators/trend/typical_price.hpp"
#include "indicators/trend/vortex.hpp"
#include "indicators/trend/vwma.hpp"

namespace indicators_core::trend {

// Each type in Family below shares this category. The list mixes declaration shapes:
// BalanceOfPower and Cci name a compute_into function, while others such as Ema declare a custom
// body and MovingChandeForecastOscillator declares Body::none. A new trend indicator's declaration
// must be added to Family to be listed.
inline constexpr std::string_view kCategory = "trend";

using Family = declare::Family<AbsolutePriceOscillator, Adx, Alma, Aroon, BalanceOfPower, Cci,
                               ChandeForecastOscillator, MovingChandeForecastOscillator, ClassifyMarketTrend, Dema,
                               Ema, FibonacciPivotPoints, CamarillaPivotPoints, Hma, Kama, KaufmanEfficiencyRatio,
                               Linreg, MassIndex, MovingMax, MovingMin, MovingSum, ParabolicSar, PivotPoints,
                               RandomIndex, Rma, Since, Sma, SmoothedMovingAverage, SuperTrend, Tema, Tma, Trix,
                               TypicalPrice, Vortex, Vwma, Wma>;

}  // namespace indicators_core::trend
