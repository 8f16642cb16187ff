// RSI + MACD confirmation: the rule of the MACD + RSI momentum strategy under
// its own identity and texts.
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// This struct supplies only metadata and defaults. The signal rule lives entirely in run_macd_rsi.
struct RsiMacd {
  using Config = configs::RsiMacdConfig;
  static constexpr std::string_view id = "rsi_macd_confirmation";
  static constexpr std::string_view name = "RSI + MACD Confirmation";
  static constexpr std::string_view category = "composite";
  // Only closes are read. No highs, lows or volumes need to match in length.
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "RSI + MACD confirmation";
  static constexpr std::string_view bounds =
      R"([{"param_name": "rsiPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "rsiOversold", "min": 10.0, "max": 40.0, "step": 5.0}, {"param_name": "rsiOverbought", "min": 60.0, "max": 90.0, "step": 5.0}, {"param_name": "macdFastPeriod", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "macdSlowPeriod", "min": 20.0, "max": 50.0, "step": 1.0}, {"param_name": "macdSignalPeriod", "min": 5.0, "max": 20.0, "step": 1.0}])";

  // RSI period 14, oversold 30.0, overbought 70.0, then MACD fast 12, slow 26, signal 9, in the
  // bounds order.
  static Config defaults() { return {14, 30.0, 70.0, 12, 26, 9}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // This passes the strategy's own label with the config, so results differ from the MACD + RSI
    // strategy only in that label.
    return run_macd_rsi(input, c, "RSI MACD");
  }
};

}  // namespace

// The descriptor is a compile-time constant returned by reference.
const StrategyDescriptor& rsi_macd() {
  static constexpr StrategyDescriptor d = describe<RsiMacd>();
  return d;
}

}  // namespace strategies_core::composite
