// MACD + stochastic confirmation: the MACD line crossing its signal line,
// confirmed by %K beyond a level on the same bar.
#include <algorithm>

#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

struct MacdStochastic {
  using Config = configs::MacdStochasticConfig;
  static constexpr std::string_view id = "macd_stochastic_confirmation";
  static constexpr std::string_view name = "MACD + Stochastic Confirmation";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "MACD + Stochastic confirmation";
  // Each entry gives a tunable parameter's search range and step. The names are camelCase while
  // the Config fields are snake_case. fastPeriod tops out at 20, where slowPeriod starts, so a
  // search can set the two MACD periods equal.
  static constexpr std::string_view bounds =
      R"([{"param_name": "fastPeriod", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "slowPeriod", "min": 20.0, "max": 50.0, "step": 1.0}, {"param_name": "signalPeriod", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "kPeriod", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "dPeriod", "min": 2.0, "max": 10.0, "step": 1.0}, {"param_name": "oversold", "min": 10.0, "max": 30.0, "step": 1.0}, {"param_name": "overbought", "min": 70.0, "max": 90.0, "step": 1.0}])";

  // The seven values follow the bounds order: fast 12, slow 26, signal 9, %K 14, %D 3, oversold
  // 20.0, overbought 80.0.
  static Config defaults() { return {12, 26, 9, 14, 3, 20.0, 80.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // Every field is dereferenced as set. The fast period is read only where the MACD is built.
    const std::uint32_t slow = *c.slow_period;
    const std::uint32_t signal_period = *c.signal_period;
    const std::uint32_t k_period = *c.k_period;
    const std::uint32_t d_period = *c.d_period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    if (differs(input.highs, n) || differs(input.lows, n)) return invalid(std::string(kHighsLowsCloses));
    // The sums are taken in 64 bits, so two large 32-bit periods cannot wrap. With the defaults
    // this is max(9 + 26, 14 + 3 + 1) = max(35, 18) = 35 bars.
    const std::uint64_t required =
        std::max(std::uint64_t{signal_period} + slow, std::uint64_t{k_period} + d_period + 1);
    if (n < required) {
      return insufficient("Insufficient data: MACD Stochastic requires at least " + std::to_string(required) +
                          " data points");
    }

    auto lines = indicators_core::momentum::macd(
        closes, indicators_core::momentum::MACDConfig{*c.fast_period, slow, signal_period});
    // A MACD failure is passed on unchanged, and the stochastic is never computed.
    if (!lines) return indicator_failed(std::move(lines.error()));
    // A zero period selects the oscillator's own default there.
    const auto stoch = indicators_core::momentum::stochastic_oscillator(
        series_or_closes(input.highs, input), series_or_closes(input.lows, input), closes,
        indicators_core::momentum::StochConfig{k_period, d_period});
    // Every bar is tested: the warm-up check above is the only guard.
    return confirmed_crossings(lines->macd, lines->signal, stoch.k, n, 0, oversold, overbought);
  }
};

}  // namespace

// The descriptor is built once, at compile time, from the struct's static members. The reference
// stays valid for the whole program.
const StrategyDescriptor& macd_stochastic() {
  static constexpr StrategyDescriptor d = describe<MacdStochastic>();
  return d;
}

}  // namespace strategies_core::composite
