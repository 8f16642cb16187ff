// Candlestick reversal: one strategy for 21 candlestick patterns, chosen by
// name. Seventeen run the candlestick detectors of the indicator library;
// the four doji shapes are detected here.
#include <cmath>

#include "indicators/patterns/candlesticks.hpp"
#include "indicators/patterns/common.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

namespace cs = indicators_core::patterns::candlesticks;
using indicators_core::Result;
using indicators_core::Series;

// The four doji shapes detected in this file rather than by the library. doji_signal switches on
// the value twice: once for the shadow test and once for which prior move may signal.
enum class Doji { SpinningTop, LongLegged, Dragonfly, Gravestone };

// Doji candles: a small body (body / range <= body ratio) after trend_bars
// bars, with shadows of the pattern's shape, marked by the direction of the
// prior move of the closes (a fall gives +1, a rise -1).
Result<Series> doji_signal(const Bars& b, const configs::CandlestickConfig& c, Doji kind) {
  // Whatever check_bars rejects stops detection before any bar is read, and its error is passed up
  // unchanged.
  if (auto e = indicators_core::patterns::common::check_bars(b.opens, b.highs, b.lows, b.closes)) {
    return std::unexpected(std::move(*e));
  }
  // An unset body ratio is 0.3 for the spinning top and 0.1 for the three other dojis; a
  // configured value applies to all four alike. With 0.1, a candle of range 2 may have a body of
  // at most 0.2.
  const double r = c.body_ratio.value_or(kind == Doji::SpinningTop ? 0.3 : 0.1);
  // Only the long-legged, dragonfly and gravestone tests use m; the spinning top compares its
  // shadows with the body alone.
  const double m = c.shadow_multiplier.value_or(cs::default_shadow_multiplier);
  const std::size_t t = c.trend_bars.value_or(cs::default_trend_bars);
  const std::size_t n = b.closes.size();
  // Every bar starts at 0, so bar 0 (the loop starts at 1) and every rejected bar stay without a
  // signal.
  Series out(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    const double o = b.opens[i], h = b.highs[i], l = b.lows[i], cl = b.closes[i];
    const double range = h - l;
    const double body = std::fabs(cl - o);
    // The tests are written as negations so that NaN fails them: a zero or NaN range, or a NaN
    // body, skips the bar. Requiring i > t keeps i - 1 - t from wrapping below zero. With t = 3
    // the first bar tested is 4, whose move runs from close 0 to close 3.
    if (!(range > 0.0) || !(body / range <= r) || i <= t) continue;
    const double upper = h - std::fmax(o, cl);
    const double lower = std::fmin(o, cl) - l;
    // A shadow compared with NaN does not reject the candle.
    bool shaped = false;
    switch (kind) {
      // Each shadow must be at least one body long. With body 0.1, shadows of 0.3 and 0.1 pass; a
      // lower shadow of 0.05 fails.
      case Doji::SpinningTop: shaped = !(upper < body) && !(lower < body); break;
      // Both shadows must be at least m bodies long; with m = 2 and body 0.1, each needs 0.2 or
      // more.
      case Doji::LongLegged: shaped = !(upper < m * body) && !(lower < m * body); break;
      // With a zero body (open equals close) both bounds are 0, so any lower shadow passes and the
      // upper shadow must be exactly 0.
      case Doji::Dragonfly: shaped = !(lower < m * body) && !(upper > body); break;
      case Doji::Gravestone: shaped = !(upper < m * body) && !(lower > body); break;
    }
    if (!shaped) continue;
    // A doji after closes 10 and then 9 (q = 10, p = 9) follows a fall. Equal closes set neither
    // flag, and the bar stays 0.
    const double p = b.closes[i - 1];
    const double q = b.closes[i - 1 - t];
    const bool fell = q > p;
    const bool rose = p > q;
    switch (kind) {
      case Doji::SpinningTop:
      case Doji::LongLegged:
        // Spinning tops and long-legged dojis signal either way: +1 after a fall, -1 after a rise.
        if (fell) out[i] = 1.0;
        else if (rose) out[i] = -1.0;
        break;
      case Doji::Dragonfly:
        // The dragonfly only buys; after a rise it stays 0, just as the gravestone only sells.
        if (fell) out[i] = 1.0;
        break;
      case Doji::Gravestone:
        if (rose) out[i] = -1.0;
        break;
    }
  }
  // Values are exactly -1, 0 or 1, which signal_of turns into sell, no action and buy.
  return out;
}

using Detect = Result<Series> (*)(const Bars&, const configs::CandlestickConfig&);

// A table row holds the exact, case-sensitive name the pattern option is compared with, and its
// detector. Captureless lambdas convert to the plain pointer Detect, so every row shares one
// signature and the table can be constexpr.
struct Pattern {
  std::string_view name;
  Detect detect;
};

