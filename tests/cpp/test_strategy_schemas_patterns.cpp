// The schema texts and defaults documents of the pattern strategies, pinned
// byte for byte, and the checks of the candlestick strategy's own doji
// detector that need values Python cannot pass (NaN).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "strategies/framework/registry.hpp"
#include "strategy_schema_support.hpp"

using namespace strategies_core;
using namespace schema_support;

namespace {

// The properties text arrives already joined by props and is spliced in as it is, so its key order
// is the order pinned. The schema closes by forbidding extra keys.
std::string schema(const std::string& title, const std::string& doc, const std::string& properties) {
  return kHead + R"("title":")" + title + R"(","description":")" + doc + R"(","type":"object","properties":{)" +
         properties + R"(},"additionalProperties":false})";
}

// Each row passes through prop, and the rows are joined with commas, none before the first. An
// empty list yields an empty string. Row order is kept as given, which is why the rows below are
// listed in key byte order.
std::string props(std::initializer_list<std::pair<std::string, std::string>> rows) {
  std::string out;
  for (const auto& [key, type] : rows) {
    if (!out.empty()) out += ",";
    out += prop(key, type);
  }
  return out;
}

// Eighteen entries, one per pattern strategy, in the order RegistrationOrder expects. Bound
// numbers are passed as text, and their spelling differs between strategies ("2" in one, "2.0" in
// another), so each entry pins the exact bytes its strategy writes. The bounds keep each
// strategy's own order, while the params keys follow byte order. The candlestick entry is the one
// whose defaults leave every numeric field null, with only pattern set to hammer. The mode of
// break_of_structure is the one property typed as string or null.
std::vector<Expected> expected_documents() {
  return {
      {"break_of_structure",
       schema("BreakOfStructureConfig", "Break of Structure Strategy configuration",
              props({{"lookaround", kU32},
                     {"mode", R"({"description":"\"horizontal\" | \"trendline\" | \"either\"",)"
                              R"("type":["string","null"]})"},
                     {"trendlinePoints", kU32}})),
       R"({"optimization_bounds":[)" + bound("lookaround", "1.0", "10.0", "1.0") + "," +
           bound("trendlinePoints", "2.0", "10.0", "1.0") +
           R"(],"params":{"lookaround":2,"mode":"horizontal","trendlinePoints":3}})"},
      {"broadening_breakout",
       schema("BroadeningConfig", "Broadening Formation Strategy configuration",
              props({{"lookback", kU32}, {"minPoints", kU32}, {"tolerance", kF64}})),
       R"({"optimization_bounds":[)" + bound("minPoints", "2", "6", "1") + "," +
           bound("tolerance", "0.0", "0.01", "0.0001") + "," + bound("lookback", "60", "240", "20") +
           R"(],"params":{"lookback":120,"minPoints":3,"tolerance":0.0005}})"},
      {"bump_and_run_reversal",
       schema("BumpAndRunConfig", "Bump and Run Reversal Strategy configuration",
              props({{"bumpThreshold", kF64}, {"leadInBars", kU32}, {"lookback", kU32}, {"minSlope", kF64}})),
       R"({"optimization_bounds":[)" + bound("leadInBars", "10", "40", "5") + "," +
           bound("minSlope", "0.0", "0.01", "0.0005") + "," + bound("bumpThreshold", "0.01", "0.1", "0.01") + "," +
           bound("lookback", "40", "160", "20") +
           R"(],"params":{"bumpThreshold":0.03,"leadInBars":20,"lookback":80,"minSlope":0.001}})"},
      {"candlestick_reversal",
       schema("CandlestickConfig",
              R"(Candlestick Reversal Strategy configuration\n\n`pattern` selects which candlestick pattern to )"
              R"(detect (for example \"hammer\", \"shooting_star\", \"three_white_soldiers\"). Numeric fields left )"
              R"(unset fall through to each detector's own per-pattern defaults.)",
              props({{"bodyRatio", kF64},
                     {"minBodyRatio", kF64},
                     {"pattern", kText},
                     {"shadowMultiplier", kF64},
                     {"shadowTolerance", kF64},
                     {"trendBars", kU32}})),
       R"({"optimization_bounds":[)" + bound("bodyRatio", "0.0", "0.5", "0.05") + "," +
           bound("shadowMultiplier", "1.0", "4.0", "0.5") + "," + bound("trendBars", "2", "10", "1") + "," +
           bound("minBodyRatio", "0.1", "0.9", "0.1") + "," + bound("shadowTolerance", "0.0", "0.01", "0.0005") +
           R"(],"params":{"bodyRatio":null,"minBodyRatio":null,"pattern":"hammer","shadowMultiplier":null,)"
           R"("shadowTolerance":null,"trendBars":null}})"},
      {"channels_breakout",
       schema("ChannelsConfig", "Channels Breakout Strategy configuration",
              props({{"lookback", kU32}, {"minPoints", kU32}, {"minSlope", kF64}, {"parallelismTolerance", kF64}})),
       R"({"optimization_bounds":[)" + bound("minPoints", "2", "6", "1") + "," +
           bound("minSlope", "0.0", "0.005", "0.0001") + "," + bound("parallelismTolerance", "0.0", "1.0", "0.1") +
           "," + bound("lookback", "60", "240", "20") +
           R"(],"params":{"lookback":120,"minPoints":3,"minSlope":0.0005,"parallelismTolerance":0.5}})"},
      {"cup_and_handle_breakout",
       schema("CupAndHandleConfig", "Cup and Handle Strategy configuration",
              props({{"cupDepth", kF64}, {"handleRetracement", kF64}, {"minDuration", kU32}})),
       R"({"optimization_bounds":[)" + bound("cupDepth", "0.05", "0.3", "0.01") + "," +
           bound("handleRetracement", "0.1", "0.5", "0.05") + "," + bound("minDuration", "10", "50", "5") +
           R"(],"params":{"cupDepth":0.15,"handleRetracement":0.3,"minDuration":20}})"},
      {"diamond_reversal",
       schema("DiamondConfig", "Diamond Reversal Strategy configuration",
              props({{"breakoutThreshold", kF64}, {"lookback", kU32}, {"minPoints", kU32}, {"tolerance", kF64}})),
       R"({"optimization_bounds":[)" + bound("minPoints", "1", "4", "1") + "," +
           bound("tolerance", "0.0", "0.005", "0.0001") + "," + bound("breakoutThreshold", "0.0", "0.02", "0.001") +
           "," + bound("lookback", "60", "240", "20") +
           R"(],"params":{"breakoutThreshold":0.0,"lookback":150,"minPoints":2,"tolerance":0.0005}})"},
      {"double_top_bottom_reversal",
       schema("DoubleTopBottomConfig", "Double Top/Bottom Strategy configuration",
              props({{"lookaround", kU32}, {"minDistance", kU32}, {"tolerance", kF64}})),
       R"({"optimization_bounds":[)" + bound("minDistance", "5", "50", "1") + "," +
           bound("tolerance", "0.0", "0.1", "0.005") + "," + bound("lookaround", "1", "5", "1") +
           R"(],"params":{"lookaround":2,"minDistance":10,"tolerance":0.03}})"},
      {"elliott_wave_pattern",
       schema("ElliottWaveConfig", "Elliott Wave Strategy configuration",
              props({{"lookaround", kU32},
                     {"minWaveSeparation", kU32},
                     {"retracementTolerance", kF64},
                     {"wave2Retracement", kF64},
                     {"wave3MinExtension", kF64},
                     {"wave4Retracement", kF64}})),
       R"({"optimization_bounds":[)" + bound("wave2Retracement", "0.3", "1.0", "0.05") + "," +
           bound("wave4Retracement", "0.2", "0.8", "0.05") + "," + bound("wave3MinExtension", "1.0", "3.0", "0.1") +
           "," + bound("minWaveSeparation", "2.0", "20.0", "1.0") + "," + bound("lookaround", "1.0", "5.0", "1.0") +
           "," + bound("retracementTolerance", "0.05", "0.3", "0.025") +
           R"(],"params":{"lookaround":2,"minWaveSeparation":5,"retracementTolerance":0.1,"wave2Retracement":0.618,)"
           R"("wave3MinExtension":1.618,"wave4Retracement":0.382}})"},
      {"flags_pennants_continuation",
       schema("FlagsPennantsConfig", "Flags and Pennants Strategy configuration",
              props({{"additionalBuffer", kU32},
                     {"breakoutThreshold", kF64},
                     {"consolidationBars", kU32},
                     {"poleLength", kU32}})),
       R"({"optimization_bounds":[)" + bound("poleLength", "5", "50", "5") + "," +
           bound("consolidationBars", "5", "50", "5") + "," + bound("breakoutThreshold", "0.0", "0.1", "0.005") +
           "," + bound("additionalBuffer", "1", "20", "1") +
           R"(],"params":{"additionalBuffer":5,"breakoutThreshold":0.02,"consolidationBars":10,"poleLength":10}})"},
      {"head_and_shoulders_reversal",
       schema("HeadAndShouldersConfig", "Head and Shoulders Strategy configuration",
              props({{"deviation", kF64}, {"minDataLength", kU32}, {"minDistance", kU32}, {"tolerance", kF64}})),
       R"({"optimization_bounds":[)" + bound("minDistance", "3", "20", "1") + "," +
           bound("tolerance", "0.0", "0.1", "0.005") + "," + bound("deviation", "0.0", "0.1", "0.005") + "," +
           bound("minDataLength", "10", "50", "5") +
           R"(],"params":{"deviation":0.005,"minDataLength":15,"minDistance":5,"tolerance":0.02}})"},
      {"island_reversal",
       schema("IslandReversalConfig", "Island Reversal Strategy configuration",
              props({{"maxIslandBars", kU32}, {"minIslandBars", kU32}})),
       R"({"optimization_bounds":[)" + bound("minIslandBars", "1", "5", "1") + "," +
           bound("maxIslandBars", "5", "30", "5") + R"(],"params":{"maxIslandBars":15,"minIslandBars":2}})"},
      {"power_of_three",
       schema("PowerOfThreeConfig", "Power of Three (AMD) Strategy configuration",
              props({{"accumulationPeriod", kU32},
                     {"accumulationThreshold", kF64},
                     {"manipulationBars", kU32},
                     {"manipulationThreshold", kF64}})),
       R"({"optimization_bounds":[)" + bound("accumulationPeriod", "10.0", "60.0", "5.0") + "," +
           bound("accumulationThreshold", "0.005", "0.05", "0.005") + "," +
           bound("manipulationThreshold", "0.001", "0.02", "0.001") +
           R"(],"params":{"accumulationPeriod":20,"accumulationThreshold":0.015,"manipulationBars":5,)"
           R"("manipulationThreshold":0.005}})"},
      {"rectangle_breakout",
       schema("RectangleConfig", "Rectangle Breakout Strategy configuration",
              props({{"lookback", kU32},
                     {"minPoints", kU32},
                     {"minSpread", kF64},
                     {"minTrend", kF64},
                     {"slopeTolerance", kF64},
                     {"trendBars", kU32}})),
       R"({"optimization_bounds":[)" + bound("minPoints", "2", "6", "1") + "," +
           bound("slopeTolerance", "0.0", "0.005", "0.0001") + "," + bound("minSpread", "0.0", "0.05", "0.005") +
           "," + bound("lookback", "60", "240", "20") + "," + bound("trendBars", "10", "50", "5") + "," +
           bound("minTrend", "0.01", "0.1", "0.01") +
           R"(],"params":{"lookback":120,"minPoints":3,"minSpread":0.01,"minTrend":0.03,"slopeTolerance":0.0002,)"
           R"("trendBars":30}})"},
      {"rounding_reversal",
       schema("RoundingConfig", "Rounding Reversal Strategy configuration",
              props({{"curvatureTolerance", kF64}, {"lookback", kU32}})),
       R"({"optimization_bounds":[)" + bound("curvatureTolerance", "0.0", "0.05", "0.005") + "," +
           bound("lookback", "40", "200", "20") + R"(],"params":{"curvatureTolerance":0.01,"lookback":120}})"},
      {"triangle_breakout",
       schema("TriangleConfig", "Triangle Strategy configuration",
              props({{"angleTolerance", kF64},
                     {"minDataLength", kU32},
                     {"minPoints", kU32},
                     {"slopeTolerance", kF64}})),
       R"({"optimization_bounds":[)" + bound("minPoints", "3", "10", "1") + "," +
           bound("slopeTolerance", "0.0", "0.1", "0.005") + "," + bound("minDataLength", "15", "50", "5") + "," +
           bound("angleTolerance", "0.0001", "0.01", "0.0001") +
           R"(],"params":{"angleTolerance":0.001,"minDataLength":20,"minPoints":4,"slopeTolerance":0.01}})"},
      {"triple_top_bottom_reversal",
       schema("TripleTopBottomConfig", "Triple Top/Bottom Reversal Strategy configuration",
              props({{"lookaround", kU32}, {"minSeparation", kU32}, {"tolerance", kF64}})),
       R"({"optimization_bounds":[)" + bound("tolerance", "0.0", "0.1", "0.005") + "," +
           bound("minSeparation", "3", "20", "1") + "," + bound("lookaround", "1", "5", "1") +
           R"(],"params":{"lookaround":2,"minSeparation":8,"tolerance":0.03}})"},
      {"wedge_breakout",
       schema("WedgeConfig", "Wedge Strategy configuration",
              props({{"lookback", kU32}, {"minDataLength", kU32}, {"minPoints", kU32}, {"slopeTolerance", kF64}})),
       R"({"optimization_bounds":[)" + bound("minPoints", "3", "10", "1") + "," +
           bound("slopeTolerance", "0.0", "0.01", "0.0001") + "," + bound("minDataLength", "15", "50", "5") + "," +
           bound("lookback", "60", "240", "20") +
           R"(],"params":{"lookback":120,"minDataLength":20,"minPoints":4,"slopeTolerance":0.0001}})"},
  };
}

}  // namespace

