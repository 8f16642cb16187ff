// ROC of OBV + RSI: rising on-balance volume momentum with an oversold RSI
// buys, falling momentum with an overbought RSI sells.
#include <algorithm>

#include "indicators/momentum/momentum_index.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/volume/obv.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

struct RocObvRsi {
  using Config = configs::RocObvRsiConfig;
  static constexpr std::string_view id = "roc_obv_rsi_momentum";
  static constexpr std::string_view name = "ROC OBV + RSI Momentum";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Complex: ROC of OBV + RSI";
  static constexpr std::string_view bounds =
      R"([{"param_name": "obvRocPeriod", "min": 1.0, "max": 10.0, "step": 1.0}, {"param_name": "rsiPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "rsiOverbought", "min": 60.0, "max": 90.0, "step": 5.0}, {"param_name": "rsiOversold", "min": 10.0, "max": 40.0, "step": 5.0}])";

  // The order is ROC period 3, RSI period 14, overbought 70.0, oversold 30.0, as in bounds and as
  // run reads them.
  static Config defaults() { return {3, 14, 70.0, 30.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t roc_period = *c.obv_roc_period;
    const std::uint32_t rsi_period = *c.rsi_period;
    const double overbought = *c.rsi_overbought;
    const double oversold = *c.rsi_oversold;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    if (differs(input.volumes, n)) return invalid(std::string(kClosesVolumes));
    // The floor of 2 keeps bar 1 available even when both periods are zero. With the defaults this
    // is max(15, 4, 2) = 15.
    const std::uint64_t required =
        std::max({std::uint64_t{rsi_period} + 1, std::uint64_t{roc_period} + 1, std::uint64_t{2}});
    if (n < required) return too_few("ROC OBV + RSI", required, n);

    const auto rsi = indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{rsi_period});
    const auto obv = indicators_core::volume::obv::obv(closes, series_or_closes(input.volumes, input));
    // The rate of change is taken over the OBV series, not over prices.
    auto roc = indicators_core::momentum::price_rate_of_change(
        obv, indicators_core::momentum::PriceRateOfChangeConfig{roc_period});
    // Only the ROC can fail here. Its error is forwarded as is.
    if (!roc) return indicator_failed(std::move(roc.error()));
    const SeriesView r = *roc;

    return signals_by_rule(n, [&](std::size_t i) {
      if (i == 0) return 0;
      // The ROC must be strictly positive or negative, so a zero ROC gives no signal. The RSI
      // bounds are inclusive.
      if (value_at(r, i) > 0.0 && value_at(rsi, i) <= oversold) return 1;
      if (value_at(r, i) < 0.0 && value_at(rsi, i) >= overbought) return -1;
      return 0;
    });
  }
};

}  // namespace

// The descriptor is a compile-time constant returned by reference.
const StrategyDescriptor& roc_obv_rsi() {
  static constexpr StrategyDescriptor d = describe<RocObvRsi>();
  return d;
}

}  // namespace strategies_core::composite
