// Strategies on the average true range: the bar range against a multiple of
// the ATR, and the ATR against a fixed level.
#include "indicators/kernels.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

namespace ind = indicators_core::volatility;

// The running average of the true range (defined from bar 0), the highs and
// lows standing in as the closes when absent.
StrategyResult<indicators_core::Series> atr_line(SeriesView highs, SeriesView lows, SeriesView closes,
                                                 std::uint32_t period) {
  // Any error from the indicator is wrapped once here, so callers forward it unchanged.
  auto atr = ind::average_true_range::atr(highs, lows, closes, ind::ATRConfig{period});
  if (!atr) return indicator_failed(std::move(atr.error()));
  // Only the average line leaves; the rest of the indicator's result is dropped.
  return std::move(atr->atr_line);
}

// A bar range below multiplier x ATR buys, above it sells.
struct AtrThreshold {
  using Config = configs::AtrThresholdConfig;
  static constexpr std::string_view id = "atr_threshold";
  static constexpr std::string_view name = "ATR Threshold Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Generates signals based on ATR threshold comparison with price range";
  // Shares kPeriodMultiplierBounds with the acceleration bands strategy.
  static constexpr std::string_view bounds = kPeriodMultiplierBounds;

  static Config defaults() { return {14, 2.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double multiplier = *c.multiplier;
    if (!within(period, 2u, 100u)) return invalid("ATR Threshold period must be between 2 and 100");
    // Both parameters are checked before any data is read, the period first.
    if (!within(multiplier, 0.1, 10.0)) return invalid("ATR Threshold multiplier must be between 0.1 and 10.0");

    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);
    auto atr = atr_line(highs, lows, closes, period);
    // The error is already wrapped by atr_line, so it is passed on as it is rather than wrapped
    // again.
    if (!atr) return std::unexpected(std::move(atr.error()));
    // The threshold of an unchanged average is kept (a flat stretch settles
    // it among the subnormal numbers).
    indicators_core::kernels::SameOperandsMemo<1> threshold;
    // The bar count comes from the closes, and period is handed to signals_from along with it.
    return signals_from(closes.size(), period, [&](std::size_t i) {
      // The bar's full high-to-low range is compared with the scaled average: with ATR 1.5 and
      // multiplier 2 the threshold is 3, so a range of 2.5 buys and one of 3.5 sells.
      const double range = value_at(highs, i) - value_at(lows, i);
      return below_buys_above_sells(
          range, threshold.of([multiplier](double a) { return a * multiplier; }, value_at(*atr, i)));
    });
  }
};

// An ATR below the fixed level (quiet market) buys, above it sells.
struct AtrVolatilityThreshold {
  using Config = configs::AtrVolatilityThresholdConfig;
  static constexpr std::string_view id = "atr_volatility_threshold";
  static constexpr std::string_view name = "ATR Volatility Threshold Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when ATR is below threshold and sell signals when ATR exceeds threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "volatilityThreshold", "min": 0.4, "max": 4.0, "step": 0.05}
	])";

  static Config defaults() { return {14, 1.2}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    // An absolute level in price units, set against the raw ATR with no scaling by price.
    const double threshold = *c.volatility_threshold;
    if (!within(period, 2u, 100u)) return invalid("ATR Volatility Threshold period must be between 2 and 100");
    // The accepted range, 0.1 to 10.0, is wider than the listed tuning bounds, 0.4 to 4.0.
    if (!within(threshold, 0.1, 10.0)) {
      return invalid("ATR Volatility Threshold volatility_threshold must be between 0.1 and 10.0");
    }

    const SeriesView closes = input.closes;
    // Highs, lows and closes go to atr_line without length checks here; any mismatch the indicator
    // reports comes back as its error.
    auto atr = atr_line(series_or_closes(input.highs, input), series_or_closes(input.lows, input), closes, period);
    // As in AtrThreshold, the error was wrapped by atr_line and is forwarded unchanged.
    if (!atr) return std::unexpected(std::move(atr.error()));
    return signals_from(closes.size(), period,
                        [&](std::size_t i) { return below_buys_above_sells(value_at(*atr, i), threshold); });
  }
};

}  // namespace

// Built at compile time from the struct's static members; the returned reference stays valid for
// the whole program.
const StrategyDescriptor& atr_threshold() {
  static constexpr StrategyDescriptor d = describe<AtrThreshold>();
  return d;
}

const StrategyDescriptor& atr_volatility_threshold() {
  static constexpr StrategyDescriptor d = describe<AtrVolatilityThreshold>();
  return d;
}

}  // namespace strategies_core::volatility
