// The trend strategies: schema texts and defaults documents pinned byte for
// byte, and the runs on NaN and infinite prices, which cannot arrive through
// the Python layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "strategies/framework/registry.hpp"
#include "strategy_schema_support.hpp"

using namespace strategies_core;
using namespace schema_support;

namespace {

// Unlike the shared type texts, this one is a whole JSON object with its braces. That makes it the
// same shape that described() expects, since described() strips the first character before
// splicing.
const std::string kI32 = R"({"type":["integer","null"],"format":"int32"})";
const std::string kBool = R"({"type":["boolean","null"]})";

// Joins the property texts with commas and wraps them after the shared kHead prefix. With no
// properties the whole "properties" member is left out, so typical_price pins
// `..."type":"object","additionalProperties":false}`. Callers pass the properties already in
// alphabetical key order, because the texts are compared byte for byte.
std::string schema(const std::string& title, const std::string& doc, const std::vector<std::string>& props) {
  std::string body;
  for (const auto& p : props) body += (body.empty() ? "" : ",") + p;
  return kHead + R"("title":")" + title + R"(","description":")" + doc + R"(","type":"object",)" +
         (body.empty() ? "" : R"("properties":{)" + body + "},") + R"("additionalProperties":false})";
}

// A property with its own description, placed before the type members.
std::string described(const std::string& key, const std::string& text, const std::string& type) {
  // The type text must start with '{'. substr(1) drops that brace so the description becomes the
  // first member. For example, described("p", "x", R"({"type":"t"})") gives
  // "p":{"description":"x","type":"t"}.
  return "\"" + key + R"(":{"description":")" + text + "\"," + type.substr(1);
}

// Bound rows are comma-joined in the order given, and an empty list gives
// "optimization_bounds":[]. Here params is a complete object text with its own braces, so "{}"
// yields "params":{}.
std::string defaults(const std::vector<std::string>& bounds, const std::string& params) {
  std::string list;
  for (const auto& b : bounds) list += (list.empty() ? "" : ",") + b;
  return R"({"optimization_bounds":[)" + list + R"(],"params":)" + params + "}";
}

// Builds one expected pair (schema text, defaults text) per trend strategy id, with the ids in
// alphabetical order. Schema properties and defaults params list their keys alphabetically, while
// bound rows keep their own order. Bound names are pinned exactly as written. Some are snake_case
// (fast_period, consecutive_bars, er_threshold) even where the params use camelCase.
std::vector<Expected> expected_documents() {
  // Property texts shared by many entries. Reusing them keeps identical keys byte-identical across
  // strategies.
  const auto period = prop("period", kU32);
  const auto fast = prop("fastPeriod", kU32);
  const auto slow = prop("slowPeriod", kU32);
  const auto ob = prop("overbought", kF64);
  const auto os = prop("oversold", kF64);
  // Shared by macd and macd_crossover. Their expectations differ only in title, description and
  // the slowPeriod lower bound (20 against 15).
  const std::vector<std::string> macd_props{fast, prop("signalPeriod", kU32), slow};
  // The count of entries in this list is asserted as 29 in TextsArePinned. Adding or removing a
  // strategy means updating both places.
  return {
      {"absolute_price_oscillator",
       schema("AbsolutePriceOscillatorConfig", "Absolute Price Oscillator Strategy configuration", {fast, slow}),
       defaults({bound("fastPeriod", "5.0", "20.0", "1.0"), bound("slowPeriod", "15.0", "50.0", "1.0")},
                R"({"fastPeriod":10,"slowPeriod":20})")},
      {"adx", schema("ADXConfig", "ADX Strategy configuration", {period, prop("trendThreshold", kF64)}),
       defaults({bound("period", "5.0", "30.0", "1.0"), bound("trendThreshold", "15.0", "35.0", "1.0")},
                R"({"period":14,"trendThreshold":25.0})")},
      {"alma_crossover",
       schema("AlmacrossoverConfig", "ALMA Crossover Strategy configuration", {fast, prop("offset", kF64), slow}),
       defaults({bound("fastPeriod", "5.0", "20.0", "1.0"), bound("slowPeriod", "15.0", "50.0", "1.0"),
                 bound("offset", "0.5", "1.0", "0.05")},
                R"({"fastPeriod":9,"offset":0.85,"slowPeriod":21})")},
      {"alma_hma_divergence",
       schema("AlmahmaDivergenceConfig", "ALMA HMA Divergence Strategy configuration",
              {prop("divergenceThreshold", kF64), fast, prop("offset", kF64), slow}),
       defaults({bound("fastPeriod", "5.0", "20.0", "1.0"), bound("slowPeriod", "10.0", "50.0", "1.0"),
                 bound("offset", "0.5", "1.0", "0.05"), bound("divergenceThreshold", "0.001", "0.1", "0.001")},
                R"({"divergenceThreshold":0.01,"fastPeriod":9,"offset":0.85,"slowPeriod":21})")},
      {"aroon", schema("AroonConfig", "Aroon Strategy configuration", {ob, os, period}),
       defaults({bound("period", "5.0", "30.0", "1.0"), bound("overbought", "60.0", "90.0", "5.0"),
                 bound("oversold", "10.0", "40.0", "5.0")},
                R"({"overbought":70.0,"oversold":30.0,"period":14})")},
      {"balance_of_power", schema("BalanceOfPowerConfig", "Balance of Power Strategy configuration", {period}),
       defaults({}, R"({"period":14})")},
      {"chande_forecast_oscillator",
       schema("ChandeForecastOscillatorConfig", "Chande Forecast Oscillator Strategy configuration", {ob, os, period}),
       defaults({bound("period", "5.0", "30.0", "1.0"), bound("overbought", "60.0", "90.0", "5.0"),
                 bound("oversold", "10.0", "40.0", "5.0")},
                R"({"overbought":70.0,"oversold":30.0,"period":14})")},
      {"dmi",
       schema("DmiConfig", "DMI Strategy configuration",
              {prop("adxThreshold", kF64), prop("periodAdx", kU32), prop("periodDi", kU32)}),
       defaults({bound("periodDi", "5.0", "30.0", "1.0"), bound("periodAdx", "5.0", "30.0", "1.0"),
                 bound("adxThreshold", "15.0", "35.0", "1.0")},
                R"({"adxThreshold":25.0,"periodAdx":14,"periodDi":14})")},
      {"dual_kama_crossover", schema("DualKamaCrossoverConfig", "Dual KAMA crossover configuration", {fast, slow}),
       defaults({bound("fast_period", "2.0", "15.0", "1.0"), bound("slow_period", "10.0", "60.0", "5.0")},
                R"({"fastPeriod":5,"slowPeriod":20})")},
      {"fibonacci_retracement",
       schema("FibonacciRetracementConfig", "Fibonacci Retracement Strategy configuration",
              {prop("fibLevel", kF64), period}),
       defaults({bound("period", "20.0", "100.0", "5.0"), bound("fibLevel", "0.236", "0.786", "0.05")},
                R"({"fibLevel":0.618,"period":50})")},
      {"hma_trend", schema("HmaTrendConfig", "HMA Trend Strategy configuration", {period}),
       defaults({bound("period", "10.0", "50.0", "1.0")}, R"({"period":21})")},
      {"kama_slope",
       schema("KamaSlopeConfig", "KAMA slope state-machine configuration",
              {described("consecutiveBars", "Consecutive rising/falling KAMA bars required to arm a signal", kU32),
               period}),
       defaults({bound("period", "5.0", "30.0", "1.0"), bound("consecutive_bars", "2.0", "8.0", "1.0")},
                R"({"consecutiveBars":3,"period":10})")},
      {"kama_trend",
       schema("KamaTrendConfig", "KAMA Trend configuration: price \xC3\x97 KAMA cross gated by efficiency ratio",
              {described("erThreshold", "Minimum efficiency ratio for crossings to fire (0 disables the gate)", kF64),
               described("period", "KAMA / efficiency-ratio lookback period", kU32)}),
       defaults({bound("period", "2.0", "50.0", "1.0"), bound("er_threshold", "0.0", "0.8", "0.05")},
                R"({"erThreshold":0.3,"period":10})")},
      {"kdj",
       schema("KdjConfig", "KDJ Strategy configuration",
              {ob, os, period, prop("period1", kU32), prop("period2", kU32)}),
       defaults({bound("period", "5.0", "30.0", "1.0"), bound("period1", "2.0", "10.0", "1.0"),
                 bound("period2", "2.0", "10.0", "1.0"), bound("overbought", "70.0", "90.0", "1.0"),
                 bound("oversold", "10.0", "30.0", "1.0")},
                R"({"overbought":80.0,"oversold":20.0,"period":14,"period1":3,"period2":3})")},
      {"larsson",
       schema("LarssonConfig", "Larsson Strategy configuration",
              {prop("consolidatingLookback", kI32), prop("consolidatingThresholdPct", kF64),
               prop("signalOffset", kI32), prop("useConsolidatingFilter", kI32)}),
       defaults({bound("useConsolidatingFilter", "0.0", "1.0", "1.0"), bound("consolidatingLookback", "5.0", "20.0", "1.0"),
                 bound("consolidatingThresholdPct", "0.01", "0.05", "0.005"), bound("signalOffset", "-2.0", "0.0", "1.0")},
                R"({"consolidatingLookback":10,"consolidatingThresholdPct":0.02,"signalOffset":0,"useConsolidatingFilter":1})")},
      {"lin_reg_channel",
       schema("LinRegChannelConfig", "LinRegChannelConfig is used for Linear Regression Channel trend strategy",
              {prop("offset", kF64), period}),
       defaults({bound("period", "5.0", "50.0", "1.0"), bound("offset", "-2.0", "2.0", "0.1")},
                R"({"offset":0.0,"period":20})")},
      {"lin_reg_slope",
       schema("LinregSlopeConfig", "Linear Regression Slope Strategy configuration",
              {prop("adxThreshold", kF64), period, prop("periodAdx", kU32), prop("slopePeriod", kU32)}),
       defaults({bound("period", "10.0", "50.0", "1.0"), bound("slopePeriod", "5.0", "20.0", "1.0"),
                 bound("periodAdx", "5.0", "30.0", "1.0"), bound("adxThreshold", "15.0", "35.0", "1.0")},
                R"({"adxThreshold":25.0,"period":20,"periodAdx":14,"slopePeriod":10})")},
      {"ma_crossover", schema("MaCrossoverConfig", "Moving Average Crossover configuration", {fast, slow}),
       defaults({bound("fastPeriod", "3.0", "10.0", "1.0"), bound("slowPeriod", "10.0", "50.0", "1.0")},
                R"({"fastPeriod":5,"slowPeriod":20})")},
      {"macd", schema("MACDConfig", "MACD Strategy configuration", macd_props),
       defaults({bound("fastPeriod", "5.0", "20.0", "1.0"), bound("slowPeriod", "20.0", "50.0", "1.0"),
                 bound("signalPeriod", "5.0", "20.0", "1.0")},
                R"({"fastPeriod":12,"signalPeriod":9,"slowPeriod":26})")},
      {"macd_crossover", schema("MacdCrossoverConfig", "MACD Crossover Strategy configuration", macd_props),
       defaults({bound("fastPeriod", "5.0", "20.0", "1.0"), bound("slowPeriod", "15.0", "50.0", "1.0"),
                 bound("signalPeriod", "5.0", "20.0", "1.0")},
                R"({"fastPeriod":12,"signalPeriod":9,"slowPeriod":26})")},
      {"parabolic_sar",
       schema("ParabolicSarConfig", "Parabolic SAR Strategy configuration", {prop("maxStep", kF64), prop("step", kF64)}),
       defaults({bound("step", "0.01", "0.05", "0.005"), bound("maxStep", "0.01", "0.1", "0.01")},
                R"({"maxStep":0.02,"step":0.02})")},
      {"pivot_points",
       schema("PivotPointsConfig", "Pivot Points Strategy configuration",
              {period, prop("periodHigh", kU32), prop("periodLow", kU32)}),
       defaults({bound("period", "5.0", "50.0", "1.0")}, R"({"period":20,"periodHigh":20,"periodLow":20})")},
      {"sma_vwap_crossover",
       schema("SmaVwapCrossoverConfig", "SMA-VWAP Crossover configuration",
              {prop("anchored", kBool), prop("priceSource", kText), prop("sessionLength", kU32),
               prop("smaPeriod", kU32), prop("vwapPeriod", kU32)}),
       defaults({bound("smaPeriod", "2.0", "10.0", "1.0"), bound("vwapPeriod", "5.0", "50.0", "1.0"),
                 bound("anchored", "0.0", "1.0", "1.0"), bound("sessionLength", "60.0", "1440.0", "60.0")},
                R"({"anchored":true,"priceSource":"hlc3","sessionLength":1440,"smaPeriod":3,"vwapPeriod":14})")},
      {"super_trend",
       schema("SuperTrendConfig", "Super Trend Strategy configuration", {prop("multiplier", kF64), period}),
       defaults({bound("period", "2.0", "20.0", "1.0"), bound("multiplier", "1.0", "5.0", "0.5")},
                R"({"multiplier":3.0,"period":3})")},
      {"typical_price", schema("TypicalPriceConfig", "Typical Price Strategy configuration", {}), defaults({}, "{}")},
      {"vortex", schema("VortexConfig", "Vortex Strategy configuration", {period}),
       defaults({bound("period", "5.0", "50.0", "1.0")}, R"({"period":14})")},
      {"vwma", schema("VwmaConfig", "VWMA Strategy configuration", {period}),
       defaults({bound("period", "10.0", "50.0", "1.0")}, R"({"period":20})")},
      {"wma_confirmation",
       schema("WmaConfirmationConfig", "WMA Confirmation Strategy configuration", {period, prop("threshold", kF64)}),
       defaults({bound("period", "5.0", "50.0", "1.0"), bound("threshold", "0.0001", "0.01", "0.0001")},
                R"({"period":14,"threshold":0.02})")},
      {"wma_momentum", schema("WmaMomentumConfig", "WMA Momentum Strategy configuration", {period}),
       defaults({bound("period", "5.0", "50.0", "1.0")}, R"({"period":14})")},
  };
}

// ---------------------------------------------------------------------------

const std::string kNonFinite = "Input contains a non-finite value (NaN or Infinity)";

// A gentle zig-zag around 100, long enough for every default warm-up.
std::vector<double> prices(std::size_t n) {
  // Every value is finite, and it stays within 5 of 100 + 0.1·i. The trace runs 100.0 at i = 0,
  // about 104.9 near i = 5 where the sine peaks, and about 112 by i = 119. With 120 bars, the
  // default periods used here (at most 50) have room to warm up.
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = 100.0 + 5.0 * std::sin(0.3 * static_cast<double>(i)) + 0.1 * i;
  return out;
}

// Only the closes are filled. Every other member of StrategyInput keeps its default value, so
// tests add highs, lows or volumes explicitly where they need them.
StrategyInput closes_only(std::vector<double> closes) {
  StrategyInput in;
  in.closes = series_values(closes);
  return in;
}

}  // namespace

// ASSERT rather than EXPECT on the count, so a list of the wrong length stops the test before
// expect_schemas compares texts against the "trend" category.
TEST(TrendStrategySchemas, TextsArePinned) {
  const auto docs = expected_documents();
  ASSERT_EQ(docs.size(), 29u);
  expect_schemas(docs, "trend");
}

// Uses the same list as the schema test, so each strategy's defaults document is checked against
// the same entry.
TEST(TrendStrategySchemas, DefaultsDocumentsArePinned) {
  expect_defaults(expected_documents());
}

// The 120-bar series passes every listed strategy's default data-length check. That leaves the
// non-finite close at bar 60 as the only reason to fail, once for each of NaN, +∞ and −∞.
TEST(TrendStrategyRuns, NonFiniteClosesAreRefused) {
  // Strategies whose averages refuse NaN and infinite closes, with their own
  // check or the indicator's, after the data-length check.
  for (const char* id : {"ma_crossover", "alma_crossover", "dual_kama_crossover", "kama_slope", "kama_trend",
                         "hma_trend", "alma_hma_divergence", "macd", "macd_crossover", "lin_reg_channel",
                         "lin_reg_slope", "chande_forecast_oscillator", "wma_momentum", "wma_confirmation",
                         "sma_vwap_crossover"}) {
    // Each bad value gets a fresh series. Otherwise a value left from the previous round could
    // make the check pass for the wrong reason.
    for (const double bad : {kNaN, kInf, -kInf}) {
      auto closes = prices(120);
      closes[60] = bad;
      const auto r = run(id, closes_only(closes));
      ASSERT_FALSE(r.has_value()) << id;
      // Code 5 pairs with the fixed non-finite message, whichever strategy or indicator raised it.
      EXPECT_EQ(r.error().code(), 5u) << id;
      EXPECT_EQ(r.error().message(), kNonFinite) << id;
    }
  }
}

// Worked order: 5 closes are fewer than chande_forecast_oscillator needs by default, so the NaN at
// bar 2 is never looked at. For wma_momentum, 14 closes still fail the length check even with a
// NaN at bar 13.
TEST(TrendStrategyRuns, LengthIsCheckedBeforeFiniteness) {
  auto closes = prices(5);
  closes[2] = kNaN;
  EXPECT_EQ(run("chande_forecast_oscillator", closes_only(closes)).error().message(),
            "Insufficient data: Insufficient data for Chande Forecast Oscillator strategy");
  closes = prices(14);
  closes[13] = kNaN;
  EXPECT_EQ(run("wma_momentum", closes_only(closes)).error().message(),
            "Insufficient data: Insufficient data for WMA Momentum strategy");
  // A 15th close passes the length check, so the NaN still at bar 13 is now reported as
  // non-finite.
  closes.push_back(1.0);
  EXPECT_EQ(run("wma_momentum", closes_only(closes)).error().message(), kNonFinite);
}

TEST(TrendStrategyRuns, OscillatorRunsThroughNaN) {
  // The absolute price oscillator does not test its input: from the NaN on
  // both averages are NaN and no bar crosses.
  auto closes = prices(120);
  // The clean run is the baseline. Bars before the NaN must reproduce it exactly.
  const auto clean = run("absolute_price_oscillator", closes_only(closes));
  ASSERT_TRUE(clean.has_value());
  closes[60] = kNaN;
  const auto r = run("absolute_price_oscillator", closes_only(closes));
  ASSERT_TRUE(r.has_value());
  // Only the first 60 signals are compared. Those bars come before the NaN, so nothing computed
  // for them can depend on it.
  EXPECT_TRUE(std::equal(r->begin(), r->begin() + 60, clean->begin()));
  // Every bar from the NaN to the end must be 0, the no-signal value.
  EXPECT_TRUE(std::all_of(r->begin() + 60, r->end(), [](auto s) { return s == 0; }));
}

// Each indicator is fed one bad series and nothing else bad. Reassigning `in` drops the poisoned
// lows before the vwma case, so that case fails on the infinite volume alone.
TEST(TrendStrategyRuns, IndicatorsRefuseNonFiniteInputs) {
  auto in = closes_only(prices(40));
  in.lows = series_values(prices(40));
  (*in.lows)[7] = kNaN;
  EXPECT_EQ(run("typical_price", in).error().message(), kNonFinite);

  in = closes_only(prices(40));
  in.volumes = SeriesValues(40, 1.0);
  (*in.volumes)[3] = kInf;
  EXPECT_EQ(run("vwma", in).error().message(), kNonFinite);
}

// Non-anchored VWAP over 5 bars with one NaN volume at bar 60. The bars checked, 60 to 64, are the
// five whose five-bar window contains bar 60, and each must give 0.
TEST(TrendStrategyRuns, NaNBarsGiveNoSignal) {
  // NaN highs, lows or volumes are not refused by these strategies: the bars
  // they reach give 0.
  auto in = closes_only(prices(120));
  in.volumes = SeriesValues(120, 1.0);
  (*in.volumes)[60] = kNaN;
  const auto vwap_run = run("sma_vwap_crossover", in, velmora_core::parse_json(R"({"anchored": false, "vwapPeriod": 5})").value());
  ASSERT_TRUE(vwap_run.has_value());
  for (std::size_t i = 60; i < 65; ++i) EXPECT_EQ((*vwap_run)[i], 0) << i;

  // Highs are closes + 1 and lows equal closes, so the bars are well formed apart from the NaN
  // high at bar 70. Only success and full length are checked here, not signal values.
  for (const char* id : {"kdj", "larsson", "pivot_points", "vortex", "balance_of_power", "parabolic_sar", "aroon"}) {
    auto nan_in = closes_only(prices(120));
    nan_in.highs = series_values(prices(120));
    for (auto& h : *nan_in.highs) h += 1.0;
    nan_in.lows = series_values(prices(120));
    (*nan_in.highs)[70] = kNaN;
    const auto r = run(id, nan_in);
    // gtest builds the streamed message only when the assertion fails. So error() is called only
    // when r holds no value.
    ASSERT_TRUE(r.has_value()) << id << ": " << r.error().message();
    EXPECT_EQ(r->size(), 120u) << id;
  }
}

// Twelve closes of 0.7 with period 10. Bars 0 to 9 give 0, the infinite close at bar 10 buys (1),
// and the NaN close at bar 11 gives 0.
TEST(TrendStrategyRuns, PositionRulesOnNonFiniteCloses) {
  // Fibonacci: an infinite close lies above the level, a NaN close on no side.
  auto closes = std::vector<double>(12, 0.7);
  closes[10] = kInf;
  closes[11] = kNaN;
  const auto fib = run("fibonacci_retracement", closes_only(closes), velmora_core::parse_json(R"({"period": 10})").value());
  ASSERT_TRUE(fib.has_value());
  EXPECT_EQ(*fib, (SignalSeries{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));

  // Pivot points: a NaN high makes the pivot NaN.
  auto in = closes_only({11.0, 11.0, 11.0});
  in.highs = SeriesValues{12.0, kNaN, 12.0};
  in.lows = SeriesValues{8.0, 8.0, 8.0};
  const auto pivot = run("pivot_points", in, velmora_core::parse_json(R"({"period": 2})").value());
  ASSERT_TRUE(pivot.has_value());
  EXPECT_EQ(*pivot, (SignalSeries{0, 0, 1}));

  // Parabolic SAR: a NaN close counts as below the stop; after a bar above it sells.
  const auto sar = run("parabolic_sar", closes_only({1.0, 2.0, kNaN}));
  ASSERT_TRUE(sar.has_value());
  EXPECT_EQ(*sar, (SignalSeries{0, 1, -1}));
}