// The patterns in the order the error message lists them.
constexpr Pattern kPatterns[] = {
    {"hammer",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       // The last two flags tell the four single-candle patterns apart: true, true here; true,
       // false for inverted_hammer; false, true for hanging_man; false, false for shooting_star.
       // Unset optionals are passed through to the library function as they are.
       return cs::single_candle_signal(b.opens, b.highs, b.lows, b.closes, c.body_ratio, c.shadow_multiplier,
                                       c.trend_bars, true, true);
     }},
    {"inverted_hammer",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::single_candle_signal(b.opens, b.highs, b.lows, b.closes, c.body_ratio, c.shadow_multiplier,
                                       c.trend_bars, true, false);
     }},
    {"hanging_man",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::single_candle_signal(b.opens, b.highs, b.lows, b.closes, c.body_ratio, c.shadow_multiplier,
                                       c.trend_bars, false, true);
     }},
    {"shooting_star",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::single_candle_signal(b.opens, b.highs, b.lows, b.closes, c.body_ratio, c.shadow_multiplier,
                                       c.trend_bars, false, false);
     }},
    {"spinning_top",
     [](const Bars& b, const configs::CandlestickConfig& c) { return doji_signal(b, c, Doji::SpinningTop); }},
    {"long_legged_doji",
     [](const Bars& b, const configs::CandlestickConfig& c) { return doji_signal(b, c, Doji::LongLegged); }},
    {"dragonfly_doji",
     [](const Bars& b, const configs::CandlestickConfig& c) { return doji_signal(b, c, Doji::Dragonfly); }},
    {"gravestone_doji",
     [](const Bars& b, const configs::CandlestickConfig& c) { return doji_signal(b, c, Doji::Gravestone); }},
    {"bullish_harami",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       // The haramis read only body_ratio from the config.
       return cs::harami_internal(b.opens, b.highs, b.lows, b.closes, c.body_ratio, true);
     }},
    {"bearish_harami",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::harami_internal(b.opens, b.highs, b.lows, b.closes, c.body_ratio, false);
     }},
    {"piercing_line",
     [](const Bars& b, const configs::CandlestickConfig&) {
       // These two take no option, so no config field changes their result.
       return cs::piercing_internal(b.opens, b.highs, b.lows, b.closes, true);
     }},
    {"dark_cloud_cover",
     [](const Bars& b, const configs::CandlestickConfig&) {
       return cs::piercing_internal(b.opens, b.highs, b.lows, b.closes, false);
     }},
    {"tweezer_bottom",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       // The tweezers read only shadow_tolerance.
       return cs::tweezer_internal(b.opens, b.highs, b.lows, b.closes, c.shadow_tolerance, true);
     }},
    {"tweezer_top",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::tweezer_internal(b.opens, b.highs, b.lows, b.closes, c.shadow_tolerance, false);
     }},
    {"three_white_soldiers",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::soldiers_internal(b.opens, b.highs, b.lows, b.closes, c.min_body_ratio, true);
     }},
    {"three_black_crows",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::soldiers_internal(b.opens, b.highs, b.lows, b.closes, c.min_body_ratio, false);
     }},
    {"three_inside_up",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::inside_internal(b.opens, b.highs, b.lows, b.closes, c.min_body_ratio, true);
     }},
    {"three_inside_down",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::inside_internal(b.opens, b.highs, b.lows, b.closes, c.min_body_ratio, false);
     }},
    {"three_outside_up",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::outside_internal(b.opens, b.highs, b.lows, b.closes, c.min_body_ratio, true);
     }},
    {"three_outside_down",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       return cs::outside_internal(b.opens, b.highs, b.lows, b.closes, c.min_body_ratio, false);
     }},
    {"abandoned_baby",
     [](const Bars& b, const configs::CandlestickConfig& c) {
       // Only the abandoned baby uses both body ratios.
       return cs::abandoned_baby(b.opens, b.highs, b.lows, b.closes, c.body_ratio, c.min_body_ratio);
     }},
};

// The message is built from the table, so it lists all 21 names in table order. For "doji" it
// begins "Unknown candlestick pattern 'doji'. Valid patterns: hammer, inverted_hammer" and goes on
// with ", " between names.
std::string unknown_pattern(std::string_view text) {
  std::string out = "Unknown candlestick pattern '" + std::string(text) + "'. Valid patterns: ";
  bool first = true;
  for (const Pattern& p : kPatterns) {
    if (!first) out += ", ";
    out += p.name;
    first = false;
  }
  return out;
}

// Static traits that describe<Candlestick>() turns into the strategy's descriptor.
struct Candlestick {
  using Config = configs::CandlestickConfig;
  static constexpr std::string_view id = "candlestick_reversal";
  static constexpr std::string_view name = "Candlestick Reversal Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects Japanese candlestick reversal patterns selected via the pattern parameter";
  // Bounds cover only the five numeric options, under their camelCase names; the pattern is text
  // and has no bounds.
  static constexpr std::string_view bounds = R"([
		{"param_name": "bodyRatio", "min": 0.0, "max": 0.5, "step": 0.05},
		{"param_name": "shadowMultiplier", "min": 1.0, "max": 4.0, "step": 0.5},
		{"param_name": "trendBars", "min": 2, "max": 10, "step": 1},
		{"param_name": "minBodyRatio", "min": 0.1, "max": 0.9, "step": 0.1},
		{"param_name": "shadowTolerance", "min": 0.0, "max": 0.01, "step": 0.0005}
	])";

  // Only the pattern has a default: unset options reach the detectors unset.
  static Config defaults() { return {"hammer", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // Dereferenced without a check; defaults() sets it to "hammer".
    const std::string& pattern = *c.pattern;
    for (const Pattern& p : kPatterns) {
      // Names are unique, so at most one row matches. Bars(input) puts the closes in place of
      // absent opens, highs or lows.
      if (p.name == pattern) return signals_or_error(p.detect(Bars(input), c));
    }
    // No row matched, so this is a config error whose text lists the valid names.
    return std::unexpected(StrategyError::config(unknown_pattern(pattern)));
  }
};

}  // namespace

// Built once at compile time and kept in a function-local static, so every call returns the same
// object.
const StrategyDescriptor& candlestick() {
  static constexpr StrategyDescriptor d = describe<Candlestick>();
  return d;
}

}  // namespace strategies_core::patterns
