// VWAP + stochastic confirmation: the close crossing the VWAP, confirmed by
// %K beyond a level on the same bar. Up through the VWAP with %K below
// `oversold` buys; down through it with %K above `overbought` sells.
#include <algorithm>

#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/volume/vwap.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

struct VwapStochastic {
  using Config = configs::VwapStochasticConfig;
  static constexpr std::string_view id = "vwap_stochastic_confirmation";
  static constexpr std::string_view name = "VWAP + Stochastic Confirmation";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "VWAP + Stochastic confirmation";
  static constexpr std::string_view bounds =
      R"([{"param_name": "vwapPeriod", "min": 5.0, "max": 50.0, "step": 1.0}, {"param_name": "kPeriod", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "dPeriod", "min": 2.0, "max": 10.0, "step": 1.0}, {"param_name": "oversold", "min": 10.0, "max": 30.0, "step": 1.0}, {"param_name": "overbought", "min": 70.0, "max": 90.0, "step": 1.0}])";

  static Config defaults() { return {14, 14, 3, 20.0, 80.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace ic = indicators_core;
    const std::uint32_t vwap_period = *c.vwap_period;
    const std::uint32_t k_period = *c.k_period;
    const std::uint32_t d_period = *c.d_period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    if (differs(input.highs, n) || differs(input.lows, n) || differs(input.volumes, n)) {
      return invalid(std::string(kHighsLowsClosesVolumes));
    }
    // The periods are counted as configured: a zero %K or %D period counts as
    // 0 here although the oscillator replaces it by its own default.
    const std::uint64_t required = std::max(std::uint64_t{k_period} + d_period, std::uint64_t{vwap_period});
    if (n < required) return too_few("VWAP Stochastic", required, n);

    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);
    const auto vwap = ic::volume::vwap::vwap(highs, lows, closes, series_or_closes(input.volumes, input),
                                             ic::volume::VWAPConfig{vwap_period, std::nullopt, std::nullopt,
                                                                    std::nullopt});
    // A zero period selects the oscillator's own default there.
    const auto stoch =
        ic::momentum::stochastic_oscillator(highs, lows, closes, ic::momentum::StochConfig{k_period, d_period});
    return confirmed_crossings(closes, vwap, stoch.k, n, required, oversold, overbought);
  }
};

}  // namespace

const StrategyDescriptor& vwap_stochastic() {
  static constexpr StrategyDescriptor d = describe<VwapStochastic>();
  return d;
}

}  // namespace strategies_core::composite
