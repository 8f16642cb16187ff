// Price position strategies: on every bar after a warm-up, the side of the
// close against a reference of the same bar (typical price, the bar's pivot,
// or a constant Fibonacci ratio).
#include "indicators/trend/typical_price.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// 1 above the reference, -1 below, 0 equal or NaN.
int side_of(double close, double reference) {
  // Because both tests are strict, a NaN on either side fails both and falls through to the final
  // 0 without a separate check; the Fibonacci rule, which runs no finiteness check, relies on
  // this.
  if (close > reference) return 1;
  if (close < reference) return -1;
  return 0;
}

struct TypicalPrice {
  using Config = configs::TypicalPriceConfig;
  static constexpr std::string_view id = "typical_price";
  static constexpr std::string_view name = "Typical Price Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when close is above typical price and sell signals when close is below typical price";
  // An empty bounds list: the strategy has no tunable parameter, and run ignores its
  // configuration.
  static constexpr std::string_view bounds = "[]";

  static Config defaults() { return {}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config&) {
    const SeriesView closes = input.closes;
    // Only the closes are checked here; mismatched or empty highs and lows are left to the
    // indicator, whose error is returned through indicator_failed.
    if (closes.empty()) return invalid("Input arrays cannot be empty");

    auto tp = indicators_core::trend::typical_price::typical_price(series_or_closes(input.highs, input),
                                                                    series_or_closes(input.lows, input), closes);
    if (!tp) return indicator_failed(std::move(tp.error()));
    // There is no warm-up: every bar, from bar 0 on, is compared with its own reference.
    return signals_by_rule(closes.size(), [&](std::size_t i) { return side_of(closes[i], (*tp)[i]); });
  }
};

struct PivotPoints {
  using Config = configs::PivotPointsConfig;
  static constexpr std::string_view id = "pivot_points";
  static constexpr std::string_view name = "Pivot Points Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description = "Generates signals based on price position relative to pivot levels";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {20, 20, 20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    // The period is checked before the data length, so a bad period is reported even on too short
    // input.
    if (!within(period, 2u, 100u)) return invalid("Pivot Points period must be between 2 and 100");
    // The highs set the bar count; longer lows or closes are accepted, and their extra trailing
    // bars are never read.
    const std::size_t n = highs.size();
    if (n < period) return insufficient("Insufficient data for Pivot Points strategy");
    // One signal per high: every high needs its low and close.
    if (lows.size() < n || closes.size() < n) return invalid(std::string(kUnequalLengths));

    return signals_by_rule(n, [&](std::size_t i) {
      // The period only delays the first signal, since each pivot uses its own bar alone: with
      // period 20, bars 0 to 18 give 0 and bar 19 is the first compared, so input of exactly
      // period bars yields one signal.
      if (i + 1 < period) return 0;
      const double pivot = indicators_core::trend::typical_price::typical_of(highs[i], lows[i], closes[i]);
      return side_of(closes[i], pivot);
    });
  }
};

struct FibonacciRetracement {
  using Config = configs::FibonacciRetracementConfig;
  static constexpr std::string_view id = "fibonacci_retracement";
  static constexpr std::string_view name = "Fibonacci Retracement Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price is above Fibonacci level and sell signals when price is below Fibonacci "
      "level";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 20.0, "max": 100.0, "step": 5.0},
		{"param_name": "fibLevel", "min": 0.236, "max": 0.786, "step": 0.05}
	])";

  static Config defaults() { return {50, 0.618}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double level = *c.fib_level;
    const SeriesView closes = input.closes;

    if (!within(period, 10u, 200u)) return invalid("Fibonacci period must be between 10 and 200");
    // Checked after the period, so with both out of range only the period error is returned.
    if (!within(level, 0.0, 1.0)) return invalid("Fibonacci level must be between 0 and 1");
    const std::size_t n = closes.size();
    if (n < period) return insufficient("Insufficient data for Fibonacci Retracement strategy");

    // The ratio itself is the level: it is not scaled to the price range.
    return signals_by_rule(n, [&](std::size_t i) { return i < period ? 0 : side_of(closes[i], level); });
  }
};

}  // namespace

// Each descriptor is built at compile time by describe from the struct's static members and lives
// for the whole program, so the returned reference never dangles.
const StrategyDescriptor& typical_price() {
  static constexpr StrategyDescriptor d = describe<TypicalPrice>();
  return d;
}

const StrategyDescriptor& pivot_points() {
  static constexpr StrategyDescriptor d = describe<PivotPoints>();
  return d;
}

const StrategyDescriptor& fibonacci_retracement() {
  static constexpr StrategyDescriptor d = describe<FibonacciRetracement>();
  return d;
}

}  // namespace strategies_core::trend