TEST(PatternStrategySchemas, TextsArePinned) {
  const auto docs = expected_documents();
  // The count is checked first, so a strategy added to or dropped from the table fails here with a
  // plain size mismatch before any text is compared.
  ASSERT_EQ(docs.size(), 18u);
  expect_schemas(docs, "patterns");
}

TEST(PatternStrategySchemas, DefaultsDocumentsArePinned) {
  expect_defaults(expected_documents());
}

TEST(PatternStrategySchemas, RegistrationOrder) {
  std::vector<std::string_view> ids;
  // registered_strategies is walked in its own order and filtered by category, so ids records both
  // which pattern strategies exist and the order they were registered in.
  for (const auto* d : registered_strategies()) {
    if (d->category == "patterns") ids.push_back(d->id);
  }
  const std::vector<std::string_view> expected{
      "break_of_structure",      "broadening_breakout",        "bump_and_run_reversal",
      "candlestick_reversal",    "channels_breakout",          "cup_and_handle_breakout",
      "diamond_reversal",        "double_top_bottom_reversal", "elliott_wave_pattern",
      "flags_pennants_continuation", "head_and_shoulders_reversal", "island_reversal",
      "power_of_three",          "rectangle_breakout",         "rounding_reversal",
      "triangle_breakout",       "triple_top_bottom_reversal", "wedge_breakout"};
  // The expected order matches the order of expected_documents, so the two lists must change
  // together.
  EXPECT_EQ(ids, expected);
}

