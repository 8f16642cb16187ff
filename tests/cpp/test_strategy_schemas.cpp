// The schema texts and defaults documents of the technical strategies, pinned
// byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "core/json.hpp"
#include "strategies/framework/registry.hpp"
#include "strategy_schema_support.hpp"

using namespace strategies_core;
using namespace schema_support;

namespace {

// Property text for an optional list of doubles, nullable as a whole; the pair-trading strategies
// expect it for secondCloses.
const std::string kList = R"({"type":["array","null"],"items":{"type":"number","format":"double"}})";

// Builds one expected schema: kHead, then title, description and object type, then properties only
// when some are given, and always additionalProperties false. An empty properties string drops the
// key outright. For example, schema("T", "d", "") ends with
// "type":"object","additionalProperties":false}, which is the form buy_and_hold's schema must
// match.
std::string schema(const std::string& title, const std::string& doc, const std::string& properties) {
  return kHead + R"("title":")" + title + R"(","description":")" + doc + R"(","type":"object",)" +
         (properties.empty() ? "" : R"("properties":{)" + properties + "},") + R"("additionalProperties":false})";
}

// One entry per technical strategy, holding its id, schema text and defaults document. Schema
// properties and params follow key byte order (dPeriod before kPeriod; close, long, medium,
// short). optimization_bounds keep each strategy's own order instead, so momentum lists overbought
// before oversold while rsi lists them the other way round.
std::vector<Expected> expected_documents() {
  // rsi2 reuses these rows. rsi's entry instead spells both documents out in full, pinning the
  // complete text without going through the helpers.
  const std::string rsi_bounds = bound("period", "5.0", "30.0", "1.0") + "," + bound("oversold", "10.0", "40.0", "5.0") +
                                 "," + bound("overbought", "60.0", "90.0", "5.0");
  // Bound numbers always print with a decimal point (5.0, 0.1), integer params print bare (14),
  // and float params keep their point (70.0). Steps need not be whole: ichimoku's long steps by
  // 2.0 and cointegration's entryThreshold by 0.1. Williams R levels are negative, with oversold
  // -80 below overbought -20. buy_and_hold expects an empty bounds array and an empty params
  // object, and correlation_pair_trading's spreadMethod defaults to the text "ratio".
  return {
      {"buy_and_hold", schema("BuyAndHoldConfig", "Buy and Hold Strategy configuration", ""),
       R"({"optimization_bounds":[],"params":{}})"},
      {"rsi",
       R"({"$schema":"http://json-schema.org/draft-07/schema#","title":"RSIConfig","description":"RSI Strategy configuration","type":"object","properties":{"overbought":{"type":["number","null"],"format":"double"},"oversold":{"type":["number","null"],"format":"double"},"period":{"type":["integer","null"],"format":"uint32","minimum":0.0}},"additionalProperties":false})",
       R"({"optimization_bounds":[{"max":30.0,"min":5.0,"param_name":"period","step":1.0},{"max":40.0,"min":10.0,"param_name":"oversold","step":5.0},{"max":90.0,"min":60.0,"param_name":"overbought","step":5.0}],"params":{"overbought":70.0,"oversold":30.0,"period":14}})"},
      {"rsi2",
       schema("Rsi2Config", "RSI2 Strategy configuration",
              prop("overbought", kF64) + "," + prop("oversold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + rsi_bounds + R"(],"params":{"overbought":70.0,"oversold":30.0,"period":14}})"},
      {"stochastic",
       schema("StochasticConfig", "Stochastic Oscillator configuration",
              prop("dPeriod", kU32) + "," + prop("kPeriod", kU32) + "," + prop("overbought", kF64) + "," +
                  prop("oversold", kF64)),
       R"({"optimization_bounds":[)" + bound("kPeriod", "5.0", "20.0", "1.0") + "," +
           bound("dPeriod", "2.0", "10.0", "1.0") + "," + bound("oversold", "10.0", "30.0", "1.0") + "," +
           bound("overbought", "70.0", "90.0", "1.0") +
           R"(],"params":{"dPeriod":3,"kPeriod":14,"overbought":80.0,"oversold":20.0}})"},
      {"williams_r",
       schema("WilliamsRConfig", "Williams R Strategy configuration",
              prop("overbought", kF64) + "," + prop("oversold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + bound("period", "5.0", "20.0", "1.0") + "," +
           bound("oversold", "-90.0", "-70.0", "1.0") + "," + bound("overbought", "-30.0", "-10.0", "1.0") +
           R"(],"params":{"overbought":-20.0,"oversold":-80.0,"period":14}})"},
      {"cci",
       schema("CciConfig", "CCI Strategy configuration",
              prop("overbought", kF64) + "," + prop("oversold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + bound("period", "10.0", "30.0", "1.0") + "," +
           bound("oversold", "-150.0", "-80.0", "10.0") + "," + bound("overbought", "80.0", "150.0", "10.0") +
           R"(],"params":{"overbought":100.0,"oversold":-100.0,"period":20}})"},
      {"momentum",
       schema("MomentumConfig", "Momentum Strategy configuration",
              prop("overbought", kF64) + "," + prop("oversold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + bound("period", "5.0", "30.0", "1.0") + "," +
           bound("overbought", "60.0", "90.0", "5.0") + "," + bound("oversold", "10.0", "40.0", "5.0") +
           R"(],"params":{"overbought":70.0,"oversold":30.0,"period":14}})"},
      {"roc",
       schema("RocConfig", "ROC Strategy configuration",
              prop("overbought", kF64) + "," + prop("oversold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + bound("period", "5.0", "50.0", "1.0") + "," +
           bound("oversold", "-50.0", "-5.0", "5.0") + "," + bound("overbought", "5.0", "50.0", "5.0") +
           R"(],"params":{"overbought":10.0,"oversold":-10.0,"period":14}})"},
      {"ultimate_oscillator",
       schema("UltimateOscillatorConfig", "Ultimate Oscillator Strategy configuration",
              prop("overbought", kF64) + "," + prop("oversold", kF64) + "," + prop("period1", kU32) + "," +
                  prop("period2", kU32) + "," + prop("period3", kU32)),
       R"({"optimization_bounds":[)" + bound("period1", "5.0", "10.0", "1.0") + "," +
           bound("period2", "10.0", "20.0", "1.0") + "," + bound("period3", "20.0", "40.0", "1.0") + "," +
           bound("oversold", "10.0", "40.0", "5.0") + "," + bound("overbought", "60.0", "90.0", "5.0") +
           R"(],"params":{"overbought":70.0,"oversold":30.0,"period1":7,"period2":14,"period3":28}})"},
      {"awesome_oscillator",
       schema("AwesomeOscillatorConfig", "Awesome Oscillator Strategy configuration",
              prop("fastPeriod", kU32) + "," + prop("slowPeriod", kU32)),
       R"({"optimization_bounds":[)" + bound("fastPeriod", "3.0", "10.0", "1.0") + "," +
           bound("slowPeriod", "20.0", "50.0", "1.0") + R"(],"params":{"fastPeriod":5,"slowPeriod":34}})"},
      {"kst",
       schema("KSTConfig", "KST Strategy configuration",
              prop("roc1Period", kU32) + "," + prop("roc2Period", kU32) + "," + prop("roc3Period", kU32) + "," +
                  prop("roc4Period", kU32) + "," + prop("signalPeriod", kU32)),
       R"({"optimization_bounds":[)" + bound("roc1Period", "5.0", "15.0", "1.0") + "," +
           bound("roc2Period", "10.0", "20.0", "1.0") + "," + bound("roc3Period", "15.0", "25.0", "1.0") + "," +
           bound("roc4Period", "20.0", "40.0", "1.0") + "," + bound("signalPeriod", "5.0", "15.0", "1.0") +
           R"(],"params":{"roc1Period":10,"roc2Period":15,"roc3Period":20,"roc4Period":30,"signalPeriod":9}})"},
      {"ichimoku",
       schema("IchimokuCloudConfig", "Ichimoku Cloud Strategy configuration",
              prop("close", kU32) + "," + prop("long", kU32) + "," + prop("medium", kU32) + "," + prop("short", kU32)),
       R"({"optimization_bounds":[)" + bound("short", "5.0", "15.0", "1.0") + "," +
           bound("medium", "20.0", "35.0", "1.0") + "," + bound("long", "40.0", "70.0", "2.0") + "," +
           bound("close", "20.0", "35.0", "1.0") + R"(],"params":{"close":26,"long":52,"medium":26,"short":9}})"},
      {"cointegration_pair_trading",
       schema("CointegrationConfig", "Cointegration Strategy configuration",
              prop("betaPeriod", kU32) + "," + prop("entryThreshold", kF64) + "," + prop("period", kU32) + "," +
                  prop("secondCloses", kList)),
       R"({"optimization_bounds":[)" + bound("period", "10.0", "50.0", "1.0") + "," +
           bound("betaPeriod", "20.0", "100.0", "5.0") + "," + bound("entryThreshold", "1.0", "3.0", "0.1") +
           R"(],"params":{"betaPeriod":60,"entryThreshold":2.0,"period":20,"secondCloses":[]}})"},
      {"correlation_pair_trading",
       schema("CorrelationPairConfig", "Correlation Pair Strategy configuration",
              prop("entryThreshold", kF64) + "," + prop("exitThreshold", kF64) + "," + prop("period", kU32) + "," +
                  prop("secondCloses", kList) + "," + prop("spreadMethod", kText)),
       R"({"optimization_bounds":[)" + bound("period", "10.0", "50.0", "1.0") + "," +
           bound("entryThreshold", "0.1", "0.9", "0.05") + "," + bound("exitThreshold", "0.1", "0.9", "0.05") +
           R"(],"params":{"entryThreshold":0.7,"exitThreshold":0.3,"period":20,"secondCloses":[],"spreadMethod":"ratio"}})"},
      {"correlation_mean_reversion",
       schema("CorrelationReversionConfig", "Correlation Reversion Strategy configuration",
              prop("holdingPeriod", kU32) + "," + prop("period", kU32) + "," + prop("reversionThreshold", kF64) +
                  "," + prop("secondCloses", kList)),
       R"({"optimization_bounds":[)" + bound("period", "10.0", "50.0", "1.0") + "," +
           bound("reversionThreshold", "0.1", "0.5", "0.05") + "," + bound("holdingPeriod", "1.0", "20.0", "1.0") +
           R"(],"params":{"holdingPeriod":5,"period":20,"reversionThreshold":0.2,"secondCloses":[]}})"},
      {"percent_rank_ranking",
       schema("PercentRankConfig", "Percent Rank Strategy configuration",
              prop("entryPercentile", kF64) + "," + prop("exitPercentile", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + bound("period", "10.0", "50.0", "1.0") + "," +
           bound("entryPercentile", "50.0", "95.0", "5.0") + "," + bound("exitPercentile", "5.0", "50.0", "5.0") +
           R"(],"params":{"entryPercentile":80.0,"exitPercentile":50.0,"period":20}})"},
  };
}

}  // namespace

// expect_schemas compares each listed strategy's schema text with its expected string.
TEST(StrategySchemas, TextsArePinned) {
  expect_schemas(expected_documents());
}

// expect_defaults compares each listed strategy's defaults document in the same way.
TEST(StrategySchemas, DefaultsDocumentsArePinned) {
  expect_defaults(expected_documents());
}
