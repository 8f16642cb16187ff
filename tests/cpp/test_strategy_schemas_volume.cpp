// The volume strategies: schema texts and defaults documents pinned byte for
// byte, and runs over NaN and infinite values, which the Python input reader
// never lets through.
#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "indicators/volume/obv.hpp"
#include "strategies/framework/registry.hpp"
#include "strategy_schema_support.hpp"

using namespace strategies_core;
using namespace schema_support;

namespace {

std::string schema(const std::string& title, const std::string& doc, const std::string& properties) {
  return kHead + R"("title":")" + title + R"(","description":")" + doc + R"(","type":"object","properties":{)" +
         properties + R"(},"additionalProperties":false})";
}

std::vector<Expected> expected_documents() {
  const std::string period = bound("period", "5.0", "50.0", "1.0");
  return {
      {"accumulation_distribution",
       R"({"$schema":"http://json-schema.org/draft-07/schema#","title":"AccumulationDistributionConfig","description":"Accumulation Distribution Strategy configuration","type":"object","properties":{"period":{"type":["integer","null"],"format":"uint32","minimum":0.0}},"additionalProperties":false})",
       R"({"optimization_bounds":[{"max":50.0,"min":5.0,"param_name":"period","step":1.0}],"params":{"period":20}})"},
      {"chaikin_money_flow",
       schema("ChaikinMoneyFlowConfig", "Chaikin Money Flow Strategy configuration", prop("period", kU32)),
       R"({"optimization_bounds":[)" + period + R"(],"params":{"period":20}})"},
      {"ease_of_movement",
       schema("EaseOfMovementConfig", "Ease of Movement Strategy configuration", prop("period", kU32)),
       R"({"optimization_bounds":[)" + period + R"(],"params":{"period":14}})"},
      {"force_index",
       schema("ForceIndexConfig", "Force Index Strategy configuration",
              prop("overbought", kF64) + "," + prop("oversold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + period + "," + bound("oversold", "-0.5", "-0.01", "0.01") + "," +
           bound("overbought", "0.01", "0.5", "0.01") +
           R"(],"params":{"overbought":0.1,"oversold":-0.1,"period":13}})"},
      {"money_flow_index",
       schema("MoneyFlowIndexConfig", "Money Flow Index Strategy configuration",
              prop("overbought", kF64) + "," + prop("oversold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + period + "," + bound("oversold", "10.0", "40.0", "1.0") + "," +
           bound("overbought", "60.0", "90.0", "1.0") +
           R"(],"params":{"overbought":80.0,"oversold":20.0,"period":14}})"},
      {"negative_volume_index",
       schema("NegativeVolumeIndexConfig", "Negative Volume Index Strategy configuration",
              prop("period", kU32) + "," + prop("start", kF64)),
       R"({"optimization_bounds":[)" + period + "," + bound("start", "100.0", "10000.0", "100.0") +
           R"(],"params":{"period":14,"start":1000.0}})"},
      {"obv", schema("OBVConfig", "OBV Strategy configuration", prop("lookbackPeriod", kU32)),
       R"({"optimization_bounds":[)" + bound("lookbackPeriod", "10.0", "50.0", "1.0") +
           R"(],"params":{"lookbackPeriod":20}})"},
      {"obv_confirmation",
       schema("ObvConfirmationConfig", "OBV Confirmation Strategy configuration",
              prop("obvPeriod", kU32) + "," + prop("pricePeriod", kU32)),
       R"({"optimization_bounds":[)" + bound("obvPeriod", "5.0", "50.0", "1.0") + "," +
           bound("pricePeriod", "5.0", "50.0", "1.0") + R"(],"params":{"obvPeriod":10,"pricePeriod":10}})"},
      {"volume_price_trend",
       schema("VolumePriceTrendConfig", "Volume Price Trend Strategy configuration",
              prop("minCriteriaMet", kU32) + "," + prop("vptThreshold", kF64)),
       R"({"optimization_bounds":[)" + bound("vptThreshold", "0.01", "0.5", "0.01") +
           R"(],"params":{"minCriteriaMet":1,"vptThreshold":0.1}})"},
      {"volume_weighted_average_price",
       schema("VolumeWeightedAveragePriceConfig", "Volume Weighted Average Price Strategy configuration",
              prop("period", kU32)),
       R"({"optimization_bounds":[)" + period + R"(],"params":{"period":14}})"},
      {"vwap_breakout",
       schema("VwapBreakoutConfig", "VWAP Breakout Strategy configuration",
              prop("breakoutThreshold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + period + "," + bound("breakoutThreshold", "0.005", "0.1", "0.005") +
           R"(],"params":{"breakoutThreshold":0.01,"period":14}})"},
      {"vwap_reversion",
       schema("VwapReversionConfig", "VWAP Reversion Strategy configuration",
              prop("deviationThreshold", kF64) + "," + prop("period", kU32)),
       R"({"optimization_bounds":[)" + period + "," + bound("deviationThreshold", "0.01", "0.1", "0.005") +
           R"(],"params":{"deviationThreshold":0.02,"period":14}})"},
  };
}

}  // namespace

TEST(StrategySchemasVolume, TextsArePinned) {
  expect_schemas(expected_documents());
}

TEST(StrategySchemasVolume, DefaultsDocumentsArePinned) {
  expect_defaults(expected_documents());
}

namespace {

using Signals = std::vector<int>;

// Runs a volume strategy with a configuration given as JSON text (empty: no
// configuration).
StrategyResult<Signals> run_volume(std::string_view id, const StrategyInput& input, std::string_view config = {}) {
  const auto* d = find_descriptor(id);
  if (d == nullptr) return std::unexpected(StrategyError::not_found(std::string(id)));
  std::optional<velmora_core::JsonValue> value;
  if (!config.empty()) {
    auto parsed = velmora_core::parse_json(config);
    if (!parsed) return std::unexpected(StrategyError::config("unreadable test configuration"));
    value = std::move(*parsed);
  }
  auto out = d->run(input, std::move(value));
  if (!out) return std::unexpected(std::move(out.error()));
  return Signals(out->begin(), out->end());
}

Signals zeros_then(std::size_t zeros, Signals tail) {
  Signals out(zeros, 0);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Lookback 10: bars 1-10 alternate 12/10 with volume 10 (OBV between 0 and
// 10); bars 11-20 form the recent window.
StrategyInput obv_fixture(bool bullish) {
  StrategyInput in;
  in.closes = {10.0};
  std::vector<double> volumes = {1.0};
  for (int k = 0; k < 5; ++k) {
    in.closes.insert(in.closes.end(), {12.0, 10.0});
    volumes.insert(volumes.end(), {10.0, 10.0});
  }
  if (bullish) {
    // lower low of price (9) while OBV stays near 100: buy
    in.closes.insert(in.closes.end(), {12.0, 9.0});
    in.closes.insert(in.closes.end(), 8, 9.5);
  } else {
    // higher high of price (13) while OBV stays near -100: sell
    in.closes.insert(in.closes.end(), {9.0, 13.0});
    in.closes.insert(in.closes.end(), 8, 12.5);
  }
  volumes.push_back(100.0);
  volumes.insert(volumes.end(), 9, 1.0);
  in.volumes = series_values(volumes);
  return in;
}

}  // namespace

TEST(VolumeStrategyRuns, AccumulationDistributionNanVolumeSpoilsTheLine) {
  StrategyInput in;
  in.closes = {10, 10, 10, 10, 10, 11, 12, 13};
  in.highs = SeriesValues{11, 11, 11, 11, 11, 11, 12, 13};
  in.lows = SeriesValues{9, 9, 9, 9, 9, 10, 11, 12};
  in.volumes = SeriesValues{1, 1, 1, 1, 1, 1, kNaN, 1};
  // Bar 5 buys; from bar 6 the line is NaN, so a rising close is a divergence.
  EXPECT_EQ(run_volume("accumulation_distribution", in, R"({"period":5})"), zeros_then(5, {1, -1, -1}));

  // A NaN high only zeroes its own bar's contribution: bar 6 adds nothing,
  // so the line is 1 at bars 5 and 6 and 2 at bar 7.
  in.volumes = SeriesValues(8, 1.0);
  (*in.highs)[6] = kNaN;
  EXPECT_EQ(run_volume("accumulation_distribution", in, R"({"period":5})"), zeros_then(5, {1, 1, 1}));

  // A NaN close at bar i - period makes the price test false; on a bar of
  // zero range it leaves the line alone (0, 0, 0, 0, 0, 1, 2, 3).
  in.highs = SeriesValues{11, 10, 11, 11, 11, 11, 12, 13};
  in.lows = SeriesValues{9, 10, 9, 9, 9, 10, 11, 12};
  in.closes[1] = kNaN;
  EXPECT_EQ(run_volume("accumulation_distribution", in, R"({"period":5})"), zeros_then(5, {1, -1, 1}));
  // On a bar with a range it spoils the line from that bar on.
  (*in.highs)[1] = 11;
  (*in.lows)[1] = 9;
  EXPECT_EQ(run_volume("accumulation_distribution", in, R"({"period":5})"), zeros_then(5, {-1, 0, -1}));
}

TEST(VolumeStrategyRuns, CrossingsOverNanGiveNoSignal) {
  StrategyInput in;
  in.closes = {10, 11, 12, 11, 10, 11, 10, 9, 10, 11};
  in.volumes = SeriesValues(10, 1.0);
  // The index rises to 1100 at bar 1 and is NaN from the NaN close on.
  in.closes[2] = kNaN;
  EXPECT_EQ(run_volume("negative_volume_index", in), Signals({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  // A NaN volume is not a rise: the index follows the close (down at bar 7).
  in.closes[2] = 12;
  in.closes[8] = 9;
  in.volumes = SeriesValues{5, 6, 7, 8, 9, 10, 11, kNaN, 12, 13};
  EXPECT_EQ(run_volume("negative_volume_index", in, R"({"start":1000.0})"),
            Signals({0, 0, 0, 0, 0, 0, 0, -1, 0, 0}));

  // CMF of a NaN volume window is NaN: bars reading it cannot cross.
  StrategyInput cmf;
  cmf.closes = SeriesValues(10, 10.0);
  cmf.highs = SeriesValues{11, 11, 11, 11, 11, 10, 11, 11, 10, 10};
  cmf.lows = SeriesValues{9, 9, 9, 9, 9, 9, 10, 10, 9, 9};
  cmf.volumes = SeriesValues{1, 1, 1, 1, 1, kNaN, 1, 1, 1, 1};
  EXPECT_EQ(run_volume("chaikin_money_flow", cmf, R"({"period":5})"), Signals(10, 0));
  cmf.volumes = SeriesValues(10, 1.0);
  EXPECT_EQ(run_volume("chaikin_money_flow", cmf, R"({"period":5})"), zeros_then(5, {1, 0, -1, 0, 1}));
}

TEST(VolumeStrategyRuns, ObvDivergenceOrdersNanBySign) {
  const std::string config = R"({"lookbackPeriod":10})";
  EXPECT_EQ(run_volume("obv", obv_fixture(true), config), zeros_then(20, {1}));
  EXPECT_EQ(run_volume("obv", obv_fixture(false), config), zeros_then(20, {-1}));

  struct Case {
    bool bullish;
    double value;
    int last;
  };
  // A NaN with the sign bit clear is the highest value of its window, one
  // with the sign bit set the lowest.
  for (const Case& c : {Case{false, kNaN, 0}, Case{true, kNaN, 1}, Case{true, -kNaN, 0}, Case{false, -kNaN, -1}}) {
    StrategyInput in = obv_fixture(c.bullish);
    in.closes[15] = c.value;
    EXPECT_EQ(run_volume("obv", in, config), zeros_then(20, {c.last}))
        << c.bullish << " " << std::signbit(c.value);
  }
  // The same in the previous window: a NaN there wins its extreme too.
  StrategyInput in = obv_fixture(false);
  in.closes[4] = kNaN;  // previous window's highest close becomes NaN
  EXPECT_EQ(run_volume("obv", in, config), zeros_then(20, {0}));
}

// The divergence rule over windows taken bar by bar (extremes under
// totalOrder, std::strong_order), on series with ties, signed zeros, NaN of
// both signs and infinities, of lengths that are and are not multiples of
// the lookback.
TEST(VolumeStrategyRuns, ObvDivergenceMatchesWindowsTakenBarByBar) {
  std::mt19937 rng(11);
  const double values[] = {1, 2, 2, 3, -0.0, 0.0, kNaN, -kNaN, kInf, -kInf};
  const auto extreme = [](std::span<const double> v, std::size_t end, std::size_t l, bool highest) {
    double best = v[end + 1 - l];
    for (std::size_t j = end + 2 - l; j <= end; ++j) {
      const auto order = std::strong_order(v[j], best);
      if (highest ? order > 0 : order < 0) best = v[j];
    }
    return best;
  };
  for (int round = 0; round < 200; ++round) {
    const std::size_t l = 10 + rng() % 8;
    const std::size_t n = 2 * l + 1 + rng() % (4 * l);
    StrategyInput in;
    std::vector<double> volumes(n);
    for (std::size_t i = 0; i < n; ++i) {
      in.closes.push_back(round % 2 ? values[rng() % std::size(values)] : 100.0 + static_cast<double>(rng() % 7));
      volumes[i] = static_cast<double>(rng() % 4);
    }
    in.volumes = series_values(volumes);
    const auto obv = indicators_core::volume::obv::obv(in.closes, volumes);
    Signals want(n, 0);
    for (std::size_t i = 2 * l; i < n; ++i) {
      const std::size_t p = i - l;
      if (extreme(in.closes, i, l, false) < extreme(in.closes, p, l, false) &&
          extreme(obv, i, l, false) > extreme(obv, p, l, false)) {
        want[i] = 1;
      } else if (extreme(in.closes, i, l, true) > extreme(in.closes, p, l, true) &&
                 extreme(obv, i, l, true) < extreme(obv, p, l, true)) {
        want[i] = -1;
      }
    }
    EXPECT_EQ(run_volume("obv", in, R"({"lookbackPeriod":)" + std::to_string(l) + "}"), want)
        << "round " << round << ", n " << n << ", lookback " << l;
  }
}

TEST(VolumeStrategyRuns, ObvConfirmationRefusesNonFiniteObv) {
  for (double bad : {kNaN, kInf, -kInf}) {
    StrategyInput in;
    for (int k = 0; k < 4; ++k) in.closes.insert(in.closes.end(), {10.0, 11.0, 11.0, 12.0});
    std::vector<double> volumes(16, 1.0);
    volumes[2] = bad;  // the close did not move: OBV ignores the volume
    in.volumes = series_values(volumes);
    const auto ok = run_volume("obv_confirmation", in, R"({"obvPeriod":5,"pricePeriod":5})");
    EXPECT_TRUE(ok.has_value()) << bad;

    (*in.volumes)[3] = bad;  // the close rose: OBV becomes non-finite
    const auto failed = run_volume("obv_confirmation", in);
    ASSERT_FALSE(failed.has_value()) << bad;
    EXPECT_EQ(failed.error().code(), 5u);
    EXPECT_EQ(failed.error().message(), "Input contains a non-finite value (NaN or Infinity)");
  }

  // A NaN close leaves OBV unchanged on its bar and the next.
  StrategyInput in;
  in.closes = {10, 11, 12, 11, 10, 11, 12, kNaN, 12, 13, 12, 11, 12};
  EXPECT_TRUE(run_volume("obv_confirmation", in, R"({"obvPeriod":5,"pricePeriod":5})").has_value());
}

TEST(VolumeStrategyRuns, VwapLevelsOverNanGiveNoSignal) {
  // Typical price 100 on every bar except a NaN high at bar 7, which makes the
  // average NaN from there to the end of its block.
  StrategyInput in;
  in.closes = {100, 100, 100, 100, 100, 100.5, 102, 103, 99, 100};
  std::vector<double> hl;
  for (double c : in.closes) hl.push_back((300.0 - c) / 2);
  in.lows = series_values(hl);
  hl[7] = kNaN;
  in.highs = series_values(hl);
  for (std::string_view id : {"vwap_breakout", "vwap_reversion", "volume_weighted_average_price"}) {
    const auto out = run_volume(id, in, R"({"period":5})");
    ASSERT_TRUE(out.has_value()) << id;
    EXPECT_EQ(Signals(out->begin() + 7, out->end()), Signals(3, 0)) << id;
  }
  EXPECT_EQ(run_volume("vwap_breakout", in, R"({"period":5})"), zeros_then(5, {0, 1, 0, 0, 0}));
}
