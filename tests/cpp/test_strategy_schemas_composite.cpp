// The schema texts and defaults documents of the composite strategies, pinned
// byte for byte, and their metadata records.
#include <gtest/gtest.h>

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

// Properties are given in key byte order, as the schema writes them.
std::string schema(const std::string& title, const std::string& doc,
                   const std::vector<std::pair<std::string, std::string>>& properties) {
  // Properties are joined in the order given, a quote opening each key and a comma before all but
  // the first: {{"a", T}, {"b", U}} gives "a":T,"b":U.
  std::string props;
  for (const auto& [key, type] : properties) props += (props.empty() ? "\"" : ",\"") + key + "\":" + type;
  // Unlike the technical strategies' helper, this one writes the draft-07 header itself and always
  // emits a properties object.
  return R"({"$schema":"http://json-schema.org/draft-07/schema#","title":")" + title + R"(","description":")" + doc +
         R"(","type":"object","properties":{)" + props + R"(},"additionalProperties":false})";
}

// Joins already-built bound rows into a JSON array; no rows gives [].
std::string bounds(const std::vector<std::string>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? "," : "") + rows[i];
  return out + "]";
}

// The defaults document places optimization_bounds before params, which is the byte order of the
// two keys.
std::string defaults(const std::vector<std::string>& rows, const std::string& params) {
  return R"({"optimization_bounds":)" + bounds(rows) + R"(,"params":)" + params + "}";
}

