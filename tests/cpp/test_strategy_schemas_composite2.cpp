// The schema texts and defaults documents of the VWAP + RSI and VWAP +
// stochastic strategies, pinned byte for byte, and their runs over values
// Python cannot hand over (NaN and infinity).
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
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
  // Each property becomes "key":type, with a comma before every entry but the first, so
  // {{"a",T},{"b",U}} gives "a":T,"b":U and the caller's order is written as given.
  std::string props;
  for (const auto& [key, type] : properties) props += (props.empty() ? "\"" : ",\"") + key + "\":" + type;
  // The title, description and joined properties are spliced between kHead and a closing that
  // forbids extra keys, so one wrong byte in any part breaks the pinned comparison.
  return kHead + R"("title":")" + title + R"(","description":")" + doc + R"(","type":"object","properties":{)" +
         props + R"(},"additionalProperties":false})";
}

// Each entry pairs a strategy id with its schema text and its defaults document. The params keys
// follow byte order, while optimization_bounds keep the strategy's own order with vwapPeriod
// first, so neither list can be re-sorted without breaking the match.
std::vector<Expected> expected_documents() {
  return {
      {"vwap_rsi_breakout",
       schema("VwapRsiConfig", "VWAP RSI Strategy configuration",
              {{"overbought", kF64}, {"oversold", kF64}, {"rsiPeriod", kU32}, {"vwapPeriod", kU32}}),
       R"({"optimization_bounds":[)"
       R"({"max":50.0,"min":5.0,"param_name":"vwapPeriod","step":1.0},)"
       R"({"max":21.0,"min":7.0,"param_name":"rsiPeriod","step":1.0},)"
       R"({"max":40.0,"min":20.0,"param_name":"oversold","step":1.0},)"
       R"({"max":80.0,"min":60.0,"param_name":"overbought","step":1.0}],)"
       R"("params":{"overbought":70.0,"oversold":30.0,"rsiPeriod":14,"vwapPeriod":14}})"},
      {"vwap_stochastic_confirmation",
       schema("VwapStochasticConfig", "VWAP Stochastic Strategy configuration",
              {{"dPeriod", kU32}, {"kPeriod", kU32}, {"overbought", kF64}, {"oversold", kF64}, {"vwapPeriod", kU32}}),
       R"({"optimization_bounds":[)"
       R"({"max":50.0,"min":5.0,"param_name":"vwapPeriod","step":1.0},)"
       R"({"max":20.0,"min":5.0,"param_name":"kPeriod","step":1.0},)"
       R"({"max":10.0,"min":2.0,"param_name":"dPeriod","step":1.0},)"
       R"({"max":30.0,"min":10.0,"param_name":"oversold","step":1.0},)"
       R"({"max":90.0,"min":70.0,"param_name":"overbought","step":1.0}],)"
       R"("params":{"dPeriod":3,"kPeriod":14,"overbought":80.0,"oversold":20.0,"vwapPeriod":14}})"},
  };
}

}  // namespace

TEST(Composite2StrategySchemas, TextsArePinned) {
  expect_schemas(expected_documents(), "composite");
}

TEST(Composite2StrategySchemas, DefaultsDocumentsArePinned) {
  expect_defaults(expected_documents());
}

namespace {

// Every level wide open, so any crossing with a defined oscillator signals.
const char* open_levels(std::string_view id) {
  // The RSI strategy gets oversold 100 and overbought 0, while the stochastic one gets 101 and -1,
  // one step past each end of the 0 to 100 scale.
  return id == "vwap_rsi_breakout" ? R"({"oversold":100.0,"overbought":0.0})"
                                   : R"({"oversold":101.0,"overbought":-1.0})";
}

const char* const kIds[] = {"vwap_rsi_breakout", "vwap_stochastic_confirmation"};

}  // namespace

