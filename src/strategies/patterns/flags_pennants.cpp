// Flags and pennants continuation: a breakout that continues an upward pole
// buys, one that continues a downward pole sells.
#include "indicators/patterns/flags_pennants.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// A state-free set of static members, turned into a descriptor by describe<> below.
struct FlagsPennants {
  using Config = configs::FlagsPennantsConfig;
  static constexpr std::string_view id = "flags_pennants_continuation";
  static constexpr std::string_view name = "Flags and Pennants Continuation Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Detects flag and pennant continuation patterns";
  static constexpr std::string_view bounds = R"([
		{"param_name": "poleLength", "min": 5, "max": 50, "step": 5},
		{"param_name": "consolidationBars", "min": 5, "max": 50, "step": 5},
		{"param_name": "breakoutThreshold", "min": 0.0, "max": 0.1, "step": 0.005},
		{"param_name": "additionalBuffer", "min": 1, "max": 20, "step": 1}
	])";

  static Config defaults() {
    namespace d = indicators_core::patterns::flags_pennants;
    // The buffer of 5 is a literal rather than a detector default, because the buffer is used only
    // in the length check and is never passed to the detector.
    return {d::default_pole_length, d::default_consolidation_bars, d::default_breakout_threshold, 5};
  }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    // Three 32-bit counts: their sum fits 64 bits.
    const std::uint64_t least =
        std::uint64_t{*c.pole_length} + std::uint64_t{*c.consolidation_bars} + std::uint64_t{*c.additional_buffer};
    // For example, a pole length of 10, 10 consolidation bars and a buffer of 5 give a threshold
    // of 25 bars; at the top of every range, 50 + 50 + 20 gives 120.
    if (auto zeros = short_input(bars, least)) return std::move(*zeros);
    // Only the pole length, consolidation bars and breakout threshold reach the detector, and its
    // result or its error is returned through signals_or_error.
    return signals_or_error(indicators_core::patterns::flags_pennants::flags_pennants(
        bars.opens, bars.highs, bars.lows, bars.closes, c.pole_length, c.consolidation_bars, c.breakout_threshold));
  }
};

}  // namespace

const StrategyDescriptor& flags_pennants() {
  static constexpr StrategyDescriptor d = describe<FlagsPennants>();
  return d;
}

}  // namespace strategies_core::patterns
