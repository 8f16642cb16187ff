// Channels breakout: a close breaking above the upper line of a rising
// parallel channel buys, one breaking below the lower line of a falling
// channel sells.
#include "indicators/patterns/channels.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// Traits read by describe<Channels>(). run() passes the four bar series and every option to the
// channels detector.
struct Channels {
  using Config = configs::ChannelsConfig;
  static constexpr std::string_view id = "channels_breakout";
  static constexpr std::string_view name = "Channels Breakout Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects parallel price channels and generates breakout/breakdown signals";
  static constexpr std::string_view bounds = R"([
		{"param_name": "minPoints", "min": 2, "max": 6, "step": 1},
		{"param_name": "minSlope", "min": 0.0, "max": 0.005, "step": 0.0001},
		{"param_name": "parallelismTolerance", "min": 0.0, "max": 1.0, "step": 0.1},
		{"param_name": "lookback", "min": 60, "max": 240, "step": 20}
	])";

  // All four options take the channels library's defaults, which is what lets run() dereference
  // each one.
  static Config defaults() {
    namespace d = indicators_core::patterns::channels;
    return {d::default_min_points, d::default_min_slope, d::default_parallelism_tolerance, d::default_lookback};
  }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    // lookback is widened to 64 bits before 5 is added, so even the largest uint32 cannot wrap.
    // With lookback 120, fewer than 125 highs give one zero per high, or an error if the series
    // lengths differ.
    if (auto zeros = short_input(bars, std::uint64_t{*c.lookback} + 5)) return std::move(*zeros);
    // Detector values above 0.5 buy and values below -0.5 sell; a detector error becomes the
    // strategy's error.
    return signals_or_error(indicators_core::patterns::channels::channels(bars.opens, bars.highs, bars.lows,
                                                                           bars.closes, *c.min_points, *c.min_slope,
                                                                           *c.parallelism_tolerance, *c.lookback));
  }
};

}  // namespace

// Built once at compile time; every call returns the same object.
const StrategyDescriptor& channels() {
  static constexpr StrategyDescriptor d = describe<Channels>();
  return d;
}

}  // namespace strategies_core::patterns