// ---------------------------------------------------------------------------
// Values Python cannot pass: NaN bars through the run operations.

namespace {

// Each row is open, high, low, close. The three optional series are emplaced empty and then
// filled, so all four end up the length of rows, and volumes is left unset. The config names only
// the pattern, so every numeric field falls to the detector's own per-pattern defaults.
SignalSeries run_candles(const std::string& pattern, const std::vector<std::array<double, 4>>& rows) {
  StrategyInput input;
  input.opens.emplace();
  input.highs.emplace();
  input.lows.emplace();
  for (const auto& r : rows) {
    input.opens->push_back(r[0]);
    input.highs->push_back(r[1]);
    input.lows->push_back(r[2]);
    input.closes.push_back(r[3]);
  }
  velmora_core::JsonObject config;
  config.emplace("pattern", pattern);
  auto out = find_descriptor("candlestick_reversal")->run(input, velmora_core::JsonValue(std::move(config)));
  // A failed run is recorded as a test failure here, and the function then returns an empty
  // series.
  EXPECT_TRUE(out.has_value());
  return out ? *out : SignalSeries{};
}

// Six falling strong candles, then the candle under test at bar 6.
std::vector<std::array<double, 4>> after_fall(std::array<double, 4> last) {
  std::vector<std::array<double, 4>> rows;
  for (int k = 0; k < 6; ++k) {
    // Bar k closes at 20 - k, so the closes run 20, 19, ..., 15. Each bar opens 0.5 higher, so
    // every body is bearish and 0.5 tall within a 0.7 range (high c + 0.6, low c - 0.1).
    const double c = 20.0 - k;
    rows.push_back({c + 0.5, c + 0.6, c - 0.1, c});
  }
  // The candle under test lands at index 6, the index every check below reads.
  rows.push_back(last);
  return rows;
}

}  // namespace

