// Rolling linear-regression strategies: the close crossing the regression
// line, and the regression's change over a number of bars confirmed by the
// ADX.
#include <algorithm>

#include "core/numeric.hpp"
#include "indicators/trend/adx.hpp"
#include "indicators/trend/linreg.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

using indicators_core::trend::linreg::LinRegConfig;

// Crossing strategy on the regression line. describe<LinRegChannel>() in lin_reg_channel() reads
// its members.
struct LinRegChannel {
  using Config = configs::LinRegChannelConfig;
  static constexpr std::string_view id = "lin_reg_channel";
  static constexpr std::string_view name = "Linear Regression Channel";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses above the linear regression line and sell signals when price crosses "
      "below";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "offset", "min": -2.0, "max": 2.0, "step": 0.1}
	])";

  static Config defaults() { return {20, 0.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    // Negative offsets read at 0, fractions are cut toward zero.
    const auto offset = velmora_core::saturating_cast<std::uint32_t>(*c.offset);
    const SeriesView closes = input.closes;

    if (!within(period, 2u, 200u)) return invalid("Linear Regression Channel period must be between 2 and 200");
    const std::size_t n = closes.size();
    // Only period bars are required. Period 20 accepts 20 closes.
    if (n < period) return insufficient("Insufficient data for Linear Regression Channel strategy");

    auto lr = indicators_core::trend::linreg::linreg(closes, LinRegConfig{period, offset});
    if (!lr) return indicator_failed(std::move(lr.error()));
    // Crossings are searched from index period - 1, the first bar with a full window. With period
    // 20 that is bar 19.
    return crossing_signals(closes, *lr, n, std::size_t{period} - 1);
  }
};

// Slope strategy with ADX confirmation. describe<LinRegSlope>() in lin_reg_slope() reads its
// members.
struct LinRegSlope {
  using Config = configs::LinregSlopeConfig;
  static constexpr std::string_view id = "lin_reg_slope";
  static constexpr std::string_view name = "Linear Regression Slope Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates signals based on slope direction with ADX confirmation for trending markets";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 10.0, "max": 50.0, "step": 1.0},
		{"param_name": "slopePeriod", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "periodAdx", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "adxThreshold", "min": 15.0, "max": 35.0, "step": 1.0}
	])";

  static Config defaults() { return {20, 10, 14, 25.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const std::uint32_t slope_period = *c.slope_period;
    const std::uint32_t period_adx = *c.period_adx;
    const double adx_threshold = *c.adx_threshold;
    const SeriesView closes = input.closes;

    if (!within(period, 2u, 100u)) return invalid("LinReg period must be between 2 and 100");
    // A slope period of 1 is allowed, which compares adjacent regression values.
    if (!within(slope_period, 1u, 50u)) return invalid("Slope period must be between 1 and 50");
    if (!within(period_adx, 2u, 100u)) return invalid("ADX period must be between 2 and 100");
    const std::size_t n = closes.size();
    // Warm-up is the larger of slope_period + period and three ADX periods. With the defaults,
    // max(10 + 20, 3 * 14) = 42 bars.
    const std::size_t warmup = std::max(std::size_t{slope_period} + period, 3 * std::size_t{period_adx});
    if (n < warmup) return insufficient("Insufficient data for Linear Regression Slope strategy");

    // The regression uses no offset, so slope is measured on the line itself.
    auto lr = indicators_core::trend::linreg::linreg(closes, LinRegConfig{period, 0u});
    if (!lr) return indicator_failed(std::move(lr.error()));
    // Unequal highs, lows and closes are refused by the ADX.
    auto adx = indicators_core::trend::adx::adx(series_or_closes(input.highs, input),
                                                series_or_closes(input.lows, input), closes,
                                                indicators_core::trend::adx::ADXConfig{period_adx});
    if (!adx) return indicator_failed(std::move(adx.error()));

    const SeriesView values = *lr;
    const SeriesView strength = adx->adx;
    // The rule runs only over bars the ADX output covers, which is at most n.
    return signals_by_rule(std::min(n, strength.size()), [&](std::size_t i) {
      if (i < warmup) return 0;
      // Since i is at least warmup, which is at least slope_period + period, i - slope_period is
      // at least period and stays in range.
      const double slope = values[i] - values[i - slope_period];
      // A NaN ADX, or an ADX exactly at the threshold, gives no signal.
      if (!(strength[i] > adx_threshold)) return 0;
      // Unlike a crossing, this repeats on every confirmed bar. A regression rising from 100 to
      // 105 over the slope period gives 1 on each such bar.
      if (slope > 0.0) return 1;
      if (slope < 0.0) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& lin_reg_channel() {
  static constexpr StrategyDescriptor d = describe<LinRegChannel>();
  return d;
}

const StrategyDescriptor& lin_reg_slope() {
  static constexpr StrategyDescriptor d = describe<LinRegSlope>();
  return d;
}

}  // namespace strategies_core::trend
