// VWAP + RSI breakout: the close crossing the VWAP while the RSI stands at an
// extreme on the same bar. Up through the VWAP at or below `oversold` buys;
// down through it at or above `overbought` sells.
#include <algorithm>

#include "indicators/momentum/rsi.hpp"
#include "indicators/volume/vwap.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

struct VwapRsi {
  using Config = configs::VwapRsiConfig;
  static constexpr std::string_view id = "vwap_rsi_breakout";
  static constexpr std::string_view name = "VWAP + RSI Breakout";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Combine VWAP + RSI breakout";
  static constexpr std::string_view bounds =
      R"([{"param_name": "vwapPeriod", "min": 5.0, "max": 50.0, "step": 1.0}, {"param_name": "rsiPeriod", "min": 7.0, "max": 21.0, "step": 1.0}, {"param_name": "oversold", "min": 20.0, "max": 40.0, "step": 1.0}, {"param_name": "overbought", "min": 60.0, "max": 80.0, "step": 1.0}])";

  static Config defaults() { return {14, 14, 30.0, 70.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace ic = indicators_core;
    const std::uint32_t vwap_period = *c.vwap_period;
    const std::uint32_t rsi_period = *c.rsi_period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    if (differs(input.highs, n) || differs(input.lows, n) || differs(input.volumes, n)) {
      return invalid(std::string(kHighsLowsClosesVolumes));
    }
    const std::uint64_t required = std::max(vwap_period, rsi_period);
    if (n < required) return too_few("VWAP + RSI", required, n);

    const auto vwap = ic::volume::vwap::vwap(series_or_closes(input.highs, input), series_or_closes(input.lows, input),
                                             closes, series_or_closes(input.volumes, input),
                                             ic::volume::VWAPConfig{vwap_period, std::nullopt, std::nullopt,
                                                                    std::nullopt});
    const auto rsi = ic::momentum::rsi(closes, ic::momentum::RSIConfig{rsi_period});

    // The bar index itself must reach `required`, one bar past the warm-up
    // of the longer period.
    return signals_by_rule(n, [&](std::size_t i) {
      if (i < required) return 0;
      if (crosses_above(closes, vwap, i) && value_at(rsi, i) <= oversold) return 1;
      if (crosses_below(closes, vwap, i) && value_at(rsi, i) >= overbought) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& vwap_rsi() {
  static constexpr StrategyDescriptor d = describe<VwapRsi>();
  return d;
}

}  // namespace strategies_core::composite