TEST(Composite2StrategyRuns, NonFiniteClosesAreNotRefused) {
  // Neither indicator refuses a NaN or infinite close: the bars whose values
  // it spoils stay quiet, and the run answers one value per bar.
  for (const char* id : kIds) {
    // Each bad value gets its own fresh run, so the NaN and the two infinities are checked apart.
    for (const double bad : {kNaN, kInf, -kInf}) {
      StrategyInput input;
      input.closes = series_values(zigzag(120));
      // Bar 60 lies far past the 14 and 17 bars the two strategies need at least (see the
      // insufficient-data cases below), so warm-up never covers the spoiled bar.
      input.closes[60] = bad;
      const auto r = run(id, input, config_of(open_levels(id)));
      ASSERT_TRUE(r.has_value()) << id << ": " << r.error().message();
      ASSERT_EQ(r->size(), 120u) << id;
      // Both the bad bar and the bar after it, whose look back to bar 60 meets the spoiled value,
      // must read 0.
      EXPECT_EQ((*r)[60], 0) << id;
      EXPECT_EQ((*r)[61], 0) << id;
    }
  }
}

TEST(Composite2StrategyRuns, NanHighsLowsAndVolumesGiveQuietBars) {
  for (const char* id : kIds) {
    StrategyInput input;
    input.closes = series_values(zigzag(100));
    // Highs and volumes are all NaN while closes and lows stay finite, so only the NaN fields can
    // silence the run.
    input.highs = SeriesValues(100, kNaN);
    input.lows = series_values(zigzag(100));
    input.volumes = SeriesValues(100, kNaN);
    // NaN volumes leave the VWAP NaN everywhere: no bar crosses it.
    const auto r = run(id, input, config_of(open_levels(id)));
    ASSERT_TRUE(r.has_value()) << id << ": " << r.error().message();
    // The whole series must equal 100 zeros, not just have the right length.
    EXPECT_EQ(*r, SignalSeries(100, 0)) << id;
  }
}

TEST(Composite2StrategyRuns, ErrorKindsAndOrder) {
  // volumes is left empty when no volumes series is to be set, and config is null when the run
  // should get no configuration.
  struct Case {
    const char* id;
    std::size_t closes;
    std::optional<std::size_t> volumes;
    const char* config;
    StrategyError::Kind kind;
    const char* message;
  };
  // Worked through: the first case has both a bad config ("x" for a u32) and bad lengths (3
  // closes, 2 volumes), and the Config error wins. The second drops the config and gets the length
  // error. The third evens the lengths and reaches the 14-bar minimum. The stochastic cases repeat
  // this with an array config, 4 volumes against 3 closes, and 16 bars against 17.
  const Case cases[] = {
      // An unreadable configuration comes first, then lengths, then the count.
      {"vwap_rsi_breakout", 3, 2, R"({"rsiPeriod":"x"})", StrategyError::Kind::Config,
       "Config error: Invalid config for VwapRsiConfig: invalid type: string \"x\", expected u32"},
      {"vwap_rsi_breakout", 3, 2, nullptr, StrategyError::Kind::Validation,
       "Validation error: Highs, lows, closes, and volumes arrays must have the same length"},
      {"vwap_rsi_breakout", 3, 3, nullptr, StrategyError::Kind::InsufficientData,
       "Insufficient data: Insufficient data: VWAP + RSI requires at least 14 data points, got 3"},
      {"vwap_stochastic_confirmation", 3, std::nullopt, R"([1,2,3,4,5,6])", StrategyError::Kind::Config,
       "Config error: Invalid config for VwapStochasticConfig: invalid length 6, expected fewer elements in array"},
      {"vwap_stochastic_confirmation", 3, 4, nullptr, StrategyError::Kind::Validation,
       "Validation error: Highs, lows, closes, and volumes arrays must have the same length"},
      {"vwap_stochastic_confirmation", 16, std::nullopt, nullptr, StrategyError::Kind::InsufficientData,
       "Insufficient data: Insufficient data: VWAP Stochastic requires at least 17 data points, got 16"},
  };
  for (const auto& c : cases) {
    StrategyInput input;
    input.closes = series_values(zigzag(c.closes));
    // Highs and lows are never set here, so only the volumes length can differ from the closes.
    if (c.volumes) input.volumes = SeriesValues(*c.volumes, 1.0);
    // A null config text becomes std::nullopt, so run gets no configuration at all rather than an
    // empty one.
    auto config = c.config ? std::optional(config_of(c.config)) : std::nullopt;
    const auto r = run(c.id, input, std::move(config));
    ASSERT_FALSE(r.has_value()) << c.id;
    EXPECT_EQ(r.error().kind, c.kind) << c.id;
    // The full message text is pinned, prefixes included, not just the kind.
    EXPECT_EQ(r.error().message(), c.message) << c.id;
  }
}
