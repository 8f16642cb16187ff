// The volatility strategies: schema texts and defaults documents pinned byte
// for byte, and the runs on non-finite bars, which cannot come from Python
// (the input dict refuses NaN and infinities).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "strategies/framework/registry.hpp"
#include "strategy_schema_support.hpp"

using namespace strategies_core;
using schema_support::bound;
using schema_support::expect_defaults;
using schema_support::Expected;
using schema_support::expect_schemas;
using schema_support::find_descriptor;
using schema_support::kInf;
using schema_support::kNaN;
using schema_support::run;

namespace {

// These type texts are bare members without braces, because this file's prop() adds the braces.
// They are the ones used below: the using-declarations import the schema_support names one by one
// and leave out kU32, kF64 and kBool.
const std::string kU32 = R"("type":["integer","null"],"format":"uint32","minimum":0.0)";
const std::string kF64 = R"("type":["number","null"],"format":"double")";
const std::string kBool = R"("type":["boolean","null"])";

// The "$schema" header is written inline, and the "properties" member is always emitted. Every
// entry below passes at least one property.
std::string schema(const std::string& title, const std::string& doc, const std::string& properties) {
  return R"({"$schema":"http://json-schema.org/draft-07/schema#","title":")" + title + R"(","description":")" + doc +
         R"(","type":"object","properties":{)" + properties + R"(},"additionalProperties":false})";
}

// A non-empty description goes first inside the braces. For example, prop("period", kU32, "X")
// gives "period":{"description":"X","type":["integer","null"],...}.
std::string prop(const std::string& key, const std::string& type, const std::string& description = "") {
  return "\"" + key + "\":{" + (description.empty() ? "" : "\"description\":\"" + description + "\",") + type + "}";
}

// Here params is a member list without braces, and this function adds them. So
// defaults({period_row}, R"("period":20)") gives
// {"optimization_bounds":[...],"params":{"period":20}}. This is the opposite convention to the
// trend file's defaults().
std::string defaults(const std::vector<std::string>& bounds, const std::string& params) {
  std::string out = R"({"optimization_bounds":[)";
  for (std::size_t i = 0; i < bounds.size(); ++i) out += (i ? "," : "") + bounds[i];
  return out + R"(],"params":{)" + params + "}}";
}