// The baseline candle has a body of 0.2 with 0.4 of shadow on each side in a range of 1.0. It
// closes at 14.2, under bar 5's close of 15, after the fall. Each later check spoils one value of
// that same setup.
TEST(PatternStrategyDoji, NanShadowDoesNotRejectButNanBodyDoes) {
  // Spinning top: open 14, close 14.2, range 13.6 .. 14.6.
  EXPECT_EQ(run_candles("spinning_top", after_fall({14.0, 14.6, 13.6, 14.2}))[6], 1);
  // A NaN open: max(open, close) and min(open, close) pass the NaN over, but
  // the body |close - open| is NaN and body / range fails.
  EXPECT_EQ(run_candles("spinning_top", after_fall({kNaN, 14.6, 13.6, 14.2}))[6], 0);
  // A NaN prior close: neither trend direction holds.
  auto rows = after_fall({14.0, 14.6, 13.6, 14.2});
  // Index 5, field 3 is the close of the last falling bar, which is 15 before this line.
  rows[5][3] = kNaN;
  EXPECT_EQ(run_candles("spinning_top", rows)[6], 0);
  // NaN range: no candidate.
  EXPECT_EQ(run_candles("long_legged_doji", after_fall({14.0, kNaN, 13.0, 14.05}))[6], 0);
}

