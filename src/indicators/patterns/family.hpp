// The chart and candlestick patterns in registry order (registry category "patterns").
#pragma once

#include <string_view>

#include "indicators/declaration.hpp"
#include "indicators/patterns/break_of_structure.hpp"
#include "indicators/patterns/broadening.hpp"
#include "indicators/patterns/bump_and_run.hpp"
#include "indicators/patterns/candlesticks.hpp"
#include "indicators/patterns/channels.hpp"
#include "indicators/patterns/cup_and_handle.hpp"
#include "indicators/patterns/diamond.hpp"
#include "indicators/patterns/double_top_bottom.hpp"
#include "indicators/patterns/elliott_wave.hpp"
#include "indicators/patterns/engulfing.hpp"
#include "indicators/patterns/flags_pennants.hpp"
#include "indicators/patterns/head_and_shoulders.hpp"
#include "indicators/patterns/helpers.hpp"
#include "indicators/patterns/island_reversal.hpp"
#include "indicators/patterns/power_of_three.hpp"
#include "indicators/patterns/rectangle.hpp"
#include "indicators/patterns/rounding.hpp"
#include "indicators/patterns/stars.hpp"
#include "indicators/patterns/triangles.hpp"
#include "indicators/patterns/triple_top_bottom.hpp"
#include "indicators/patterns/wedges.hpp"

namespace indicators_core::patterns {

// Every indicator listed in Family below sits under this one category. The header comment calls
// the list's order the registry order, so moving an entry there changes that order as well as
// where the indicator appears.
inline constexpr std::string_view kCategory = "patterns";

using Family = declare::Family<BullishEngulfing, BearishEngulfing, CupAndHandle, DoubleBottom, DoubleTop, ElliottWave,
                               FindPeaks, FindTroughs, LinearRegression, FlagsPennants, HeadAndShoulders, Stars,
                               Triangles, Wedges, ZigZagFilter, DiamondTop, DiamondBottom, TripleTop, TripleBottom,
                               Rectangle, Channels, Broadening, RoundingBottom, RoundingTop, BumpAndRun,
                               IslandReversal, BreakOfStructure, PowerOfThree, Hammer, InvertedHammer, HangingMan,
                               ShootingStar, SpinningTop, LongLeggedDoji, DragonflyDoji, GravestoneDoji,
                               BullishHarami, BearishHarami, PiercingLine, DarkCloudCover, TweezerBottom, TweezerTop,
                               ThreeWhiteSoldiers, ThreeBlackCrows, ThreeInsideUp, ThreeInsideDown, ThreeOutsideUp,
                               ThreeOutsideDown, AbandonedBaby>;

}  // namespace indicators_core::patterns