// Builds the 20 expected entries in alphabetical id order. The Bollinger, Donchian and Keltner
// pairs each share one schema string and one defaults string, so within a pair the pinned texts
// are identical apart from the id.
std::vector<Expected> expected_documents() {
  // The period bound shared by most entries: 5 to 50 in steps of 1.
  const std::string period_row = bound("period", "5.0", "50.0", "1.0");
  const std::string period_schema = prop("period", kU32);
  // Built from prop() rather than period_schema, but the period text is the same.
  const std::string bollinger = schema("BollingerBandsConfig", "Bollinger Bands Strategy configuration",
                                       prop("period", kU32) + "," + prop("stdDev", kF64));
  const std::string bollinger_defaults =
      defaults({period_row, bound("stdDev", "1.0", "3.0", "0.1")}, R"("period":20,"stdDev":2.0)");
  const std::string donchian = schema("DonchianTurtleConfig", "Donchian Turtle Strategy configuration", period_schema);
  const std::string keltner = schema("KeltnerChannelConfig", "Keltner Channel Strategy configuration", period_schema);
  const std::string period_defaults = defaults({period_row}, R"("period":20)");

  // The C++ escape "\\n" puts a backslash and an n into the string, which is the JSON escape text
  // expected in the schema, not a real newline.
  const std::string tarsel_doc =
      "Tarsel Ribbons Strategy configuration \xE2\x80\x94 open approximation of the Zerorizorez midline trend "
      "system.\\n\\nClose above midline = long bias, close below = short bias. Cooldown/max-flip and forgiveness "
      "filters are simplified versus the proprietary Quillchart strategy: - `midline_forgiveness_pct` is % of band "
      "width (not hard percent), as in the QC docs. - `max_consecutive_flips` + `cooldown_bars` gate chop around the "
      "midline. - `exit_flat_on_cooldown` controls whether a cooldown forces flat.";
  // The nine keys are in alphabetical order, each with a description. The defaults below give
  // exactly the values the descriptions state. Bounds cover only period, atrPeriod,
  // midlineForgivenessPct, maxConsecutiveFlips and cooldownBars.
  const std::string tarsel_properties =
      prop("atrPeriod", kU32, "ATR period (default 14).") + "," +
      prop("cooldownBars", kU32, "Bars to wait after max flips (default 5).") + "," +
      prop("exitFlatOnCooldown", kBool,
           "If true, exit to flat during cooldown; if false, hold position through cooldown (default true).") +
      "," + prop("maxConsecutiveFlips", kU32, "Max direction flips before cooldown triggers (default 3).") + "," +
      prop("midlineForgivenessPct", kF64,
           "Forgiveness as % of band width before a midline flip counts (default 0 = no forgiveness).") +
      "," + prop("period", kU32, "Midline EMA period (default 20).") + "," +
      prop("s1Mult", kF64, "S1/R1 multiplier (default 1.5).") + "," +
      prop("s2Mult", kF64, "S2/R2 multiplier (default 2.5).") + "," +
      prop("s3Mult", kF64, "S3/R3 multiplier (default 3.5).");

  // The two adjacent raw strings in the tarsel params join into one member list at compile time.
  return {
      {"acceleration_bands",
       schema("AccelerationBandsConfig", "Acceleration Bands Strategy configuration",
              prop("multiplier", kF64) + "," + prop("period", kU32)),
       defaults({period_row, bound("multiplier", "1.0", "5.0", "0.1")}, R"("multiplier":4.0,"period":20)")},
      {"atr_threshold",
       schema("AtrThresholdConfig", "ATR Threshold Strategy configuration",
              prop("multiplier", kF64) + "," + prop("period", kU32)),
       defaults({period_row, bound("multiplier", "1.0", "5.0", "0.1")}, R"("multiplier":2.0,"period":14)")},
      {"atr_volatility_threshold",
       schema("AtrVolatilityThresholdConfig", "ATR Volatility Threshold Strategy configuration",
              prop("period", kU32) + "," + prop("volatilityThreshold", kF64)),
       defaults({period_row, bound("volatilityThreshold", "0.4", "4.0", "0.05")},
                R"("period":14,"volatilityThreshold":1.2)")},
      {"bollinger_bands", bollinger, bollinger_defaults},
      {"bollinger_bands_mean_reversion", bollinger, bollinger_defaults},
      {"donchian_breakout", donchian, period_defaults},
      {"donchian_reversion", donchian, period_defaults},
      {"keltner_channel_breakout", keltner, period_defaults},
      {"keltner_channel_reversion", keltner, period_defaults},
      {"keltner_volatility_breakout",
       schema("KeltnerVolatilityBreakoutConfig", "Keltner Volatility Breakout Strategy configuration", period_schema),
       period_defaults},
      {"mad_reversion",
       schema("MadReversionConfig", "MAD Reversion Strategy configuration",
              prop("deviationMultiplier", kF64) + "," + prop("period", kU32)),
       defaults({period_row, bound("deviationMultiplier", "1.0", "3.0", "0.1")},
                R"("deviationMultiplier":2.0,"period":20)")},
      {"opening_range_breakout",
       schema("OpeningRangeBreakoutConfig", "Opening Range Breakout Strategy configuration",
              prop("lookback", kU32) + "," + prop("thresholdPct", kF64)),
       defaults({bound("lookback", "5.0", "20.0", "1.0"), bound("thresholdPct", "0.005", "0.05", "0.005")},
                R"("lookback":10,"thresholdPct":0.02)")},
      {"pairs_trading",
       schema("PairsTradingConfig", "Pairs Trading Strategy configuration",
              prop("entryThreshold", kF64) + "," + prop("exitThreshold", kF64) + "," + prop("period", kU32)),
       defaults({bound("period", "20.0", "200.0", "10.0"), bound("entryThreshold", "1.0", "3.0", "0.1"),
                 bound("exitThreshold", "0.1", "1.0", "0.1")},
                R"("entryThreshold":2.0,"exitThreshold":0.5,"period":100)")},
      {"projection_oscillator",
       schema("ProjectionOscillatorConfig", "Projection Oscillator Strategy configuration",
              prop("period", kU32) + "," + prop("smooth", kU32)),
       defaults({bound("period", "5.0", "30.0", "1.0"), bound("smooth", "2.0", "10.0", "1.0")},
                R"("period":14,"smooth":3)")},
      {"tarsel_ribbons_strategy", schema("TarselRibbonsStrategyConfig", tarsel_doc, tarsel_properties),
       defaults({period_row, bound("atrPeriod", "5.0", "50.0", "1.0"),
                 bound("midlineForgivenessPct", "0.0", "50.0", "5.0"), bound("maxConsecutiveFlips", "1.0", "5.0", "1.0"),
                 bound("cooldownBars", "0.0", "20.0", "1.0")},
                R"("atrPeriod":14,"cooldownBars":5,"exitFlatOnCooldown":true,"maxConsecutiveFlips":3,)"
                R"("midlineForgivenessPct":0.0,"period":20,"s1Mult":1.5,"s2Mult":2.5,"s3Mult":3.5)")},
      {"standard_deviation",
       schema("StandardDeviationConfig", "Standard Deviation Strategy configuration",
              prop("period", kU32) + "," + prop("threshold", kF64)),
       defaults({period_row, bound("threshold", "1.0", "5.0", "0.1")}, R"("period":14,"threshold":2.0)")},
      {"variance_stop",
       schema("VarianceStopConfig", "Variance Stop Strategy configuration",
              prop("multiplier", kF64) + "," + prop("period", kU32)),
       defaults({period_row, bound("multiplier", "1.0", "5.0", "0.1")}, R"("multiplier":2.0,"period":14)")},
      {"volatility_adjusted",
       schema("VolatilityAdjustedConfig", "Volatility Adjusted Strategy configuration",
              prop("period", kU32) + "," + prop("targetVolatility", kF64)),
       defaults({period_row, bound("targetVolatility", "0.05", "0.5", "0.01")},
                R"("period":20,"targetVolatility":0.15)")},
      {"z_score_breakout",
       schema("ZScoreConfig", "Z-Score Strategy configuration",
              prop("meanPeriod", kU32) + "," + prop("stdPeriod", kU32) + "," + prop("threshold", kF64)),
       defaults({bound("meanPeriod", "5.0", "50.0", "1.0"), bound("stdPeriod", "5.0", "50.0", "1.0"),
                 bound("threshold", "1.0", "3.0", "0.1")},
                R"("meanPeriod":20,"stdPeriod":20,"threshold":2.0)")},
      {"z_score_reversion",
       schema("ZScoreReversionConfig", "Z-Score Reversion Strategy configuration",
              prop("period", kU32) + "," + prop("threshold", kF64)),
       defaults({period_row, bound("threshold", "0.1", "5.0", "0.1")}, R"("period":20,"threshold":2.0)")},
  };
}

