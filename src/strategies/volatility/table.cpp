// Registration rows of the volatility strategies, in the order their modules register.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

namespace volatility {
// These declarations let the table below take each function's address. projection_oscillator,
// tarsel_ribbons, pairs_trading and the two z-score functions are defined in this namespace's
// strategy files.
const StrategyDescriptor& acceleration_bands();
const StrategyDescriptor& atr_threshold();
const StrategyDescriptor& atr_volatility_threshold();
const StrategyDescriptor& bollinger_bands_breakout();
const StrategyDescriptor& bollinger_bands_mean_reversion();
const StrategyDescriptor& donchian_breakout();
const StrategyDescriptor& donchian_reversion();
const StrategyDescriptor& keltner_channel_breakout();
const StrategyDescriptor& keltner_channel_reversion();
const StrategyDescriptor& keltner_volatility_breakout();
const StrategyDescriptor& mad_reversion();
const StrategyDescriptor& opening_range_breakout();
const StrategyDescriptor& pairs_trading();
const StrategyDescriptor& projection_oscillator();
const StrategyDescriptor& tarsel_ribbons();
const StrategyDescriptor& standard_deviation();
const StrategyDescriptor& variance_stop();
const StrategyDescriptor& volatility_adjusted();
const StrategyDescriptor& z_score_breakout();
const StrategyDescriptor& z_score_reversion();
}  // namespace volatility

// Returns a span over a static array of 20 function pointers. The array has static storage, so the
// span never dangles. A caller gets a descriptor only by calling a row.
std::span<const DescriptorFn> tables::volatility() {
  // Holding functions rather than descriptors means each descriptor is built only inside its own
  // function. A new strategy needs a declaration above and a row here, placed in registration
  // order.
  static constexpr DescriptorFn rows[] = {
      &volatility::acceleration_bands,
      &volatility::atr_threshold,
      &volatility::atr_volatility_threshold,
      &volatility::bollinger_bands_breakout,
      &volatility::bollinger_bands_mean_reversion,
      &volatility::donchian_breakout,
      &volatility::donchian_reversion,
      &volatility::keltner_channel_breakout,
      &volatility::keltner_channel_reversion,
      &volatility::keltner_volatility_breakout,
      &volatility::mad_reversion,
      &volatility::opening_range_breakout,
      &volatility::pairs_trading,
      &volatility::projection_oscillator,
      &volatility::tarsel_ribbons,
      &volatility::standard_deviation,
      &volatility::variance_stop,
      &volatility::volatility_adjusted,
      &volatility::z_score_breakout,
      &volatility::z_score_reversion,
  };
  // The array converts to the span, which carries all 20 rows.
  return rows;
}

}  // namespace strategies_core
