// Strategies on z-scores of the closes: the stateful entry/exit band trade,
// the two-window breakout crossing and the reversion level rule.
#include <algorithm>
#include <cmath>

#include "indicators/internal.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volatility/z_score.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

namespace ind = indicators_core::volatility;

// The rolling z-score over one window (0 in the warm-up and on flat windows).
StrategyResult<indicators_core::Series> z_scores_of(SeriesView closes, std::uint32_t period) {
  auto z = ind::z_score::z_score(closes, ind::ZScoreConfig{period});
  if (!z) return indicator_failed(std::move(z.error()));
  return std::move(*z);
}

// Enters long below -entry and short above +entry; leaves a position once the
// z-score is back inside the exit level. An exit never opens the opposite
// position on the same bar.
struct PairsTrading {
  using Config = configs::PairsTradingConfig;
  static constexpr std::string_view id = "pairs_trading";
  static constexpr std::string_view name = "Pairs Trading Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Stateful strategy that enters positions based on z-score entry thresholds and exits on exit thresholds";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 20.0, "max": 200.0, "step": 10.0},
		{"param_name": "entryThreshold", "min": 1.0, "max": 3.0, "step": 0.1},
		{"param_name": "exitThreshold", "min": 0.1, "max": 1.0, "step": 0.1}
	])";

  static Config defaults() { return {100, 2.0, 0.5}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double entry = *c.entry_threshold;
    const double exit = *c.exit_threshold;
    if (!within(period, 2u, 500u)) return invalid("Pairs Trading period must be between 2 and 500");
    if (!within(entry, 0.1, 10.0)) return invalid("Pairs Trading entry_threshold must be between 0.1 and 10.0");
    if (!within(exit, 0.1, 5.0)) return invalid("Pairs Trading exit_threshold must be between 0.1 and 5.0");

    auto z = z_scores_of(input.closes, period);
    if (!z) return std::unexpected(std::move(z.error()));

    const std::size_t n = input.closes.size();
    SignalSeries out(n, 0);
    int position = 0;  // +1 long, -1 short, 0 flat
    for (std::size_t i = period; i < n; ++i) {
      const double zi = value_at(*z, i);
      if (position == 0) {
        if (zi < -entry) {
          out[i] = 1;
          position = 1;
        } else if (zi > entry) {
          out[i] = -1;
          position = -1;
        }
      } else if (position == 1) {
        if (zi > -exit) {
          out[i] = -1;
          position = 0;
        }
      } else if (zi < exit) {
        out[i] = 1;
        position = 0;
      }
    }
    return out;
  }
};

// z = (close - SMA over meanPeriod) / population deviation over stdPeriod;
// a buy where z crosses above +threshold, a sell where it crosses below
// -threshold. Warm-up bars and flat windows count as z = 0 for the crossing.
struct ZScoreBreakout {
  using Config = configs::ZScoreConfig;
  static constexpr std::string_view id = "z_score_breakout";
  static constexpr std::string_view name = "Z-Score Breakout Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when z-score crosses over positive threshold and sell signals when z-score crosses "
      "under negative threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "meanPeriod", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "stdPeriod", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "threshold", "min": 1.0, "max": 3.0, "step": 0.1}
	])";

  static Config defaults() { return {20, 20, 2.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t mean_period = *c.mean_period;
    const std::uint32_t std_period = *c.std_period;
    const double threshold = *c.threshold;
    if (!within(mean_period, 2u, 100u)) return invalid("Mean period must be between 2 and 100");
    if (!within(std_period, 2u, 100u)) return invalid("Std period must be between 2 and 100");
    if (!(threshold > 0.0)) return invalid("Threshold must be positive");

    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();
    const std::size_t longest = std::max(mean_period, std_period);
    if (n < longest) return insufficient("Insufficient data for Z-Score Breakout strategy");
    if (!all_finite_values(closes)) return non_finite_input();

    const auto mean = indicators_core::sma_internal(closes, mean_period);
    auto sd = deviation(closes, std_period);
    if (!sd) return std::unexpected(std::move(sd.error()));

    // z stays 0 where the deviation is NaN or 0: such a bar crosses neither
    // level (threshold > 0), as when it was not tested for a crossing. The
    // mean and the deviation hold a value for every close.
    indicators_core::Series z(n, 0.0);
    const SeriesView deviations = *sd;
    for (std::size_t i = longest - 1; i < n; ++i) {
      const double s = deviations[i];
      const double zi = (closes[i] - mean[i]) / s;
      z[i] = s == s && s != 0.0 ? zi : 0.0;
    }
    return rise_fall_level_signals(z, n, threshold, -threshold, longest - 1);
  }

  static StrategyResult<indicators_core::Series> deviation(SeriesView closes, std::uint32_t period) {
    auto sd = ind::moving_standard_deviation::mstd(closes, ind::MSTDConfig{period});
    if (!sd) return indicator_failed(std::move(sd.error()));
    return std::move(*sd);
  }
};

// A z-score beyond -threshold buys, beyond +threshold sells, on every such bar.
struct ZScoreReversion {
  using Config = configs::ZScoreReversionConfig;
  static constexpr std::string_view id = "z_score_reversion";
  static constexpr std::string_view name = "Z-Score Reversion Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when z-score is below negative threshold and sell signals when it exceeds positive "
      "threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "threshold", "min": 0.1, "max": 5.0, "step": 0.1}
	])";

  static Config defaults() { return {20, 2.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double threshold = *c.threshold;
    if (!within(period, 2u, 100u)) return invalid("Z-Score Reversion period must be between 2 and 100");
    if (!within(threshold, 0.1, 10.0)) return invalid("Z-Score Reversion threshold must be between 0.1 and 10.0");

    auto z = z_scores_of(input.closes, period);
    if (!z) return std::unexpected(std::move(z.error()));
    return signals_from(input.closes.size(), period, [&](std::size_t i) {
      const double zi = value_at(*z, i);
      if (zi < -threshold) return 1;
      if (zi > threshold) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& pairs_trading() {
  static constexpr StrategyDescriptor d = describe<PairsTrading>();
  return d;
}

const StrategyDescriptor& z_score_breakout() {
  static constexpr StrategyDescriptor d = describe<ZScoreBreakout>();
  return d;
}

const StrategyDescriptor& z_score_reversion() {
  static constexpr StrategyDescriptor d = describe<ZScoreReversion>();
  return d;
}

}  // namespace strategies_core::volatility
