// Exponential-average difference strategies: the MACD line crossing its
// signal line (under two ids with their own records), and the absolute price
// oscillator crossing zero.
#include "indicators/momentum/macd.hpp"
#include "indicators/trend/absolute_price_oscillator.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// The checks and signal rule shared by the two MACD strategies.
template <class C>
StrategyResult<SignalSeries> macd_signals(const StrategyInput& input, const C& c, std::string_view too_short) {
  // C must expose fast_period, slow_period and signal_period, each dereferencing to a uint32.
  const std::uint32_t fast = *c.fast_period;
  const std::uint32_t slow = *c.slow_period;
  const std::uint32_t signal = *c.signal_period;
  const SeriesView closes = input.closes;

  if (!within(fast, 2u, 100u)) return invalid("MACD fast period must be between 2 and 100");
  if (!within(slow, 2u, 200u)) return invalid("MACD slow period must be between 2 and 200");
  if (!within(signal, 2u, 50u)) return invalid("MACD signal period must be between 2 and 50");
  const std::size_t n = closes.size();
  // Warm-up is slow + signal. With the defaults 26 and 9, that is 35 bars.
  const std::size_t warmup = std::size_t{slow} + signal;
  // The caller's message is copied into a std::string, so each strategy names itself when the data
  // is too short.
  if (n < warmup) return insufficient(std::string(too_short));

  auto r = indicators_core::momentum::macd(closes, indicators_core::momentum::MACDConfig{fast, slow, signal});
  if (!r) return indicator_failed(std::move(r.error()));
  // The MACD line is tested against its signal line from the warm-up bar onward.
  return crossing_signals(r->macd, r->signal, n, warmup);
}

// What the two MACD strategies share; each has its own record, id, name and
// optimisation bounds.
template <class C>
struct MacdStrategy {
  using Config = C;
  // The derived strategies inherit these fields, and describe<>() reads them through the derived
  // types.
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when MACD line crosses above signal line and sell signals when MACD line crosses below "
      "signal line";

  // The values 12, 26 and 9 must be accepted by both config types.
  static Config defaults() { return {12, 26, 9}; }
};

// This strategy differs from MacdCrossover only in its id, name, config type and a slow-period
// minimum of 20 instead of 15.
struct Macd : MacdStrategy<configs::MACDConfig> {
  static constexpr std::string_view id = "macd";
  static constexpr std::string_view name = "MACD Trend";
  static constexpr std::string_view bounds = R"([
		{"param_name": "fastPeriod", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "slowPeriod", "min": 20.0, "max": 50.0, "step": 1.0},
		{"param_name": "signalPeriod", "min": 5.0, "max": 20.0, "step": 1.0}
	])";

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // The string literal binds to the string_view parameter. macd_signals copies it only when it
    // reports the error.
    return macd_signals(input, c, "Insufficient data for MACD strategy");
  }
};

struct MacdCrossover : MacdStrategy<configs::MacdCrossoverConfig> {
  static constexpr std::string_view id = "macd_crossover";
  static constexpr std::string_view name = "MACD Crossover Trend";
  static constexpr std::string_view bounds = R"([
		{"param_name": "fastPeriod", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "slowPeriod", "min": 15.0, "max": 50.0, "step": 1.0},
		{"param_name": "signalPeriod", "min": 5.0, "max": 20.0, "step": 1.0}
	])";

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // The checks and signal rule are the same as in Macd, with a different insufficiency message.
    return macd_signals(input, c, "Insufficient data for MACD Crossover strategy");
  }
};

// Zero-line strategy on the price oscillator. describe<AbsolutePriceOscillator>() reads its
// members.
struct AbsolutePriceOscillator {
  using Config = configs::AbsolutePriceOscillatorConfig;
  static constexpr std::string_view id = "absolute_price_oscillator";
  static constexpr std::string_view name = "Absolute Price Oscillator Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when APO crosses above zero and sell signals when APO crosses below zero";
  static constexpr std::string_view bounds = R"([
		{"param_name": "fastPeriod", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "slowPeriod", "min": 15.0, "max": 50.0, "step": 1.0}
	])";

  static Config defaults() { return {10, 20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t fast = *c.fast_period;
    const std::uint32_t slow = *c.slow_period;
    const SeriesView closes = input.closes;

    if (!within(fast, 2u, 100u)) return invalid("APO fast period must be between 2 and 100");
    if (!within(slow, 2u, 200u)) return invalid("APO slow period must be between 2 and 200");
    const std::size_t n = closes.size();
    // Only slow bars are required. With the default slow period of 20, 20 closes pass.
    if (n < slow) return insufficient("Insufficient data for Absolute Price Oscillator strategy");

    // Non-finite closes are not refused: they turn the oscillator NaN from there on.
    auto apo = indicators_core::trend::absolute_price_oscillator::absolute_price_oscillator(closes, fast, slow);
    if (!apo) return indicator_failed(std::move(apo.error()));
    // Crossings of the zero level are searched from bar slow onward.
    return level_crossing_signals(*apo, 0.0, n, slow);
  }
};

}  // namespace

// Each of the three descriptors below is built once as a constant and returned by a reference that
// stays valid for the whole program.
const StrategyDescriptor& macd() {
  static constexpr StrategyDescriptor d = describe<Macd>();
  return d;
}

const StrategyDescriptor& macd_crossover() {
  static constexpr StrategyDescriptor d = describe<MacdCrossover>();
  return d;
}

const StrategyDescriptor& absolute_price_oscillator() {
  static constexpr StrategyDescriptor d = describe<AbsolutePriceOscillator>();
  return d;
}

}  // namespace strategies_core::trend
