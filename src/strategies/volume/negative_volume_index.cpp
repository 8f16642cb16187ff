// Negative volume index strategy: buy where the index crosses above its
// starting level, sell where it crosses below. No warm-up; the period is
// validated and otherwise unused.
#include "indicators/volume/negative_volume_index.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// describe<NegativeVolumeIndex>() reads these static members to build the descriptor; run produces
// the signals.
struct NegativeVolumeIndex {
  using Config = configs::NegativeVolumeIndexConfig;
  static constexpr std::string_view id = "negative_volume_index";
  static constexpr std::string_view name = "Negative Volume Index";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when NVI crosses above start level, sell signals when NVI crosses below start level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "start", "min": 100.0, "max": 10000.0, "step": 100.0}
	])";

  // A start of 1000 lies inside the 100 to 10000 range the bounds list; run does no range check on
  // it.
  static Config defaults() { return {14, 1000.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    // The same value seeds the index and serves as the crossing level, so the index starts right
    // on the level.
    const double start = *c.start;
    const SeriesView closes = input.closes;
    const SeriesView volumes = series_or_closes(input.volumes, input);
    const std::size_t n = closes.size();

    if (volumes.size() != n) return invalid("Closes and volumes must have equal length");
    // The period is still range-checked, so an out-of-range value is refused even though the
    // computation never uses it.
    if (!within(period, 5u, 50u)) return invalid("Period must be between 5 and 50");
    // Only an empty series is refused; a single bar passes, unlike the other strategies here,
    // which need more bars than their period.
    if (n == 0) return insufficient("Insufficient data for Negative Volume Index strategy");

    const auto nvi = indicators_core::volume::negative_volume_index::negative_volume_index(closes, volumes, start);
    // A warm-up of 0 lets any bar signal where the index crosses the start value.
    return level_crossing_signals(nvi, start, n, 0);
  }
};

}  // namespace

const StrategyDescriptor& negative_volume_index() {
  static constexpr StrategyDescriptor d = describe<NegativeVolumeIndex>();
  return d;
}

}  // namespace strategies_core::volume
