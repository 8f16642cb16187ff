// Midline flip system on the Tarsel ribbons: the strategy holds a direction
// and signals only on the bar where it changes. A close inside the
// forgiveness margin around the midline changes nothing; too many changes in
// quick succession start a cooldown that silences the following bars.
#include <cmath>
#include <cstdint>
#include <optional>

#include "indicators/volatility/tarsel_ribbons.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

namespace ind = indicators_core::volatility;

// Strategy record for describe<>. Unlike most level strategies, run keeps state across bars (held
// direction, flip count, cooldown), so it walks the bars itself instead of deciding each bar on
// its own.
struct TarselRibbons {
  using Config = configs::TarselRibbonsStrategyConfig;
  static constexpr std::string_view id = "tarsel_ribbons_strategy";
  static constexpr std::string_view name = "Tarsel Ribbons Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Open approximation of Tarsel Ribbons midline flip system: close>midline long, close<midline short, with "
      "forgiveness/cooldown filters and optional flat-on-cooldown. Loses in chop, captures trends.";
  // Only five parameters are searched. The three multipliers and the flat-on-cooldown flag keep
  // their configured values, and forgiveness is searched up to 50 although run accepts up to 100.
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "atrPeriod", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "midlineForgivenessPct", "min": 0.0, "max": 50.0, "step": 5.0},
		{"param_name": "maxConsecutiveFlips", "min": 1.0, "max": 5.0, "step": 1.0},
		{"param_name": "cooldownBars", "min": 0.0, "max": 20.0, "step": 1.0}
	])";

  static Config defaults() { return {20, 14, 1.5, 2.5, 3.5, 0.0, 3, 5, true}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const std::uint32_t atr_period = *c.atr_period;
    // Only period, atr_period, the multipliers and the forgiveness are range-checked. With
    // max_consecutive_flips at 1 or less, every change starts a cooldown, because flips is at
    // least 1 after any change.
    if (!within(period, 2u, 100u)) return invalid("Tarsel Ribbons period must be between 2 and 100");
    if (!within(atr_period, 2u, 100u)) return invalid("Tarsel Ribbons atr_period must be between 2 and 100");
    for (double m : {*c.s1_mult, *c.s2_mult, *c.s3_mult}) {
      if (!within(m, 0.1, 10.0)) return invalid("Tarsel Ribbons multipliers must be between 0.1 and 10");
    }
    if (!within(*c.midline_forgiveness_pct, 0.0, 100.0)) {
      return invalid("midline_forgiveness_pct must be between 0 and 100");
    }

    // The multipliers are passed on as optionals. Of the returned lines, only midline, s1 and r1
    // are read below.
    auto ribbons = ind::tarsel_ribbons::tarsel_ribbons(
        series_or_closes(input.highs, input), series_or_closes(input.lows, input), input.closes,
        ind::TarselRibbonsConfig{period, atr_period, c.s1_mult, c.s2_mult, c.s3_mult},
        ind::tarsel_ribbons::RibbonLines::first_pair);
    if (!ribbons) return indicator_failed(std::move(ribbons.error()));

    // Converts the percentage to a fraction: 10 becomes 0.1.
    const double forgiveness = *c.midline_forgiveness_pct / 100.0;
    // Changes closer together than this count as one run of quick flips.
    const std::size_t flip_window = 2 * std::size_t{period} >= 6 ? 2 * std::size_t{period} : 5;
    // flip_window above is 2*period, but at least 5: period 2 gives 4, which is under 6, so 5;
    // period 3 gives 6.
    const std::uint64_t max_flips = *c.max_consecutive_flips;
    const std::uint32_t cooldown_bars = *c.cooldown_bars;
    const bool flat_on_cooldown = *c.exit_flat_on_cooldown;

    const SeriesView closes = input.closes;
    SignalSeries out(closes.size(), 0);
    int held = 0;                  // +1 long, -1 short, 0 flat
    std::uint32_t cooldown = 0;    // bars still to be silenced
    std::uint64_t flips = 0;       // changes in the current run of quick flips
    // last_change stays empty until the first change, so that change always starts a run with
    // flips = 1.
    std::optional<std::size_t> last_change;
    for (std::size_t i = 0; i < closes.size(); ++i) {
      const double close = closes[i];
      const double mid = value_at(ribbons->midline, i);
      const double s1 = value_at(ribbons->s1, i);
      const double r1 = value_at(ribbons->r1, i);
      // Bars with any NaN, such as warm-up bars, keep 0 and do not count down the cooldown, so a
      // cooldown lasts cooldown_bars valid bars.
      if (std::isnan(close) || std::isnan(mid) || std::isnan(s1) || std::isnan(r1)) continue;

      // During a cooldown no direction is evaluated. If held is cleared here, the first bar
      // outside the margin afterward signals again, even in the old direction; otherwise repeating
      // the old direction stays silent.
      if (cooldown > 0) {
        --cooldown;
        if (flat_on_cooldown) held = 0;
        continue;
      }

      // The margin scales with the s1-r1 width. Example: r1 110, s1 90, forgiveness 0.1 gives
      // margin 2; with mid 100, close 101.5 gives 0, and close 102.5 gives +1.
      const double margin = std::fabs(r1 - s1) * forgiveness;
      int direction = 0;
      if (close > mid + margin) {
        direction = 1;
      } else if (close < mid - margin) {
        direction = -1;
      }
      // A close inside the margin leaves held unchanged, so it never flattens a position.
      if (direction == 0 || direction == held) continue;

      out[i] = static_cast<std::int8_t>(direction);
      held = direction;
      // Example: period 20 gives window 40, and changes at bars 100, 130 and 150 count 1, 2, 3
      // (gaps 30 and 20). A gap over 40 resets the count to 1.
      flips = (last_change && i - *last_change <= flip_window) ? flips + 1 : 1;
      if (flips >= max_flips) {
        // The cooldown begins on the next valid bar, so the change that triggers it still signals.
        // Resetting flips makes the next run start from 1.
        cooldown = cooldown_bars;
        flips = 0;
      }
      // Set even on the change that started a cooldown, so the first change after the cooldown is
      // measured from it.
      last_change = i;
    }
    // out holds ±1 only at bars where the held direction changes, and 0 everywhere else.
    return out;
  }
};

}  // namespace

const StrategyDescriptor& tarsel_ribbons() {
  static constexpr StrategyDescriptor d = describe<TarselRibbons>();
  return d;
}

}  // namespace strategies_core::volatility