std::vector<Expected> expected_documents() {
  // Both MACD/RSI strategies are expected to carry this very schema text and these params.
  const std::string rsi_macd_schema =
      schema("RsiMacdConfig", "RSI MACD Strategy configuration",
             {{"macdFastPeriod", kU32}, {"macdSignalPeriod", kU32}, {"macdSlowPeriod", kU32},
              {"rsiOverbought", kF64}, {"rsiOversold", kF64}, {"rsiPeriod", kU32}});
  const std::string rsi_macd_params =
      R"({"macdFastPeriod":12,"macdSignalPeriod":9,"macdSlowPeriod":26,"rsiOverbought":70.0,"rsiOversold":30.0,"rsiPeriod":14})";
  // The MACD rows run fast, slow, signal, and the RSI rows run period, oversold, overbought. The
  // two strategies built from them differ only in which group comes first.
  const std::string macd_rows[] = {bound("macdFastPeriod", "5.0", "20.0", "1.0"),
                                   bound("macdSlowPeriod", "20.0", "50.0", "1.0"),
                                   bound("macdSignalPeriod", "5.0", "20.0", "1.0")};
  const std::string rsi_rows[] = {bound("rsiPeriod", "5.0", "30.0", "1.0"),
                                  bound("rsiOversold", "10.0", "40.0", "5.0"),
                                  bound("rsiOverbought", "60.0", "90.0", "5.0")};
  // Bounds need not cover every param: flag_pennant_macd_continuation has seven fields but only
  // four rows. obv_rsi_volume_confirmation's record is titled RSIConfig, and roc_obv_rsi_momentum
  // lists the rsiOverbought row before rsiOversold's.
  return {
      {"adx_rsi_trend_momentum",
       schema("AdxRsiConfig", "ADX RSI Strategy configuration",
              {{"adxPeriod", kU32}, {"overbought", kF64}, {"oversold", kF64}, {"rsiPeriod", kU32},
               {"trendThreshold", kF64}}),
       defaults({bound("adxPeriod", "5.0", "30.0", "1.0"), bound("trendThreshold", "20.0", "40.0", "1.0"),
                 bound("rsiPeriod", "5.0", "30.0", "1.0"), bound("oversold", "10.0", "40.0", "5.0"),
                 bound("overbought", "60.0", "90.0", "5.0")},
                R"({"adxPeriod":14,"overbought":70.0,"oversold":30.0,"rsiPeriod":14,"trendThreshold":25.0})")},
      {"bb_rsi_breakout",
       schema("BbRsiConfig", "BB RSI Strategy configuration",
              {{"bbPeriod", kU32}, {"bbStdDev", kF64}, {"rsiOverbought", kF64}, {"rsiOversold", kF64},
               {"rsiPeriod", kU32}}),
       defaults({bound("bbPeriod", "5.0", "50.0", "1.0"), bound("bbStdDev", "1.0", "3.0", "0.1"), rsi_rows[0],
                 rsi_rows[1], rsi_rows[2]},
                R"({"bbPeriod":20,"bbStdDev":2.0,"rsiOverbought":70.0,"rsiOversold":30.0,"rsiPeriod":14})")},
      {"double_top_stochastic_reversal",
       schema("DoubleTopStochasticConfig", "Double Top Stochastic Strategy configuration",
              {{"dPeriod", kU32}, {"kPeriod", kU32}, {"minDistance", kU32}, {"overbought", kF64},
               {"oversold", kF64}, {"tolerance", kF64}}),
       defaults({bound("minDistance", "5.0", "20.0", "1.0"), bound("tolerance", "0.01", "0.1", "0.01"),
                 bound("kPeriod", "5.0", "30.0", "1.0"), bound("dPeriod", "2.0", "10.0", "1.0"),
                 bound("oversold", "10.0", "30.0", "5.0"), bound("overbought", "70.0", "90.0", "5.0")},
                R"({"dPeriod":3,"kPeriod":14,"minDistance":10,"overbought":80.0,"oversold":20.0,"tolerance":0.03})")},
      {"flag_pennant_macd_continuation",
       schema("FlagsPennantsMacdConfig", "Flag/Pennant + MACD Strategy configuration",
              {{"additionalBuffer", kU32}, {"breakoutThreshold", kF64}, {"consolidationBars", kU32},
               {"macdFastPeriod", kU32}, {"macdSignalPeriod", kU32}, {"macdSlowPeriod", kU32},
               {"poleLength", kU32}}),
       defaults({bound("poleLength", "5.0", "20.0", "1.0"), macd_rows[0], macd_rows[1], macd_rows[2]},
                R"({"additionalBuffer":5,"breakoutThreshold":0.02,"consolidationBars":10,"macdFastPeriod":12,"macdSignalPeriod":9,"macdSlowPeriod":26,"poleLength":10})")},
      {"ma_rsi_trend_following",
       schema("MaRsiConfig", "MA RSI Strategy configuration",
              {{"maPeriod", kU32}, {"overbought", kF64}, {"oversold", kF64}, {"rsiPeriod", kU32}}),
       defaults({bound("maPeriod", "5.0", "50.0", "1.0"), bound("rsiPeriod", "5.0", "30.0", "1.0"),
                 bound("oversold", "10.0", "40.0", "5.0"), bound("overbought", "60.0", "90.0", "5.0")},
                R"({"maPeriod":20,"overbought":70.0,"oversold":30.0,"rsiPeriod":14})")},
      {"macd_rsi_momentum", rsi_macd_schema,
       defaults({macd_rows[0], macd_rows[1], macd_rows[2], rsi_rows[0], rsi_rows[1], rsi_rows[2]}, rsi_macd_params)},
      {"macd_stochastic_confirmation",
       schema("MacdStochasticConfig", "MACD Stochastic Strategy configuration",
              {{"dPeriod", kU32}, {"fastPeriod", kU32}, {"kPeriod", kU32}, {"overbought", kF64},
               {"oversold", kF64}, {"signalPeriod", kU32}, {"slowPeriod", kU32}}),
       defaults({bound("fastPeriod", "5.0", "20.0", "1.0"), bound("slowPeriod", "20.0", "50.0", "1.0"),
                 bound("signalPeriod", "5.0", "20.0", "1.0"), bound("kPeriod", "5.0", "20.0", "1.0"),
                 bound("dPeriod", "2.0", "10.0", "1.0"), bound("oversold", "10.0", "30.0", "1.0"),
                 bound("overbought", "70.0", "90.0", "1.0")},
                R"({"dPeriod":3,"fastPeriod":12,"kPeriod":14,"overbought":80.0,"oversold":20.0,"signalPeriod":9,"slowPeriod":26})")},
      {"mfi_obv_volume_flow",
       schema("MfiObvConfig", "MFI OBV Strategy configuration",
              {{"mfiPeriod", kU32}, {"overbought", kF64}, {"oversold", kF64}}),
       defaults({bound("mfiPeriod", "5.0", "30.0", "1.0"), bound("oversold", "10.0", "30.0", "5.0"),
                 bound("overbought", "70.0", "90.0", "5.0")},
                R"({"mfiPeriod":14,"overbought":80.0,"oversold":20.0})")},
      {"obv_rsi_volume_confirmation",
       schema("RSIConfig", "RSI Strategy configuration",
              {{"overbought", kF64}, {"oversold", kF64}, {"period", kU32}}),
       defaults({bound("period", "5.0", "30.0", "1.0"), bound("oversold", "10.0", "40.0", "5.0"),
                 bound("overbought", "60.0", "90.0", "5.0")},
                R"({"overbought":70.0,"oversold":30.0,"period":14})")},
      {"roc_obv_rsi_momentum",
       schema("RocObvRsiConfig", "ROC OBV RSI Strategy configuration",
              {{"obvRocPeriod", kU32}, {"rsiOverbought", kF64}, {"rsiOversold", kF64}, {"rsiPeriod", kU32}}),
       defaults({bound("obvRocPeriod", "1.0", "10.0", "1.0"), bound("rsiPeriod", "5.0", "30.0", "1.0"),
                 bound("rsiOverbought", "60.0", "90.0", "5.0"), bound("rsiOversold", "10.0", "40.0", "5.0")},
                R"({"obvRocPeriod":3,"rsiOverbought":70.0,"rsiOversold":30.0,"rsiPeriod":14})")},
      {"rsi_macd_confirmation", rsi_macd_schema,
       defaults({rsi_rows[0], rsi_rows[1], rsi_rows[2], macd_rows[0], macd_rows[1], macd_rows[2]}, rsi_macd_params)},
      {"triangle_rsi_breakout",
       schema("TriangleRsiConfig", "Triangle RSI Strategy configuration",
              {{"minPoints", kU32}, {"overbought", kF64}, {"oversold", kF64}, {"rsiPeriod", kU32},
               {"slopeTolerance", kF64}}),
       defaults({bound("minPoints", "3.0", "8.0", "1.0"), bound("slopeTolerance", "0.005", "0.05", "0.005"),
                 bound("rsiPeriod", "7.0", "21.0", "1.0"), bound("oversold", "20.0", "40.0", "1.0"),
                 bound("overbought", "60.0", "80.0", "1.0")},
                R"({"minPoints":4,"overbought":70.0,"oversold":30.0,"rsiPeriod":14,"slopeTolerance":0.01})")},
      {"volume_profile_rsi",
       schema("VolumeProfileRsiConfig", "Volume Profile RSI Strategy configuration",
              {{"rsiOverbought", kF64}, {"rsiOversold", kF64}, {"rsiPeriod", kU32}, {"volumeProfileBins", kU32}}),
       defaults({rsi_rows[0], rsi_rows[1], rsi_rows[2], bound("volumeProfileBins", "20.0", "100.0", "5.0")},
                R"({"rsiOverbought":70.0,"rsiOversold":30.0,"rsiPeriod":14,"volumeProfileBins":50})")},
      {"vwap_ema_rsi_trend",
       schema("VwapEmaRsiConfig", "VWAP EMA RSI Strategy configuration",
              {{"emaFastPeriod", kU32}, {"emaSlowPeriod", kU32}, {"rsiOverbought", kF64}, {"rsiOversold", kF64},
               {"rsiPeriod", kU32}}),
       defaults({bound("emaFastPeriod", "3.0", "20.0", "1.0"), bound("emaSlowPeriod", "10.0", "50.0", "1.0"),
                 bound("rsiPeriod", "7.0", "21.0", "1.0"), bound("rsiOversold", "20.0", "40.0", "1.0"),
                 bound("rsiOverbought", "60.0", "80.0", "1.0")},
                R"({"emaFastPeriod":5,"emaSlowPeriod":20,"rsiOverbought":70.0,"rsiOversold":30.0,"rsiPeriod":14})")},
      {"vwap_macd_momentum",
       schema("VwapMacdConfig", "VWAP MACD Strategy configuration",
              {{"macdFastPeriod", kU32}, {"macdSignalPeriod", kU32}, {"macdSlowPeriod", kU32}}),
       defaults({macd_rows[0], macd_rows[1], macd_rows[2]},
                R"({"macdFastPeriod":12,"macdSignalPeriod":9,"macdSlowPeriod":26})")},
  };
}

}  // namespace

