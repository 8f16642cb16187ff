// SMA-VWAP crossover: a short simple average of the closes crossing the
// volume-weighted average price (anchored per session or rolling).
#include <algorithm>

#include "indicators/internal.hpp"
#include "indicators/volume/vwap.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

struct SmaVwapCrossover {
  using Config = configs::SmaVwapCrossoverConfig;
  static constexpr std::string_view id = "sma_vwap_crossover";
  static constexpr std::string_view name = "Sma Vwap Crossover";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when SMA crosses above VWAP and sell signals when SMA crosses below VWAP";
  // The anchored flag is tuned as a number, 0 or 1 in steps of 1.
  static constexpr std::string_view bounds = R"([
		{"param_name": "smaPeriod", "min": 2.0, "max": 10.0, "step": 1.0},
		{"param_name": "vwapPeriod", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "anchored", "min": 0.0, "max": 1.0, "step": 1.0},
		{"param_name": "sessionLength", "min": 60.0, "max": 1440.0, "step": 60.0}
	])";

  static Config defaults() { return {3, 14, std::string("hlc3"), true, 1440}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t sma_period = *c.sma_period;
    const std::uint32_t vwap_period = *c.vwap_period;
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);
    const SeriesView volumes = series_or_closes(input.volumes, input);

    // Parameters are checked before any data is read, so a bad period is reported even on empty
    // input.
    if (!within(sma_period, 2u, 100u)) return invalid("SMA period must be between 2 and 100");
    if (!within(vwap_period, 2u, 200u)) return invalid("VWAP period must be between 2 and 200");
    // The warm-up is the longer of the two periods; with the defaults 3 and 14 it is 14, and every
    // series must hold at least that many bars.
    const std::size_t warmup = std::max(sma_period, vwap_period);
    if (volumes.size() < warmup || closes.size() < warmup || highs.size() < warmup || lows.size() < warmup) {
      return insufficient("Insufficient data for SMA-VWAP crossover strategy");
    }
    // Series of different lengths share no bars: the VWAP would be empty.
    if (!equal_lengths({highs, lows, closes, volumes})) return invalid(std::string(kUnequalLengths));
    // Only the closes are checked for finiteness; highs, lows and volumes reach the VWAP as given.
    if (!all_finite_values(closes)) return non_finite_input();

    const auto sma = indicators_core::sma_internal(closes, sma_period);
    // The VWAP call returns its series directly, with no error to test; price source, anchoring
    // and session length pass through from the configuration unchanged.
    const auto vwap = indicators_core::volume::vwap::vwap(
        highs, lows, closes, volumes,
        indicators_core::volume::VWAPConfig{vwap_period, *c.price_source, *c.anchored, *c.session_length});
    // The bar count comes from the highs, equal to every other series after the length check, and
    // the longer period is passed as the warm-up.
    return crossing_signals(sma, vwap, highs.size(), warmup);
  }
};

}  // namespace

// The descriptor is built at compile time from the struct's static members and lives for the whole
// program.
const StrategyDescriptor& sma_vwap_crossover() {
  static constexpr StrategyDescriptor d = describe<SmaVwapCrossover>();
  return d;
}

}  // namespace strategies_core::trend
