// VWAP + EMA crossover + RSI: a fast EMA crossing the slow one signals when
// the close stands on the same side of the VWAP and the RSI on the same side
// of 50.
#include <algorithm>

#include "indicators/internal.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/volume/vwap.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// Both directions use this one threshold. Buys need the RSI strictly above it, and sells strictly
// below it.
constexpr double kRsiMidline = 50.0;

struct VwapEmaRsi {
  using Config = configs::VwapEmaRsiConfig;
  static constexpr std::string_view id = "vwap_ema_rsi_trend";
  static constexpr std::string_view name = "VWAP + EMA + RSI Trend";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "VWAP + EMA crossover + RSI (triple confluence)";
  static constexpr std::string_view bounds =
      R"([{"param_name": "emaFastPeriod", "min": 3.0, "max": 20.0, "step": 1.0}, {"param_name": "emaSlowPeriod", "min": 10.0, "max": 50.0, "step": 1.0}, {"param_name": "rsiPeriod", "min": 7.0, "max": 21.0, "step": 1.0}, {"param_name": "rsiOversold", "min": 20.0, "max": 40.0, "step": 1.0}, {"param_name": "rsiOverbought", "min": 60.0, "max": 80.0, "step": 1.0}])";

  // Fast EMA 5, slow EMA 20, RSI period 14, oversold 30.0, overbought 70.0.
  static Config defaults() { return {5, 20, 14, 30.0, 70.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace ic = indicators_core;
    const std::uint32_t fast_period = *c.ema_fast_period;
    const std::uint32_t slow_period = *c.ema_slow_period;
    const std::uint32_t rsi_period = *c.rsi_period;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    // The larger period is taken without adding one. With the defaults this is max(20, 14) = 20
    // bars.
    const std::uint64_t required = std::max(slow_period, rsi_period);
    // This check runs before the lengths are compared, so a short input reports too few bars even
    // when its highs or volumes differ in length.
    if (n < required) return too_few("VWAP EMA RSI", required, n);

    // Each average refuses a zero period, then any non-finite close.
    if (auto e = ic::trend::detail::period_and_finite(closes, fast_period)) return indicator_failed(*e);
    // Each EMA is built only after its own period and finiteness check passes.
    const auto fast = ic::ema_internal(closes, fast_period);
    if (auto e = ic::trend::detail::period_and_finite(closes, slow_period)) return indicator_failed(*e);
    const auto slow = ic::ema_internal(closes, slow_period);
    // The RSI result is used directly through value_at, with no error check.
    const auto rsi = ic::momentum::rsi(closes, ic::momentum::RSIConfig{rsi_period});

    // The lengths are checked only after the averages, so a non-finite close is reported ahead of
    // mismatched series.
    if (differs(input.highs, n) || differs(input.lows, n) || differs(input.volumes, n)) {
      return invalid(std::string(kHighsLowsClosesVolumes));
    }
    // The VWAP window is the fixed kVwapPeriod, not a config value.
    const auto vwap = ic::volume::vwap::vwap(series_or_closes(input.highs, input), series_or_closes(input.lows, input),
                                             closes, series_or_closes(input.volumes, input),
                                             ic::volume::VWAPConfig{kVwapPeriod, std::nullopt, std::nullopt,
                                                                    std::nullopt});

    // The rule returns +1 for a buy, -1 for a sell and 0 otherwise, once per bar.
    return signals_by_rule(n, [&](std::size_t i) {
      // Bar 0 has no previous bar for a crossing. The first bar tested is required - 1, which is
      // bar 19 with the defaults.
      if (i == 0 || i + 1 < required) return 0;
      // The crossing, the close above the VWAP and the RSI above 50 must all hold on the same bar.
      // A close equal to the VWAP gives no signal.
      if (crosses_above(fast, slow, i) && closes[i] > value_at(vwap, i) && value_at(rsi, i) > kRsiMidline) return 1;
      if (crosses_below(fast, slow, i) && closes[i] < value_at(vwap, i) && value_at(rsi, i) < kRsiMidline) return -1;
      return 0;
    });
  }
};

}  // namespace

// The descriptor is a compile-time constant returned by reference.
const StrategyDescriptor& vwap_ema_rsi() {
  static constexpr StrategyDescriptor d = describe<VwapEmaRsi>();
  return d;
}

}  // namespace strategies_core::composite