// Returns "<ok>" on success. An unexpected success then shows up as a mismatch with the expected
// message, without calling error() on a result that holds a value.
std::string error_of(std::string_view id, StrategyInput input,
                     std::optional<velmora_core::JsonValue> config = std::nullopt) {
  auto r = run(id, std::move(input), std::move(config));
  return r ? std::string("<ok>") : r.error().message();
}

// The closes go in the first member, and the other five members are brace-initialised as empty.
StrategyInput closes_only(const std::vector<double>& closes) {
  return StrategyInput{schema_support::series_values(closes), {}, {}, {}, {}, {}};
}

// Dereferences the parse result directly. In this file it is only given literal JSON texts.
velmora_core::JsonValue config(const char* text) { return *velmora_core::parse_json(text); }

// Gives n + 1 values. ones_then(99, NaN) yields 100 bars, matching the default pairs_trading
// period of 100. ones_then(20, ∞) yields 21 bars, one more than z_score_reversion's default period
// of 20.
std::vector<double> ones_then(std::size_t n, double last) {
  std::vector<double> out(n, 1.0);
  out.push_back(last);
  return out;
}

const std::string kNonFinite = "Input contains a non-finite value (NaN or Infinity)";

}  // namespace

// EXPECT rather than ASSERT, so a wrong count still lets expect_schemas report which texts differ.
// It is called here without a category argument.
TEST(VolatilityStrategySchemas, TextsArePinned) {
  const auto docs = expected_documents();
  EXPECT_EQ(docs.size(), 20u);
  expect_schemas(docs);
}