// Each composite strategy's schema text must equal its entry above byte for byte.
TEST(CompositeStrategySchemas, TextsArePinned) {
  expect_schemas(expected_documents());
}

// Each composite strategy's defaults document must equal its entry above byte for byte.
TEST(CompositeStrategySchemas, DefaultsDocumentsArePinned) {
  expect_defaults(expected_documents());
}

// Two pairs of descriptors must report equal schema texts: the two MACD/RSI strategies, and
// obv_rsi_volume_confirmation against rsi, whose record both title RSIConfig.
TEST(CompositeStrategySchemas, RsiMacdRecordIsShared) {
  // The two MACD/RSI strategies describe one record with separate caches.
  const auto* a = find_descriptor("macd_rsi_momentum");
  const auto* b = find_descriptor("rsi_macd_confirmation");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->params_schema(), b->params_schema());
  // The strategy-side RSIConfig is the one of the RSI momentum strategy.
  const auto* rsi = find_descriptor("rsi");
  ASSERT_NE(rsi, nullptr);
  EXPECT_EQ(find_descriptor("obv_rsi_volume_confirmation")->params_schema(), rsi->params_schema());
}

// Two composite ids are checked against the definition registry. Each entry must equal its
// descriptor's derived definition and carry the composite category and the 15m, 1h, 4h timeframes.
TEST(CompositeStrategySchemas, RegistryRepeatsTheDescriptors) {
  const auto registry = get_strategy_registry();
  const char* ids[] = {"flag_pennant_macd_continuation", "macd_rsi_momentum"};
  for (const char* id : ids) {
    const auto* d = find_descriptor(id);
    ASSERT_NE(d, nullptr) << id;
    const auto* entry = registry.find(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(*entry, definition_of(*d)) << id;
    EXPECT_EQ(entry->id, id);
    EXPECT_EQ(entry->category, "composite");
    EXPECT_EQ(entry->default_timeframes, (std::vector<std::string>{"15m", "1h", "4h"}));
  }
  // Names and descriptions are pinned per strategy, exactly as the registry reports them.
  const auto* entry = registry.find("macd_rsi_momentum");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name, "MACD + RSI Momentum");
  EXPECT_EQ(entry->description, "MACD + RSI momentum confirmation");
  entry = registry.find("flag_pennant_macd_continuation");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name, "Flag/Pennant + MACD Continuation");
  EXPECT_EQ(entry->description, "Flag/Pennant + MACD continuation");
}

