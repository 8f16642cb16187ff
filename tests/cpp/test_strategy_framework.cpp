/*
 * Checks the strategy framework's shared pieces: the message and code of each StrategyError kind,
 * the bar-by-bar crossing tests and the vectorised signal series that must agree with them, and
 * the consolidation test. It also checks the registered strategy table with its run map and
 * definition registry, the JSON form of a definition, and how configs are read and resolved. by_id
 * finds a registered descriptor by exact id. run_error runs that descriptor and hands back only
 * its error text, which the config-reading tests compare whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "random_series.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/registry.hpp"
#include "strategies/framework/signals.hpp"

using namespace strategies_core;
using velmora_core::JsonArray;
using velmora_core::JsonObject;
using velmora_core::JsonValue;
using velmora_core::parse_json;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A three-field record for resolve_config, whose fields() lists each optional member under its
// JSON key.
struct Rec {
  std::optional<std::uint32_t> period;
  std::optional<double> level;
  std::optional<std::vector<double>> xs;
  static constexpr std::string_view name = "Rec";
  static constexpr auto fields() {
    return std::array{velmora_core::field("period", &Rec::period), velmora_core::field("level", &Rec::level),
                      velmora_core::field("xs", &Rec::xs)};
  }
};


// Linear scan of the registered table. An unknown id throws, so a mistyped id fails the test
// instead of yielding a reference.
const StrategyDescriptor& by_id(std::string_view id) {
  for (const auto* d : registered_strategies()) {
    if (d->id == id) return *d;
  }
  throw std::runtime_error("no strategy " + std::string(id));
}

std::string run_error(std::string_view id, const StrategyInput& input, std::optional<JsonValue> config) {
  auto r = by_id(id).run(input, std::move(config));
  // A successful run yields "<ok>", which no expected message equals, so an error that never
  // occurs still shows in the comparison.
  return r ? std::string("<ok>") : r.error().message();
}

}  // namespace

// Each labelled kind adds its prefix even when the text already repeats it, as insufficient_data
// shows. An indicator error passed through from keeps its own text unprefixed and its code 0.
// Config errors carry code 9.
TEST(StrategyError, DisplayTexts) {
  EXPECT_EQ(StrategyError::validation("RSI period must be at least 2").message(),
            "Validation error: RSI period must be at least 2");
  EXPECT_EQ(StrategyError::insufficient_data("Insufficient data: x").message(), "Insufficient data: Insufficient data: x");
  EXPECT_EQ(StrategyError::config("c").message(), "Config error: c");
  EXPECT_EQ(StrategyError::volumes_required("v").message(), "Volumes required: v");
  EXPECT_EQ(StrategyError::not_found("s").message(), "Strategy not found: s");
  const auto e = StrategyError::from(indicators_core::IndicatorError{indicators_core::InvalidPeriod{0}});
  EXPECT_EQ(e.message(), "Period must be greater than 0, got 0");
  EXPECT_EQ(e.code(), 0u);
  EXPECT_EQ(StrategyError::config("c").code(), 9u);
}

// Crossing above means the previous bar is at or below the level and the current bar strictly
// above it: 30 then 31 crosses 30, but 29 then 30 does not. Crossing below mirrors this, as 70
// then 69.9 crosses 70.
TEST(StrategyCrossings, LevelCrossings) {
  const std::vector<double> up{30, 31}, flat_below{29, 30}, flat{30, 30}, down{70, 69.9};
  EXPECT_TRUE(crosses_above_level(up, 1, 30));
  EXPECT_FALSE(crosses_above_level(flat_below, 1, 30));
  EXPECT_FALSE(crosses_above_level(flat, 1, 30));
  EXPECT_TRUE(crosses_below_level(down, 1, 70));
  EXPECT_FALSE(crosses_below_level(flat, 1, 30));
  // Bar 0 and indices past the end never cross.
  EXPECT_FALSE(crosses_above_level(up, 0, 0));
  EXPECT_FALSE(crosses_above_level(up, 2, 0));
  // A NaN previous bar fails every comparison, so no crossing is reported.
  const std::vector<double> with_nan{kNaN, 31};
  EXPECT_FALSE(crosses_above_level(with_nan, 1, 30));
}

// Series crossings compare both series on bars i−1 and i: 1 under 2, then 3 over 2, crosses above.
// An index past the end of either series gives false, and equal series never cross.
TEST(StrategyCrossings, SeriesCrossings) {
  const std::vector<double> a{1, 3}, b{2, 2}, short_b{2}, nan_a{kNaN, 3};
  EXPECT_TRUE(crosses_above(a, b, 1));
  EXPECT_FALSE(crosses_above(a, short_b, 1));
  EXPECT_FALSE(crosses_above(nan_a, b, 1));
  EXPECT_FALSE(crosses_above(a, b, 0));
  EXPECT_TRUE(crosses_below(b, a, 1));
  const std::vector<double> eq{2, 2};
  EXPECT_FALSE(crosses_below(eq, b, 1));
}

// The signal series against the bar-by-bar tests they are defined by, at
// every vector width, on values drawn from a few levels (ties with the lines
// and levels are common), with NaN among them, series of other lengths than
// n, and every first bar.
TEST(StrategyCrossings, SignalSeriesFollowTheBarTests) {
  // The repeated 30 and 70 and the pair −0.0, 0.0 make ties frequent. Levels are later drawn from
  // the first seven entries only, which are all finite, while series values may also be NaN or a
  // signed zero.
  const double values[] = {20, 30, 30, 50, 70, 70, 80, kNaN, -0.0, 0.0};
  // When both tests hold, the expected bar is 1, so the signal series must also prefer the upward
  // test.
  const auto signal = [](bool up, bool down) -> std::int8_t { return up ? 1 : down ? -1 : 0; };
  test_data::for_widths([&] {
    // The generator is reseeded inside the per-width body, so every width runs the same 300
    // rounds.
    std::mt19937 rng(7);
    const auto series = [&](std::size_t n) {
      std::vector<double> s(n);
      for (auto& v : s) v = values[rng() % std::size(values)];
      return s;
    };
    for (int round = 0; round < 300; ++round) {
      // n lies in 0..59 while from reaches 64, so from often passes n; then no bar is tested and
      // all three expected series stay zero.
      const std::size_t n = rng() % 60;
      const std::size_t from = rng() % 65;
      // a's length is n minus 0 to 2 (never below zero) plus 0 or 1, and b's is n plus 0 to 2
      // minus 0 or 1. For n = 10, a has 8 to 11 bars and b has 9 to 12.
      const auto a = series(n - std::min<std::size_t>(n, rng() % 3) + rng() % 2);
      const auto b = series(n + rng() % 3 - std::min<std::size_t>(n, rng() % 2));
      const auto c = series(n);
      const double lo = values[rng() % 7], hi = values[rng() % 7];
      std::vector<std::int8_t> cross(n), rise_fall(n), fall_rise(n);
      for (std::size_t i = from; i < n; ++i) {
        // The downward test reads c, not b, so the two lines of the crossing series are exercised
        // independently.
        cross[i] = signal(crosses_above(a, b, i), crosses_below(a, c, i));
        rise_fall[i] = signal(crosses_above_level(a, i, lo), crosses_below_level(a, i, hi));
        fall_rise[i] = signal(crosses_below_level(a, i, lo), crosses_above_level(a, i, hi));
      }
      SCOPED_TRACE(testing::Message() << "round " << round << ", n " << n << ", from " << from);
      EXPECT_EQ(crossing_signals(a, b, c, n, from), cross);
      EXPECT_EQ(rise_fall_level_signals(a, n, lo, hi, from), rise_fall);
      EXPECT_EQ(fall_rise_level_signals(a, n, lo, hi, from), fall_rise);
    }
  });
}

// The 0.02 threshold passes and 0.019 does not, so a range ratio equal to the threshold counts as
// consolidating.
TEST(StrategyCrossings, Consolidation) {
  const std::vector<double> highs{12, 10.5, 11, 10.5}, lows{8, 10, 10, 10}, closes{50, 50, 50, 50};
  EXPECT_FALSE(is_consolidating(highs, lows, closes, 2, 3, 0.02));  // window not yet evaluated
  EXPECT_TRUE(is_consolidating(highs, lows, closes, 3, 3, 0.02));   // bars 1..3: (11 - 10) / 50
  EXPECT_FALSE(is_consolidating(highs, lows, closes, 3, 3, 0.019));
  EXPECT_TRUE(is_consolidating(highs, lows, closes, 3, 0, 0.0));  // empty window: -inf
  const std::vector<double> zero_closes{0, 0, 0, 0};
  EXPECT_FALSE(is_consolidating(lows, lows, zero_closes, 3, 3, 0.02));  // 0 / 0
  EXPECT_FALSE(is_consolidating(highs, lows, closes, 4, 3, 0.02));      // past the end
}

// The table must start with buy_and_hold and hold unique ids, each with output "signal" and some
// timeframes. The run map is one shared object, and its lookup is exact, so other casing or a
// trailing space finds nothing.
TEST(StrategyRegistration, TableAndRunMap) {
  const auto table = registered_strategies();
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.front()->id, "buy_and_hold");
  std::set<std::string_view> ids;
  for (const auto* d : table) {
    EXPECT_TRUE(ids.insert(d->id).second) << d->id;
    EXPECT_EQ(d->output, "signal");
    EXPECT_FALSE(d->default_timeframes.empty());
    EXPECT_EQ(strategy_run_map().find(d->id), d);
  }
  EXPECT_EQ(strategy_run_map().size(), table.size());
  EXPECT_EQ(&strategy_run_map(), &strategy_run_map());
  EXPECT_EQ(strategy_run_map().find("RSI"), nullptr);
  EXPECT_EQ(strategy_run_map().find("buy_and_hold "), nullptr);
}

// Each registry entry is keyed by its own id and must equal the definition derived from the
// registered descriptor, which keeps the two views in step.
TEST(StrategyRegistration, DefinitionRegistry) {
  const auto registry = get_strategy_registry();
  EXPECT_EQ(registry.entries().size(), registered_strategies().size());
  for (const auto& [key, definition] : registry.entries()) {
    EXPECT_EQ(key, definition.id);
    EXPECT_TRUE(definition.description.has_value());
    EXPECT_EQ(definition, definition_of(by_id(key)));
  }
  const auto* pr = registry.find("percent_rank_ranking");
  ASSERT_NE(pr, nullptr);
  EXPECT_EQ(pr->category, "statistics");
  EXPECT_EQ(pr->default_timeframes, (std::vector<std::string>{"1h", "4h", "1d"}));
}

// Keys come out in byte order rather than the record's field order, and an unset description is
// written as null.
TEST(StrategyDefinitionJson, Writing) {
  StrategyDefinition d{"x", "X", "special", {"1d"}, std::nullopt};
  EXPECT_EQ(velmora_core::write_json(definition_to_json(d)),
            R"({"category":"special","default_timeframes":["1d"],"description":null,"id":"x","name":"X"})");
  d.description = "text";
  d.default_timeframes.push_back("1w");
  EXPECT_EQ(velmora_core::write_json(definition_to_json(d)),
            R"({"category":"special","default_timeframes":["1d","1w"],"description":"text","id":"x","name":"X"})");
}

// Config errors name the record. A JSON array is read positionally, so one element overruns the
// fieldless record and two fall short of PercentRankConfig's three. A null inside secondCloses is
// refused as not a double.
TEST(StrategyConfigReading, MessagesCarryTheRecordName) {
  StrategyInput input;
  input.closes = {1.0, 2.0, 3.0};
  EXPECT_EQ(run_error("buy_and_hold", input, *parse_json(R"({"period":5})")),
            "Config error: Invalid config for BuyAndHoldConfig: unknown field `period`, there are no fields");
  EXPECT_EQ(run_error("buy_and_hold", input, *parse_json("[1]")),
            "Config error: Invalid config for BuyAndHoldConfig: invalid length 1, expected fewer elements in array");
  EXPECT_EQ(run_error("buy_and_hold", input, *parse_json(R"("x")")),
            "Config error: Invalid config for BuyAndHoldConfig: invalid type: string \"x\", expected struct "
            "BuyAndHoldConfig");
  EXPECT_EQ(run_error("percent_rank_ranking", input, *parse_json("[20, 80]")),
            "Config error: Invalid config for PercentRankConfig: invalid length 2, expected struct PercentRankConfig "
            "with 3 elements");
  EXPECT_EQ(run_error("cointegration_pair_trading", input, *parse_json(R"({"secondCloses":[1, null, 3]})")),
            "Config error: Invalid config for CointegrationConfig: invalid type: null, expected f64");
}

// Only unset fields take defaults: period 7 stays, while level and xs come from the defaults. With
// no config at all, every field is the default.
TEST(StrategyConfigReading, ResolveFillsUnsetFieldsOnly) {
  const Rec defaults{14, 30.0, std::vector<double>{}};
  const Rec r = resolve_config<Rec>(Rec{7, std::nullopt, std::nullopt}, defaults);
  EXPECT_EQ(r.period, 7u);
  EXPECT_EQ(r.level, 30.0);
  EXPECT_EQ(r.xs, std::vector<double>{});
  EXPECT_EQ(resolve_config<Rec>(std::nullopt, defaults).period, 14u);
}
