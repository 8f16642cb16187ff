// Registration rows of the trend strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

namespace trend {
// Each declaration names a descriptor function of the trend namespace; one without a definition
// anywhere fails at link time.
const StrategyDescriptor& absolute_price_oscillator();
const StrategyDescriptor& adx();
const StrategyDescriptor& alma_crossover();
const StrategyDescriptor& alma_hma_divergence();
const StrategyDescriptor& aroon();
const StrategyDescriptor& balance_of_power();
const StrategyDescriptor& chande_forecast_oscillator();
const StrategyDescriptor& dmi();
const StrategyDescriptor& dual_kama_crossover();
const StrategyDescriptor& fibonacci_retracement();
const StrategyDescriptor& hma_trend();
const StrategyDescriptor& kama_slope();
const StrategyDescriptor& kama_trend();
const StrategyDescriptor& kdj();
const StrategyDescriptor& larsson();
const StrategyDescriptor& lin_reg_channel();
const StrategyDescriptor& lin_reg_slope();
const StrategyDescriptor& ma_crossover();
const StrategyDescriptor& macd();
const StrategyDescriptor& macd_crossover();
const StrategyDescriptor& parabolic_sar();
const StrategyDescriptor& pivot_points();
const StrategyDescriptor& sma_vwap_crossover();
const StrategyDescriptor& super_trend();
const StrategyDescriptor& typical_price();
const StrategyDescriptor& vortex();
const StrategyDescriptor& vwma();
const StrategyDescriptor& wma_confirmation();
const StrategyDescriptor& wma_momentum();
}  // namespace trend

// The rows hold function pointers, not descriptors, so no descriptor is built until a caller
// invokes its row.
std::span<const DescriptorFn> tables::trend() {
  // The array has static storage, so the span returned below stays valid for the whole program;
  // its 29 rows follow the alphabetical order of the declarations, and a new strategy needs both a
  // declaration and a row.
  static constexpr DescriptorFn rows[] = {
      &trend::absolute_price_oscillator,
      &trend::adx,
      &trend::alma_crossover,
      &trend::alma_hma_divergence,
      &trend::aroon,
      &trend::balance_of_power,
      &trend::chande_forecast_oscillator,
      &trend::dmi,
      &trend::dual_kama_crossover,
      &trend::fibonacci_retracement,
      &trend::hma_trend,
      &trend::kama_slope,
      &trend::kama_trend,
      &trend::kdj,
      &trend::larsson,
      &trend::lin_reg_channel,
      &trend::lin_reg_slope,
      &trend::ma_crossover,
      &trend::macd,
      &trend::macd_crossover,
      &trend::parabolic_sar,
      &trend::pivot_points,
      &trend::sma_vwap_crossover,
      &trend::super_trend,
      &trend::typical_price,
      &trend::vortex,
      &trend::vwma,
      &trend::wma_confirmation,
      &trend::wma_momentum,
  };
  // The array converts implicitly to a span whose length, fixed at compile time by the
  // initializer, is the row count.
  return rows;
}

}  // namespace strategies_core