// Runs with values Python cannot hand over (its input arrives through JSON,
// which has no NaN or infinity).

TEST(CompositeStrategyRuns, NonFiniteClosesAreRefusedByTheirIndicators) {
  // One run per case: value is written into bar 30 of the closes, config is JSON text or nullptr
  // for the defaults, and message is the exact error expected.
  struct Case {
    const char* id;
    double value;
    const char* config;
    const char* message;
  };
  // The text every finiteness refusal is expected to carry.
  const char* non_finite = "Input contains a non-finite value (NaN or Infinity)";
  const Case cases[] = {
      {"bb_rsi_breakout", kNaN, nullptr, non_finite},
      {"flag_pennant_macd_continuation", kInf, nullptr, non_finite},
      {"ma_rsi_trend_following", kNaN, nullptr, non_finite},
      // The zero period is reported before any close is looked at.
      {"ma_rsi_trend_following", kNaN, R"({"maPeriod":0})", "Period must be greater than 0, got 0"},
      {"macd_rsi_momentum", -kInf, nullptr, non_finite},
      {"rsi_macd_confirmation", kNaN, nullptr, non_finite},
      {"macd_stochastic_confirmation", kNaN, nullptr, non_finite},
      {"vwap_ema_rsi_trend", kNaN, nullptr, non_finite},
      {"vwap_ema_rsi_trend", kNaN, R"({"emaFastPeriod":0})", "Period must be greater than 0, got 0"},
      {"vwap_macd_momentum", kNaN, nullptr, non_finite},
  };
  // Each case starts from the same sixty zigzag closes, with only bar 30 replaced.
  for (const auto& c : cases) {
    StrategyInput input;
    input.closes = series_values(zigzag(60));
    input.closes[30] = c.value;
    // A nullptr config becomes nullopt, so the run receives no config at all.
    auto config = c.config ? std::optional(config_of(c.config)) : std::nullopt;
    const auto r = run(c.id, input, std::move(config));
    ASSERT_FALSE(r.has_value()) << c.id;
    // The refusal comes from an indicator, so its kind is Indicator and its message carries no
    // label prefix.
    EXPECT_EQ(r.error().kind, StrategyError::Kind::Indicator) << c.id;
    EXPECT_EQ(r.error().message(), c.message) << c.id;
  }
}

