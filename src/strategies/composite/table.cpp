// Registration rows of the composite strategies, in module-name order.
#include "strategies/framework/tables.hpp"

namespace strategies_core {

namespace composite {
// Each declaration matches a descriptor function defined in its own strategy file.
const StrategyDescriptor& adx_rsi();
const StrategyDescriptor& bb_rsi();
const StrategyDescriptor& double_top_stochastic();
const StrategyDescriptor& flag_pennant_macd();
const StrategyDescriptor& ma_rsi();
const StrategyDescriptor& macd_rsi();
const StrategyDescriptor& macd_stochastic();
const StrategyDescriptor& mfi_obv();
const StrategyDescriptor& obv_rsi();
const StrategyDescriptor& roc_obv_rsi();
const StrategyDescriptor& rsi_macd();
const StrategyDescriptor& triangle_rsi();
const StrategyDescriptor& volume_profile_rsi();
const StrategyDescriptor& vwap_ema_rsi();
const StrategyDescriptor& vwap_macd();
const StrategyDescriptor& vwap_rsi();
const StrategyDescriptor& vwap_stochastic();
}  // namespace composite

// This returns a view over a static array of function pointers. The caller invokes each one to get
// a descriptor, and the array outlives every span handed out.
std::span<const DescriptorFn> tables::composite() {
  // There are seventeen rows, kept in module-name order. A new strategy needs both a declaration
  // above and a row here, or it never registers.
  static constexpr DescriptorFn rows[] = {
      &composite::adx_rsi,         &composite::bb_rsi,
      &composite::double_top_stochastic, &composite::flag_pennant_macd,
      &composite::ma_rsi,          &composite::macd_rsi,
      &composite::macd_stochastic, &composite::mfi_obv,
      &composite::obv_rsi,         &composite::roc_obv_rsi,
      &composite::rsi_macd,        &composite::triangle_rsi,
      &composite::volume_profile_rsi, &composite::vwap_ema_rsi,
      &composite::vwap_macd,       &composite::vwap_rsi,
      &composite::vwap_stochastic,
  };
  // The array decays into a span of its full length.
  return rows;
}

}  // namespace strategies_core
