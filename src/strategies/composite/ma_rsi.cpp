// MA + RSI trend following: the close crossing above its simple average with
// an oversold RSI buys; crossing below with an overbought RSI sells.
#include <algorithm>

#include "indicators/internal.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/trend/common.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// Strategy record read by describe<MaRsi>(); it reads only the closes.
struct MaRsi {
  using Config = configs::MaRsiConfig;
  static constexpr std::string_view id = "ma_rsi_trend_following";
  static constexpr std::string_view name = "MA + RSI Trend Following";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Combine MA trend + RSI momentum";
  static constexpr std::string_view bounds =
      R"([{"param_name": "maPeriod", "min": 5.0, "max": 50.0, "step": 1.0}, {"param_name": "rsiPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "oversold", "min": 10.0, "max": 40.0, "step": 5.0}, {"param_name": "overbought", "min": 60.0, "max": 90.0, "step": 5.0}])";

  static Config defaults() { return {20, 14, 30.0, 70.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t ma_period = *c.ma_period;
    const std::uint32_t rsi_period = *c.rsi_period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    // The two warm-ups overlap, so the longer counts: periods 20 and 14 need 20 closes, and 19 are
    // refused.
    const std::uint64_t longest = std::max(ma_period, rsi_period);
    if (n < longest) return too_few("MA + RSI", longest, n);

    // The average refuses a zero period, then any non-finite close.
    if (auto e = indicators_core::trend::detail::period_and_finite(closes, ma_period)) return indicator_failed(*e);
    // Computed only after the check above, so the average never sees a zero period or a non-finite
    // close.
    const auto sma = indicators_core::sma_internal(closes, ma_period);
    const auto rsi = indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{rsi_period});

    // One signal per close; bars before longest are 0 even where both series already hold values.
    return signals_by_rule(n, [&](std::size_t i) {
      if (i < longest) return 0;
      // An RSI at or below oversold confirms the upward crossing: with 30, an RSI of 30 buys and
      // 30.1 does not.
      if (crosses_above(closes, sma, i) && value_at(rsi, i) <= oversold) return 1;
      // A downward crossing needs an RSI at or above overbought; a bar crossing neither way gives
      // 0.
      if (crosses_below(closes, sma, i) && value_at(rsi, i) >= overbought) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& ma_rsi() {
  // Built once at compile time; the returned reference stays valid for the whole program.
  static constexpr StrategyDescriptor d = describe<MaRsi>();
  return d;
}

}  // namespace strategies_core::composite