TEST(PatternStrategyDoji, ShadowTestsPerShape) {
  // candle holds open, high, low, close, in the order run_candles reads a row.
  struct Case {
    const char* pattern;
    std::array<double, 4> candle;
    int expected;
  };
  // Worked numbers for the passing cases: the spinning top has a body of 0.2 and shadows of 0.4
  // and 0.4. The long-legged doji has a body of 0.05, an upper shadow of 0.95 and a lower shadow
  // of 1.0. The dragonfly doji has a body of 0.05, no upper shadow and a lower shadow of 1.0. The
  // failing dragonfly has an upper shadow of 0.45 against a body of 0.05.
  const Case cases[] = {
      {"spinning_top", {14.0, 14.6, 13.6, 14.2}, 1},
      {"spinning_top", {14.0, 14.3, 13.6, 14.2}, 0},   // upper shadow 0.1 < body 0.2
      {"long_legged_doji", {14.0, 15.0, 13.0, 14.05}, 1},
      {"long_legged_doji", {14.0, 14.08, 13.0, 14.05}, 0},  // upper shadow below twice the body
      {"dragonfly_doji", {14.0, 14.05, 13.0, 14.05}, 1},
      {"dragonfly_doji", {14.0, 14.5, 13.0, 14.05}, 0},  // upper shadow above the body
      {"gravestone_doji", {14.0, 15.0, 14.0, 14.05}, 0},  // bearish only, after a fall
  };
  for (const Case& c : cases) {
    // Each candle follows the same six-bar fall, and the signal at bar 6 must match. The pattern
    // name tags any failure.
    EXPECT_EQ(run_candles(c.pattern, after_fall(c.candle))[6], c.expected) << c.pattern;
  }
}
