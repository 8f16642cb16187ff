// The volatility indicators in registry order (registry category "volatility").
#pragma once

#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/volatility/acceleration_bands.hpp"
#include "indicators/volatility/annualized_volatility.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "indicators/volatility/bollinger_bands_width.hpp"
#include "indicators/volatility/chandelier_exit.hpp"
#include "indicators/volatility/dev.hpp"
#include "indicators/volatility/donchian_channel.hpp"
#include "indicators/volatility/keltner_channel.hpp"
#include "indicators/volatility/max_drawdown.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volatility/projection_oscillator.hpp"
#include "indicators/volatility/tarsel_ribbons.hpp"
#include "indicators/volatility/tarsel_width_percentile.hpp"
#include "indicators/volatility/true_range.hpp"
#include "indicators/volatility/ttm_squeeze.hpp"
#include "indicators/volatility/ulcer_index.hpp"
#include "indicators/volatility/variance.hpp"
#include "indicators/volatility/z_score.hpp"

namespace indicators_core::volatility {

// The category name under which the registry files the Family below. The Family's type list sets
// the registry order. Adding an indicator needs both its header included above and its struct
// named in that list.
inline constexpr std::string_view kCategory = "volatility";

using Family = declare::Family<AccelerationBands, AnnualizedVolatility, AverageTrueRange, BollingerBands,
                               BollingerBandsWidth, ChandelierExit, DonchianChannel, MeanAbsoluteDeviation,
                               KeltnerChannel, MaxDrawdown, MovingStandardDeviation, ProjectionOscillator,
                               RollingVariance, TrueRange, TtmSqueeze, UlcerIndex, Variance, ZScore, TarselRibbons,
                               TarselWidthPercentile>;

}  // namespace indicators_core::volatility