// Forty closes with a NaN and a single volume: the non-finite error is reported, so the averages
// over the closes run before closes and volumes are compared in length.
TEST(CompositeStrategyRuns, AveragesFailBeforeTheLengthComparison) {
  StrategyInput input;
  input.closes = series_values(zigzag(40));
  input.closes[5] = kNaN;
  input.volumes = SeriesValues{1.0};
  const auto r = run("vwap_ema_rsi_trend", input);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "Input contains a non-finite value (NaN or Infinity)");
}

TEST(CompositeStrategyRuns, NanWhereNothingRefusesItGivesQuietBars) {
  // Closes with a NaN for the strategies without a finiteness test, and NaN
  // highs, lows or volumes for all: every run answers one value per bar, and
  // the bars whose values are NaN do not signal.
  const char* ids[] = {"adx_rsi_trend_momentum", "double_top_stochastic_reversal", "mfi_obv_volume_flow",
                       "obv_rsi_volume_confirmation", "roc_obv_rsi_momentum", "triangle_rsi_breakout",
                       "volume_profile_rsi"};
  for (const char* id : ids) {
    StrategyInput input;
    input.closes = series_values(zigzag(200));
    // Bar 100 of 200 is NaN; the run must still answer 200 values and leave bar 100 at 0.
    input.closes[100] = kNaN;
    const auto r = run(id, input);
    ASSERT_TRUE(r.has_value()) << id;
    EXPECT_EQ(r->size(), 200u) << id;
    EXPECT_EQ((*r)[100], 0) << id;
  }
  // Here highs and volumes are entirely NaN and lows a zigzag; only the length of the answer is
  // checked.
  const char* all_ids[] = {"vwap_macd_momentum", "vwap_ema_rsi_trend", "volume_profile_rsi", "mfi_obv_volume_flow",
                           "macd_stochastic_confirmation", "adx_rsi_trend_momentum"};
  for (const char* id : all_ids) {
    StrategyInput input;
    input.closes = series_values(zigzag(120));
    input.highs = SeriesValues(120, kNaN);
    input.lows = series_values(zigzag(120));
    input.volumes = SeriesValues(120, kNaN);
    const auto r = run(id, input);
    // The streamed text is built only when the assertion fails, so error() is read only on a
    // failed run.
    ASSERT_TRUE(r.has_value()) << id << ": " << r.error().message();
    EXPECT_EQ(r->size(), 120u) << id;
  }
}

TEST(CompositeStrategyRuns, VolumeProfileWithNanVolumes) {
  // NaN bin volumes sort as equal to everything; the run stays in bounds and
  // a NaN median or bin volume never signals.
  StrategyInput input;
  input.closes = series_values(zigzag(80));
  // Every volume is 1000 except bar 10, which becomes NaN.
  input.volumes = SeriesValues(80, 1000.0);
  (*input.volumes)[10] = kNaN;
  // A two-bar RSI and five bins replace the defaults; the answer must hold one value per close.
  const auto r = run("volume_profile_rsi", input, config_of(R"({"rsiPeriod":2,"volumeProfileBins":5})"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->size(), 80u);
}