TEST(VolatilityStrategySchemas, DefaultsDocumentsArePinned) {
  expect_defaults(expected_documents());
}

// Each case must fail with kind Indicator, code 5 and the fixed message. Some series are shorter
// than the default periods, such as donchian_reversion with a single −∞.
TEST(VolatilityStrategyRuns, NonFiniteClosesArePassedUpFromTheIndicators) {
  struct Case {
    const char* id;
    std::vector<double> closes;
  };
  const Case cases[] = {
      {"bollinger_bands", {1.0, 2.0, kNaN}},
      {"bollinger_bands_mean_reversion", {kInf, 2.0}},
      {"donchian_breakout", {1.0, kNaN}},
      {"donchian_reversion", {-kInf}},
      // The deviation fails before any mean is formed.
      {"mad_reversion", {kNaN, 1.0, 2.0}},
      // A NaN before the first signalling bar still fails.
      {"standard_deviation", {kNaN, 1.0, 2.0}},
      {"variance_stop", {1.0, -kInf}},
      // Enough closes for the z-score window, the last one NaN.
      {"pairs_trading", ones_then(99, kNaN)},
      {"z_score_reversion", ones_then(20, kInf)},
  };
  // Each case is run with only closes supplied.
  for (const auto& c : cases) {
    auto r = run(c.id, closes_only(c.closes));
    ASSERT_FALSE(r.has_value()) << c.id;
    EXPECT_EQ(r.error().kind, StrategyError::Kind::Indicator) << c.id;
    EXPECT_EQ(r.error().code(), 5u) << c.id;
    EXPECT_EQ(r.error().message(), kNonFinite) << c.id;
  }
}

// Refused both for a NaN in the lows, with finite closes, and for an infinite close with no other
// series.
TEST(VolatilityStrategyRuns, TarselRefusesNonFiniteBars) {
  StrategyInput input = closes_only({1.0, 2.0, 3.0, 4.0, 5.0});
  input.lows = SeriesValues{1.0, 1.0, kNaN, 1.0, 1.0};
  EXPECT_EQ(error_of("tarsel_ribbons_strategy", input), kNonFinite);
  EXPECT_EQ(error_of("tarsel_ribbons_strategy", closes_only({1.0, kInf})), kNonFinite);
}

// 19 NaN closes are one short of the 20-bar default, so the length error wins even though every
// value is NaN. With 30 closes the length passes, and the NaN at bar 3 surfaces as an Indicator
// error with code 5.
TEST(VolatilityStrategyRuns, ZScoreBreakoutChecksLengthBeforeFiniteness) {
  EXPECT_EQ(error_of("z_score_breakout", closes_only(std::vector<double>(19, kNaN))),
            "Insufficient data: Insufficient data for Z-Score Breakout strategy");
  std::vector<double> closes(30, 1.0);
  closes[3] = kNaN;
  auto r = run("z_score_breakout", closes_only(closes));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, StrategyError::Kind::Indicator);
  EXPECT_EQ(r.error().code(), 5u);
  EXPECT_EQ(r.error().message(), kNonFinite);
}

// Flat windows (deviation 0) count as z = 0 and are not tested: a jump
// after one crosses from 0. Means over 2 bars, deviations over 3, threshold
// 0.5.
TEST(VolatilityStrategyRuns, ZScoreBreakoutThroughFlatWindows) {
  // EXPECT rather than ASSERT, because a gtest ASSERT cannot return a value from this lambda.
  // value_or gives an empty series on failure, so the comparison that follows fails visibly.
  const auto signals = [](std::vector<double> closes) {
    auto r = run("z_score_breakout", closes_only(std::move(closes)),
                 config(R"({"meanPeriod": 2, "stdPeriod": 3, "threshold": 0.5})"));
    EXPECT_TRUE(r.has_value());
    return r.value_or(SignalSeries{});
  };
  // Bar 3: z = (4 - 2.5) / sqrt(2) > 0.5 after the flat window of bar 2.
  EXPECT_EQ(signals({1, 1, 1, 4, 4, 4, 4}), (SignalSeries{0, 0, 0, 1, 0, 0, 0}));
  // Bar 3: z = (1 - 3) / 1.89 falls through -0.5; bar 4 sits at its mean.
  EXPECT_EQ(signals({5, 5, 5, 1, 1, 1, 1}), (SignalSeries{0, 0, 0, -1, 0, 0, 0}));
  // After the flat window of bar 6, a jump down (bar 7: z = -1.06) sells.
  EXPECT_EQ(signals({1, 1, 1, 4, 4, 4, 4, 1}), (SignalSeries{0, 0, 0, 1, 0, 0, 0, -1}));
}

