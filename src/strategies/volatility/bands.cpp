// Band strategies on acceleration bands and Bollinger bands: crossings of the
// close with the outer bands.
#include "indicators/volatility/acceleration_bands.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

namespace ind = indicators_core::volatility;

// Acceleration bands: a close falling through the lower band buys, a close
// rising through the upper band sells.
struct AccelerationBands {
  using Config = configs::AccelerationBandsConfig;
  static constexpr std::string_view id = "acceleration_bands";
  static constexpr std::string_view name = "Acceleration Bands Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses under lower band and sell signals when price crosses over upper "
      "band";
  // Same period and multiplier bounds as AtrThreshold.
  static constexpr std::string_view bounds = kPeriodMultiplierBounds;

  static Config defaults() { return {20, 4.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double multiplier = *c.multiplier;
    if (!within(period, 2u, 100u)) return invalid("Acceleration Bands period must be between 2 and 100");
    // Both parameters are checked before the bands are computed, the period first.
    if (!within(multiplier, 0.1, 10.0)) return invalid("Acceleration Bands multiplier must be between 0.1 and 10.0");

    const SeriesView closes = input.closes;
    auto bands = ind::acceleration_bands::ab(series_or_closes(input.highs, input), series_or_closes(input.lows, input),
                                             closes, period, multiplier);
    if (!bands) return indicator_failed(std::move(bands.error()));
    // The bar count comes from the closes; a bar that crosses neither band gives 0.
    return signals_from(closes.size(), period, [&](std::size_t i) {
      // The lower band is tested first, so a bar that meets both crossings buys. A close of 101
      // over a lower band of 100, then 99 under a band of 99.5, gives 1 on the second bar.
      if (crosses_below(closes, bands->lower, i)) return 1;
      if (crosses_above(closes, bands->upper, i)) return -1;
      return 0;
    });
  }
};

// Bollinger bands of the closes over the configured window and factor; the
// band computation's errors are passed up unchanged.
StrategyResult<ind::BBResult> bollinger_of(const StrategyInput& input, std::uint32_t period, double std_dev) {
  // Reads the closes alone, even when highs and lows are given.
  auto bands = ind::bollinger_bands::bb(input.closes, ind::BBConfig{period, std_dev});
  if (!bands) return indicator_failed(std::move(bands.error()));
  // Moves the band result out so the caller owns it; on failure the error is wrapped once, above.
  return std::move(*bands);
}

// Tuning bounds shared by both Bollinger strategies; run accepts a wider range, period 2 to 100
// and deviation factor 0.1 to 5.0.
inline constexpr std::string_view kBollingerBounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "stdDev", "min": 1.0, "max": 3.0, "step": 0.1}
	])";

// Bollinger breakout: a close rising through the upper band buys, a close
// falling through the lower band sells.
struct BollingerBandsBreakout {
  using Config = configs::BollingerBandsConfig;
  // The lookup id is bollinger_bands, not the breakout name that the descriptor function below
  // carries.
  static constexpr std::string_view id = "bollinger_bands";
  static constexpr std::string_view name = "Bollinger Bands Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses above upper band and sell signals when price crosses below lower "
      "band";
  static constexpr std::string_view bounds = kBollingerBounds;

  static Config defaults() { return {20, 2.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double std_dev = *c.std_dev;
    if (!within(period, 2u, 100u)) return invalid("Bollinger Bands Breaknout period must be between 2 and 100");
    if (!within(std_dev, 0.1, 5.0)) return invalid("Bollinger Bands Breaknout std_dev must be between 0.1 and 5.0");

    auto bands = bollinger_of(input, period, std_dev);
    // Already wrapped by bollinger_of, so forwarded unchanged.
    if (!bands) return std::unexpected(std::move(bands.error()));
    // The closes are both the crossing series and the source of the bar count.
    const SeriesView closes = input.closes;
    // The band whose upward crossing buys is passed first and the one whose downward crossing
    // sells second: here upper, then lower.
    return crossing_signals(closes, bands->upper, bands->lower, closes.size(), period);
  }
};

// Bollinger re-entry: a close coming back above the lower band buys, a close
// coming back below the upper band sells.
struct BollingerBandsMeanReversion {
  using Config = configs::BollingerBandsConfig;
  static constexpr std::string_view id = "bollinger_bands_mean_reversion";
  static constexpr std::string_view name = "Bollinger Bands Mean Reversion Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price falls below lower band and sell signals when price rises above upper band";
  static constexpr std::string_view bounds = kBollingerBounds;

  // Same defaults, bounds and parameter checks as the breakout strategy; only the band order
  // passed to crossing_signals differs.
  static Config defaults() { return {20, 2.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double std_dev = *c.std_dev;
    if (!within(period, 2u, 100u)) return invalid("Bollinger Bands Mean Reversion period must be between 2 and 100");
    if (!within(std_dev, 0.1, 5.0)) {
      return invalid("Bollinger Bands Mean Reversion std_dev must be between 0.1 and 5.0");
    }

    auto bands = bollinger_of(input, period, std_dev);
    if (!bands) return std::unexpected(std::move(bands.error()));
    const SeriesView closes = input.closes;
    // Lower band first, upper second: the reverse of the breakout call, which turns the same
    // crossing rule into re-entry signals.
    return crossing_signals(closes, bands->lower, bands->upper, closes.size(), period);
  }
};

}  // namespace

// Built at compile time from the struct's static members; the returned reference stays valid for
// the whole program.
const StrategyDescriptor& acceleration_bands() {
  static constexpr StrategyDescriptor d = describe<AccelerationBands>();
  return d;
}

const StrategyDescriptor& bollinger_bands_breakout() {
  static constexpr StrategyDescriptor d = describe<BollingerBandsBreakout>();
  return d;
}

// Shares its Config type with the breakout strategy, so the two are configured alike.
const StrategyDescriptor& bollinger_bands_mean_reversion() {
  static constexpr StrategyDescriptor d = describe<BollingerBandsMeanReversion>();
  return d;
}

}  // namespace strategies_core::volatility
