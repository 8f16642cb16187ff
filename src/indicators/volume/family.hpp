// The volume indicators in registry order (registry category "volume").
#pragma once

#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/volume/accumulation_distribution.hpp"
#include "indicators/volume/anchored_vwap.hpp"
#include "indicators/volume/chaikin_money_flow.hpp"
#include "indicators/volume/ease_of_movement.hpp"
#include "indicators/volume/force_index.hpp"
#include "indicators/volume/mfi.hpp"
#include "indicators/volume/negative_volume_index.hpp"
#include "indicators/volume/obv.hpp"
#include "indicators/volume/volume_price_trend.hpp"
#include "indicators/volume/volume_profile.hpp"
#include "indicators/volume/volume_surge.hpp"
#include "indicators/volume/vwap.hpp"

namespace indicators_core::volume {

// The category name as a compile-time string_view over a literal, so it stays valid for the whole
// program; it sits beside the Family list below, which holds twelve indicator types in the order
// they are listed there.
inline constexpr std::string_view kCategory = "volume";

using Family = declare::Family<AccumulationDistribution, AnchoredVwap, ChaikinMoneyFlow, EaseOfMovement, ForceIndex,
                               MoneyFlowIndex, NegativeVolumeIndex, Obv, VolumePriceTrend, VolumeProfile, VolumeSurge,
                               Vwap>;

}  // namespace indicators_core::volume