// Applies to the three runs below: acceleration bands over six closes with period 2, then ATR
// threshold, then each Keltner variant.
TEST(VolatilityStrategyRuns, NaNBarsOfUncheckedIndicatorsAreSilent) {
  // Acceleration bands, ATR and Keltner take NaN without error; a comparison with NaN is false, so those bars yield 0.
  StrategyInput input = closes_only({10.0, 10.0, 10.0, 9.0, 11.0, 10.0});
  auto ab = run("acceleration_bands", input, config(R"({"period": 2})"));
  ASSERT_TRUE(ab.has_value());
  EXPECT_EQ(*ab, (SignalSeries{0, 0, 0, 1, -1, 1}));
  // Only the highs are added. The closes are unchanged, so the difference from the first run comes
  // from the NaN high at bar 3 alone.
  input.highs = SeriesValues{10.0, 10.0, 10.0, kNaN, 11.0, 10.0};
  ab = run("acceleration_bands", input, config(R"({"period": 2})"));
  ASSERT_TRUE(ab.has_value());
  // The NaN high leaves the band ratio at 0 and only the upper band of bars 3
  // and 4 undefined: the sell of bar 4 is lost, the buys stay.
  EXPECT_EQ(*ab, (SignalSeries{0, 0, 0, 1, 0, 1}));

  // Period 2 and multiplier 2, with constant closes and lows. Bar 2 buys, and the NaN high at bar
  // 3 gives 0 there.
  StrategyInput atr = closes_only({10.0, 10.0, 10.0, 10.0, 10.0});
  atr.highs = SeriesValues{11.0, 11.0, 11.0, kNaN, 11.0};
  atr.lows = SeriesValues(5, 9.0);
  auto r = run("atr_threshold", atr, config(R"({"period": 2, "multiplier": 2.0})"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)[3], 0);
  EXPECT_EQ((*r)[2], 1);

  // All 40 closes are NaN. Each Keltner variant still succeeds and returns 40 zeros, rather than
  // the non-finite error that the Bollinger and Donchian strategies raise.
  for (const char* id : {"keltner_channel_breakout", "keltner_channel_reversion", "keltner_volatility_breakout"}) {
    StrategyInput k = closes_only(std::vector<double>(40, kNaN));
    auto out = run(id, k);
    ASSERT_TRUE(out.has_value()) << id;
    EXPECT_EQ(*out, SignalSeries(40, 0)) << id;
  }
}

// Lookback 2 with a 1% threshold. The NaN high at bar 1 and the NaN low at bar 2 leave the signals
// at 1, 1, −1.
TEST(VolatilityStrategyRuns, OpeningRangePassesOverNaNHighsAndLows) {
  StrategyInput input = closes_only({100.0, 100.0, 100.0});
  input.highs = SeriesValues{100.0, kNaN, 100.5};
  input.lows = SeriesValues{100.0, 99.9, kNaN};
  auto r = run("opening_range_breakout", input, config(R"({"lookback": 2, "thresholdPct": 0.01})"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (SignalSeries{1, 1, -1}));
  // A NaN close makes the ratio NaN: no consolidation.
  input.closes[2] = kNaN;
  r = run("opening_range_breakout", input, config(R"({"lookback": 2, "thresholdPct": 0.01})"));
  ASSERT_TRUE(r.has_value());
  // The first two bars are unchanged from the run with finite closes.
  EXPECT_EQ(*r, (SignalSeries{1, 1, 1}));
}
