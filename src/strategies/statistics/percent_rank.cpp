// Ranks each close against the preceding window and trades the rank's
// crossings of two percentile levels.

#include "indicators/statistics/percent_rank.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/statistics/configs.hpp"

namespace strategies_core::statistics {

namespace {

// Unlike the other statistics strategies, it takes no second series and reads the closes alone.
struct PercentRank {
  using Config = configs::PercentRankConfig;
  static constexpr std::string_view id = "percent_rank_ranking";
  static constexpr std::string_view name = "Percent Rank Strategy";
  static constexpr std::string_view category = "statistics";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when percent rank crosses over entry percentile and sell signals when percent rank "
      "crosses under exit percentile";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 10.0, "max": 50.0, "step": 1.0},
		{"param_name": "entryPercentile", "min": 50.0, "max": 95.0, "step": 5.0},
		{"param_name": "exitPercentile", "min": 5.0, "max": 50.0, "step": 5.0}
	])";

  // Period 20, buy at rank 80, sell at rank 50.
  static Config defaults() { return {20, 80.0, 50.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double entry = *c.entry_percentile;
    const double exit = *c.exit_percentile;
    const std::size_t n = input.closes.size();

    if (!within(period, 2u, 100u)) return invalid("Period must be between 2 and 100");
    // The two percentiles are checked independently, so an exit above the entry passes.
    if (!within(entry, 0.0, 100.0) || !within(exit, 0.0, 100.0)) {
      return invalid("Percentiles must be between 0 and 100");
    }
    // More closes than the window are needed: period 20 requires at least 21.
    if (n <= period) return insufficient("Insufficient data for Percent Rank strategy");

    auto rank = indicators_core::statistics::percent_rank(input.closes,
                                                          indicators_core::statistics::PercentRankConfig{period});
    if (!rank) return indicator_failed(std::move(rank.error()));
    // Buys where the rank rises through entry and sells where it falls through exit, with 0 before
    // bar period; with the defaults, a rank going from 75 to 85 buys and one going from 55 to 45
    // sells.
    return rise_fall_level_signals(*rank, n, entry, exit, period);
  }
};

}  // namespace

const StrategyDescriptor& percent_rank() {
  static constexpr StrategyDescriptor d = describe<PercentRank>();
  return d;
}

}  // namespace strategies_core::statistics
