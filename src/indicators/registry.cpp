#include "indicators/registry.hpp"

#include <array>
#include <string>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/market/breadth.hpp"
#include "indicators/momentum/family.hpp"
#include "indicators/patterns/break_of_structure.hpp"
#include "indicators/patterns/broadening.hpp"
#include "indicators/patterns/bump_and_run.hpp"
#include "indicators/patterns/candlesticks.hpp"
#include "indicators/patterns/channels.hpp"
#include "indicators/patterns/cup_and_handle.hpp"
#include "indicators/patterns/diamond.hpp"
#include "indicators/patterns/double_top_bottom.hpp"
#include "indicators/patterns/elliott_wave.hpp"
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
#include "indicators/statistics/statistics.hpp"
#include "indicators/trend/family.hpp"
#include "indicators/volatility/family.hpp"
#include "indicators/volume/family.hpp"

namespace indicators_core::registry {
namespace {

using declare::config;
using declare::kNone;
using declare::Row;
using declare::table;

template <std::size_t... N>
constexpr auto join(const std::array<Row, N>&... parts) {
  std::array<Row, (N + ... + 0)> out{};
  std::size_t k = 0;
  auto append = [&](const auto& part) {
    for (const Row& row : part) out[k++] = row;
  };
  (append(parts), ...);
  return out;
}

// The families' declarations in registry order, then the rows not yet
// declared beside their indicators: id, display name, category,
// description, params schema. Second names of an indicator stand next to it
// and share its category and its table.
constexpr Row kPlainPatternRows[] = {
    {"bullish_engulfing", "Bullish Engulfing", "patterns",
     "Rising candle whose body engulfs the previous falling body",
     kNone},
    {"bearish_engulfing", "Bearish Engulfing", "patterns",
     "Falling candle whose body engulfs the previous rising body",
     kNone},
    {"cup_and_handle", "Cup and Handle", "patterns",
     "Rounded cup followed by a shallow handle and a breakout",
     table<patterns::cup_and_handle::params>},
    {"double_bottom", "Double Bottom", "patterns",
     "Two similar troughs followed by a close above the neckline",
     table<patterns::double_bottom::params>},
    {"double_top", "Double Top", "patterns",
     "Two similar peaks followed by a close below the neckline",
     table<patterns::double_top::params>},
    {"elliott_wave", "Elliott Wave", "patterns",
     "Five-wave impulse and three-point counts with Fibonacci retracements",
     table<patterns::elliott_wave::params>},
    {"find_peaks", "Find Peaks", "patterns",
     "Indices of local maxima within a lookaround",
     table<patterns::helpers::find_peaks_params>},
    {"find_troughs", "Find Troughs", "patterns",
     "Indices of local minima within a lookaround",
     table<patterns::helpers::find_troughs_params>},
    {"linear_regression", "Linear Regression", "patterns",
     "Linear regression slope and intercept",
     kNone},
    {"flags_pennants", "Flags and Pennants", "patterns",
     "Consolidation after a strong pole followed by a breakout",
     table<patterns::flags_pennants::params>},
    {"head_and_shoulders", "Head and Shoulders", "patterns",
     "Three peaks with a higher middle one and a neckline break",
     table<patterns::head_and_shoulders::params>},
    {"stars", "Stars", "patterns",
     "Morning star and evening star patterns",
     table<patterns::stars::params>},
    {"triangles", "Triangles", "patterns",
     "Ascending, descending and symmetrical triangle breakouts",
     table<patterns::triangles::params>},
    {"wedges", "Wedges", "patterns",
     "Rising and falling wedge breakouts",
     table<patterns::wedges::params>},
    {"zig_zag_filter", "Zig Zag Filter", "patterns",
     "Swing points that differ by at least a percentage deviation",
     table<patterns::helpers::zig_zag_filter_params>},
    {"diamond_top", "Diamond Top", "patterns",
     "Broadening then narrowing top with a breakdown",
     table<patterns::diamond::top_params>},
    {"diamond_bottom", "Diamond Bottom", "patterns",
     "Broadening then narrowing bottom with a breakout",
     table<patterns::diamond::bottom_params>},
    {"triple_top", "Triple Top", "patterns",
     "Three similar peaks followed by a breakdown",
     table<patterns::triple_top_bottom::top_params>},
    {"triple_bottom", "Triple Bottom", "patterns",
     "Three similar troughs followed by a breakout",
     table<patterns::triple_top_bottom::bottom_params>},
    {"rectangle", "Rectangle", "patterns",
     "Horizontal support and resistance range with a breakout",
     table<patterns::rectangle::params>},
    {"channels", "Channels", "patterns",
     "Parallel rising or falling channel with a breakout",
     table<patterns::channels::params>},
    {"broadening", "Broadening Formation", "patterns",
     "Expanding range of higher highs and lower lows",
     table<patterns::broadening::params>},
    {"rounding_bottom", "Rounding Bottom", "patterns",
     "Saucer-shaped bottom from a quadratic fit of the closes",
     table<patterns::rounding::bottom_params>},
    {"rounding_top", "Rounding Top", "patterns",
     "Dome-shaped top from a quadratic fit of the closes",
     table<patterns::rounding::top_params>},
    {"bump_and_run", "Bump and Run", "patterns",
     "Steep bump away from a lead-in trend line and the run back through it",
     table<patterns::bump_and_run::params>},
    {"island_reversal", "Island Reversal", "patterns",
     "Run of bars isolated by a gap on each side",
     table<patterns::island_reversal::params>},
    {"break_of_structure", "Break of Structure", "patterns",
     "BOS/CHoCH: close crosses last swing high/low (horizontal) or extrapolated trendline through last N swings (trendline/either); returns 1/-1 BOS, 2/-2 CHoCH",
     table<patterns::break_of_structure::params>},
    {"bos", "BOS", "patterns",
     "Alias for Break of Structure",
     table<patterns::break_of_structure::params>},
    {"power_of_three", "Power of Three (AMD)", "patterns",
     "Accumulation, manipulation and distribution: a tight range, a false break and a reversal",
     table<patterns::power_of_three::params>},
    {"po3", "PO3", "patterns",
     "Alias for Power of Three (AMD)",
     table<patterns::power_of_three::params>},
    {"amd", "AMD", "patterns",
     "Alias for Power of Three (AMD)",
     table<patterns::power_of_three::params>},
    {"hammer", "Hammer", "patterns",
     "Small body with a long lower shadow after a decline",
     table<patterns::candlesticks::single_candle_params>},
    {"inverted_hammer", "Inverted Hammer", "patterns",
     "Small body with a long upper shadow after a decline",
     table<patterns::candlesticks::single_candle_params>},
    {"hanging_man", "Hanging Man", "patterns",
     "Small body with a long lower shadow after a rise",
     table<patterns::candlesticks::single_candle_params>},
    {"shooting_star", "Shooting Star", "patterns",
     "Small body with a long upper shadow after a rise",
     table<patterns::candlesticks::single_candle_params>},
    {"spinning_top", "Spinning Top", "patterns",
     "Small body with shadows on both sides",
     table<patterns::candlesticks::spinning_top_params>},
    {"long_legged_doji", "Long-Legged Doji", "patterns",
     "Doji with long upper and lower shadows",
     table<patterns::candlesticks::doji_params>},
    {"dragonfly_doji", "Dragonfly Doji", "patterns",
     "Doji with a long lower shadow and no upper shadow",
     table<patterns::candlesticks::doji_params>},
    {"gravestone_doji", "Gravestone Doji", "patterns",
     "Doji with a long upper shadow and no lower shadow",
     table<patterns::candlesticks::doji_params>},
    {"bullish_harami", "Bullish Harami", "patterns",
     "Small rising body inside the previous falling body",
     table<patterns::candlesticks::harami_params>},
    {"bearish_harami", "Bearish Harami", "patterns",
     "Small falling body inside the previous rising body",
     table<patterns::candlesticks::harami_params>},
    {"piercing_line", "Piercing Line", "patterns",
     "Rising candle opening below the prior low and closing above its midpoint",
     kNone},
    {"dark_cloud_cover", "Dark Cloud Cover", "patterns",
     "Falling candle opening above the prior high and closing below its midpoint",
     kNone},
    {"tweezer_bottom", "Tweezer Bottom", "patterns",
     "Two consecutive matching lows after a decline",
     table<patterns::candlesticks::tweezer_params>},
    {"tweezer_top", "Tweezer Top", "patterns",
     "Two consecutive matching highs after a rise",
     table<patterns::candlesticks::tweezer_params>},
    {"three_white_soldiers", "Three White Soldiers", "patterns",
     "Three strong rising candles in a row",
     table<patterns::candlesticks::soldiers_crows_params>},
    {"three_black_crows", "Three Black Crows", "patterns",
     "Three strong falling candles in a row",
     table<patterns::candlesticks::soldiers_crows_params>},
    {"three_inside_up", "Three Inside Up", "patterns",
     "Bullish harami confirmed by a higher close",
     table<patterns::candlesticks::three_inside_params>},
    {"three_inside_down", "Three Inside Down", "patterns",
     "Bearish harami confirmed by a lower close",
     table<patterns::candlesticks::three_inside_params>},
    {"three_outside_up", "Three Outside Up", "patterns",
     "Bullish engulfing confirmed by a higher close",
     table<patterns::candlesticks::three_outside_params>},
    {"three_outside_down", "Three Outside Down", "patterns",
     "Bearish engulfing confirmed by a lower close",
     table<patterns::candlesticks::three_outside_params>},
    {"abandoned_baby", "Abandoned Baby", "patterns",
     "Doji gapped away between two strong opposite candles",
     table<patterns::candlesticks::abandoned_baby_params>},
};

constexpr auto kRows = join(declare::rows_of(momentum::Family{}, momentum::kCategory), declare::rows_of(trend::Family{}, trend::kCategory),
                            declare::rows_of(volatility::Family{}, volatility::kCategory),
                            declare::rows_of(volume::Family{}, volume::kCategory), std::to_array(kPlainPatternRows),
                            declare::rows_of(market::Family{}, market::kCategory),
                            declare::rows_of(statistics::Family{}, statistics::kCategory));
constexpr std::size_t kCount = std::size(kRows);

// The descriptors with their schema texts, made once on first use.
struct Table {
  std::array<std::string, kCount> texts;
  std::array<std::string, kCount> alias_texts;
  std::array<IndicatorDescriptor, kCount> descriptors;

  Table() {
    for (std::size_t i = 0; i < kCount; ++i) {
      const Row& row = kRows[i];
      if (row.schema.make) texts[i] = row.schema.make();
      std::string_view description = row.description;
      if (description.empty()) {
        alias_texts[i] = "Alias for " + std::string(row.alias_of);
        description = alias_texts[i];
      }
      descriptors[i] = IndicatorDescriptor{row.id, row.name, row.category, description, texts[i]};
    }
  }
};

}  // namespace

std::span<const IndicatorDescriptor> indicator_table() {
  static const Table table;
  return table.descriptors;
}

std::vector<const IndicatorDescriptor*> get_indicator_descriptors() {
  std::vector<const IndicatorDescriptor*> out;
  const auto table = indicator_table();
  out.reserve(table.size());
  for (auto it = table.rbegin(); it != table.rend(); ++it) out.push_back(&*it);
  return out;
}

}  // namespace indicators_core::registry
