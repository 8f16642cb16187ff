// All trend indicators of the library in one include.
#pragma once

#include "indicators/trend/absolute_price_oscillator.hpp"
#include "indicators/trend/adx.hpp"
#include "indicators/trend/alma.hpp"
#include "indicators/trend/aroon.hpp"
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

// The records under the family's own namespace, for callers such as the
// trend strategies.
using adx::ADXConfig;
using adx::ADXResult;
using alma::ALMAConfig;
using aroon::AroonConfig;
using aroon::AroonResult;
using cci::CCIConfig;
using kama::KAMAConfig;
using linreg::LinRegConfig;
using parabolic_sar::PSARConfig;
using parabolic_sar::PSARResult;
using pivot_points::FibonacciPivotPointsResult;
using pivot_points::PivotPointsResult;
using random_index::RandomIndexResult;
using super_trend::SuperTrendResult;
using trend_classifier::MarketBar;
using trend_classifier::TrendAnalysis;
using vortex::VortexResult;

}  // namespace indicators_core::trend
