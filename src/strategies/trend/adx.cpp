// ADX and DMI trend strategies: the average directional index rising through
// a level enters in the direction of the stronger directional indicator; the
// ADX strategy also sells when the index falls back through the level.
#include <limits>

#include "indicators/trend/adx.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

using indicators_core::trend::adx::ADXResult;

// n signals, 0 before bar `from`: on a bar where the ADX rises through t,
// 1 or -1 by the sign of +DI − −DI (0 when they are equal); with `exits`,
// -1 where it falls through t (a bar cannot do both).
SignalSeries trend_signals(const ADXResult& r, std::size_t n, double t, std::size_t from, bool exits) {
  // With exits off, the falling level is a quiet NaN, so only rising crossings come out; with
  // exits on, the same t serves as both the entry and the exit level.
  SignalSeries out = rise_fall_level_signals(r.adx, n, t, exits ? t : std::numeric_limits<double>::quiet_NaN(), from);
  for (std::size_t i = 0; i < n; ++i) {
    // Only the rising crossings are re-signed; exit sells (-1) and quiet bars (0) pass through
    // unchanged.
    if (out[i] != 1) continue;
    // With +DI 30 over −DI 20 the 1 stays; with +DI 18 under −DI 22 it turns into -1. A bearish
    // entry and a fading-trend exit therefore both appear as -1.
    out[i] = detail::signal_of(r.plus_di[i] > r.minus_di[i], r.minus_di[i] > r.plus_di[i]);
  }
  return out;
}

// Shared by Adx and Dmi; it runs the ADX indicator with a single period.
indicators_core::Result<ADXResult> adx_of(SeriesView highs, SeriesView lows, SeriesView closes,
                                          std::uint32_t period) {
  return indicators_core::trend::adx::adx(highs, lows, closes, indicators_core::trend::adx::ADXConfig{period});
}

// Validates its own inputs, including equal lengths, before the indicator is called.
struct Adx {
  using Config = configs::ADXConfig;
  static constexpr std::string_view id = "adx";
  static constexpr std::string_view name = "ADX Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when ADX crosses above trend threshold in bullish trends (+DI > -DI), sell signals in "
      "bearish trends (-DI > +DI) or ranging markets";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "trendThreshold", "min": 15.0, "max": 35.0, "step": 1.0}
	])";

  static Config defaults() { return {14, 25.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double threshold = *c.trend_threshold;
    const SeriesView closes = input.closes;
    // Missing highs or lows are replaced by the closes, as in the Aroon strategy.
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    if (!within(period, 2u, 100u)) return invalid("ADX period must be between 2 and 100");
    // Lengths are checked here, before any indicator work; Dmi leaves this check to the indicator.
    if (!equal_lengths({highs, lows, closes})) {
      return invalid("Highs, lows, and closes arrays must have the same length");
    }
    const std::size_t n = closes.size();
    // The warmup is three periods: with period 14, at least 42 bars are needed, and signals start
    // at bar 42.
    const std::size_t warmup = 3 * std::size_t{period};
    if (n < warmup) return insufficient("Insufficient data for ADX strategy");

    auto r = adx_of(highs, lows, closes, period);
    if (!r) return indicator_failed(std::move(r.error()));
    // The trend fading into a range sells whatever the direction.
    return trend_signals(*r, n, threshold, warmup, true);
  }
};

// Differs from Adx in reading two periods, leaving the length check to the indicator, and emitting
// no exits when the trend fades.
struct Dmi {
  using Config = configs::DmiConfig;
  static constexpr std::string_view id = "dmi";
  static constexpr std::string_view name = "DMI Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Uses ADX and Directional Indicators for trend signals when ADX crosses over threshold with directional bias";
  static constexpr std::string_view bounds = R"([
		{"param_name": "periodDi", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "periodAdx", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "adxThreshold", "min": 15.0, "max": 35.0, "step": 1.0}
	])";

  static Config defaults() { return {14, 14, 25.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period_di = *c.period_di;
    const std::uint32_t period_adx = *c.period_adx;
    const double threshold = *c.adx_threshold;
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    if (!within(period_di, 2u, 100u)) return invalid("DMI DI period must be between 2 and 100");
    if (!within(period_adx, 2u, 100u)) return invalid("DMI ADX period must be between 2 and 100");
    // The bar count comes from the highs, which are the closes when no highs are supplied.
    const std::size_t m = highs.size();
    // The warmup depends on the ADX period alone: periodAdx 14 needs 42 bars whatever periodDi is.
    const std::size_t warmup = 3 * std::size_t{period_adx};
    if (m < warmup) return insufficient("Insufficient data for DMI strategy");

    // Unequal lengths are refused by the indicator.
    auto r = adx_of(highs, lows, closes, period_adx);
    if (!r) return indicator_failed(std::move(r.error()));
    // Without exits, every signal is an entry, signed by which directional indicator is stronger.
    return trend_signals(*r, m, threshold, warmup, false);
  }
};

}  // namespace

// Each descriptor is a function-local static constexpr, so both functions return references to
// constant objects built once.
const StrategyDescriptor& adx() {
  static constexpr StrategyDescriptor d = describe<Adx>();
  return d;
}

const StrategyDescriptor& dmi() {
  static constexpr StrategyDescriptor d = describe<Dmi>();
  return d;
}

}  // namespace strategies_core::trend
