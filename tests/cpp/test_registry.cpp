// The indicator and factor descriptor tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "factors/registry.hpp"
#include "indicators/declaration.hpp"
#include "indicators/registry.hpp"

using factors_core::registry::factor_table;
using factors_core::registry::get_factor_descriptors;
using indicators_core::registry::get_indicator_descriptors;
using indicators_core::registry::indicator_table;
using indicators_core::registry::IndicatorDescriptor;

namespace {

// Linear search of indicator_table by id; returns the address of the first row with that id, or
// nullptr when none matches, so callers that dereference the result without a check rely on the id
// being present.
const IndicatorDescriptor* indicator(std::string_view id) {
  for (const auto& d : indicator_table()) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

// Gives the 1-based row number of id, so 0 can mean "not found": awesome_oscillator at index 0
// gives 1, and an unknown id gives 0.
std::size_t position(std::string_view id) {
  const auto t = indicator_table();
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].id == id) return i + 1;
  }
  return 0;
}

// Whitespace between JSON tokens (inside strings it is part of the text).
bool has_blank_outside_strings(std::string_view text) {
  // Set while between an opening and a closing quote; a backslash inside a string skips the next
  // character, so in "a\"b c" the escaped quote does not end the string and the space stays inside
  // it.
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // Any space, tab, newline or carriage return outside a string makes the text non-compact,
      // and the first one found ends the scan.
      return true;
    }
  }
  return false;
}

// One property of a schema's properties body, of the one form
//   "key":{"type":"T"[,"description":"D"],"default":V}
// with a key of letters and digits, T one of integer, number, string,
// boolean, a non-empty D without quotes, and V a quoted text without quotes
// or a run of characters other than {}", (a hand matcher: <regex> would
// double the compile time of this file).
struct Property {
  // All four are views into the body given to read_property, so they stay valid only while that
  // body lives; text runs from the property's opening quote to its closing brace, and value keeps
  // the quotes of a quoted default.
  std::string_view text, key, type, value;
  // True when the optional description member was present.
  bool described = false;
};

// The property starting at `pos` of `body` (pos is moved past it), or none
// where the text there has another form.
std::optional<Property> read_property(std::string_view body, std::size_t& pos) {
  // Works on a copy of the cursor so that pos moves only on success; a failed read leaves pos at
  // the property's start, where the caller prints the unmatched rest.
  std::size_t i = pos;
  // Consumes literal only if it appears exactly at i; i never passes body.size(), so near the end
  // substr returns a shorter view and the comparison simply fails.
  auto take = [&](std::string_view literal) {
    if (body.substr(i, literal.size()) != literal) return false;
    i += literal.size();
    return true;
  };
  // Advances i over the longest run of characters the predicate accepts and returns that run,
  // which is empty when the first character is rejected or i is at the end.
  auto run = [&](auto accepts) {
    const std::size_t from = i;
    while (i < body.size() && accepts(body[i])) ++i;
    return body.substr(from, i - from);
  };
  // ASCII letters and digits only, so a key such as fast_period stops at the underscore and the
  // literal check that follows fails.
  const auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  const auto unquoted = [](char c) { return c != '"'; };
  Property p;
  if (!take("\"")) return std::nullopt;
  p.key = run(alnum);
  // A key must be non-empty and be followed directly by the fixed opening of the type member, with
  // no spaces anywhere.
  if (p.key.empty() || !take("\":{\"type\":\"")) return std::nullopt;
  p.type = run(unquoted);
  // The type is everything up to the next quote, so an unknown or misspelled type fails here
  // rather than at the closing quote.
  if (p.type != "integer" && p.type != "number" && p.type != "string" && p.type != "boolean") return std::nullopt;
  if (!take("\"")) return std::nullopt;
  // take leaves i unchanged when the description prefix is absent, so the default member is then
  // expected directly.
  p.described = take(",\"description\":\"");
  // The description may not be empty and may not contain a quote, since the run stops at the first
  // quote of any kind, escaped or not.
  if (p.described && (run(unquoted).empty() || !take("\""))) return std::nullopt;
  if (!take(",\"default\":")) return std::nullopt;
  // Marks the start of the raw default so a quoted value keeps its quotes in p.value, which the
  // string and number checks later look at.
  const std::size_t value_start = i;
  // A quoted default may be empty, as "", since its run may be empty, but it must be closed by a
  // quote.
  if (take("\"")) {
    run(unquoted);
    if (!take("\"")) return std::nullopt;
  } else if (run([](char c) { return c != '{' && c != '}' && c != '"' && c != ','; }).empty()) {
    return std::nullopt;
  }
  p.value = body.substr(value_start, i - value_start);
  // The closing brace of this property's object; the comma before the next property is left to the
  // caller.
  if (!take("}")) return std::nullopt;
  // Example: at pos 0 of "period":{"type":"integer","default":14},"x":... the result has key
  // period, type integer, value 14, text ending at the brace, and pos left on the comma.
  p.text = body.substr(pos, i - pos);
  pos = i;
  return p;
}

}  // namespace

// The table must have 177 rows and 177 distinct ids, since the set drops repeats, each row of kind
// "indicator" with a name and a description.
TEST(IndicatorRegistry, CountsIdsAndKind) {
  const auto t = indicator_table();
  ASSERT_EQ(t.size(), 177u);
  std::set<std::string_view> ids;
  for (const auto& d : t) {
    ids.insert(d.id);
    EXPECT_EQ(d.kind, "indicator") << d.id;
    EXPECT_FALSE(d.name.empty()) << d.id;
    EXPECT_FALSE(d.description.empty()) << d.id;
  }
  EXPECT_EQ(ids.size(), 177u);
}

// The block sizes add up to 177 (21+39+34+22+52+2+7) and i walks the table once, so each category
// must occupy one unbroken run, in exactly this order.
TEST(IndicatorRegistry, CategoriesAreContiguousBlocksInOrder) {
  const std::vector<std::pair<std::string_view, std::size_t>> blocks = {
      {"momentum", 21}, {"trend", 39}, {"volatility", 34}, {"volume", 22},
      {"patterns", 52}, {"market", 2},  {"shared", 7}};
  const auto t = indicator_table();
  std::size_t i = 0;
  for (const auto& [category, count] : blocks) {
    for (std::size_t k = 0; k < count; ++k, ++i) EXPECT_EQ(t[i].category, category) << t[i].id;
  }
  // After all blocks i must equal the table size, so no rows may follow the shared block.
  EXPECT_EQ(i, t.size());
}

// The positions mark block edges from the test above: momentum ends at 21, trend starts at 22,
// volatility at 61, volume at 95, patterns at 117, market at 169, shared at 171, and value_when is
// row 177, the last.
TEST(IndicatorRegistry, RegistrationPositions) {
  EXPECT_EQ(position("awesome_oscillator"), 1u);
  EXPECT_EQ(position("rsi"), 15u);
  EXPECT_EQ(position("tarsel_momentum_oscillator"), 20u);
  EXPECT_EQ(position("absolute_price_oscillator"), 22u);
  EXPECT_EQ(position("parabolic_sar"), 45u);
  EXPECT_EQ(position("ab"), 61u);
  EXPECT_EQ(position("accumulation_distribution"), 95u);
  EXPECT_EQ(position("vwap"), 115u);
  EXPECT_EQ(position("bullish_engulfing"), 117u);
  EXPECT_EQ(position("break_of_structure"), 143u);
  EXPECT_EQ(position("hammer"), 148u);
  EXPECT_EQ(position("abandoned_baby"), 168u);
  EXPECT_EQ(position("advance_decline_line"), 169u);
  EXPECT_EQ(position("cointegration"), 171u);
  EXPECT_EQ(position("value_when"), 177u);
}

// get_indicator_descriptors lists the table in reverse, so the last registered row comes first.
TEST(IndicatorRegistry, ListingIsMostRecentFirst) {
  const auto list = get_indicator_descriptors();
  ASSERT_EQ(list.size(), 177u);
  EXPECT_EQ(list.front()->id, "value_when");
  EXPECT_EQ(list.back()->id, "awesome_oscillator");
  // Filtering the reversed listing by category reverses the patterns block too: abandoned_baby,
  // row 168, comes first and bullish_engulfing, row 117, last.
  std::vector<std::string_view> patterns;
  for (const auto* d : list) {
    if (d->category == "patterns") patterns.push_back(d->id);
  }
  ASSERT_EQ(patterns.size(), 52u);
  EXPECT_EQ(patterns.front(), "abandoned_baby");
  EXPECT_EQ(patterns.back(), "bullish_engulfing");
  const auto t = indicator_table();
  // The listing holds the table's own row addresses, not copies: entry 0 must be &t[176] and entry
  // 176 must be &t[0].
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(list[i], &t[t.size() - 1 - i]);
}

// Whole rows are compared as exact text, the schema byte for byte, so key order, spacing and the
// spelling of numbers in a schema all count.
TEST(IndicatorRegistry, RowsGivenInFull) {
  struct Row {
    std::string_view id, name, category, description, schema;
  };
  // vwap's priceSource is declared number yet has a quoted text default; the form test below lets
  // a number property have a quoted default for this reason.
  const Row rows[] = {
      {"awesome_oscillator", "Awesome Oscillator", "momentum",
       "Measures market momentum by comparing SMA of median price over two periods",
       R"({"type":"object","properties":{"fastPeriod":{"type":"integer","default":5},"slowPeriod":{"type":"integer","default":34}}})"},
      {"rsi", "RSI", "momentum", "Relative Strength Index",
       R"({"type":"object","properties":{"period":{"type":"integer","description":"Lookback period for RSI calculation","default":14}}})"},
      {"tarsel_momentum_oscillator", "Tarsel Momentum Oscillator", "momentum",
       "Tarsel Momentum Oscillator (TMO) open approximation: duration, priceMove, separation, level, combined",
       R"({"type":"object","properties":{"period":{"type":"integer","default":20},"fastPeriod":{"type":"integer","default":10},"slowPeriod":{"type":"integer","default":30},"rsiPeriod":{"type":"integer","default":14}}})"},
      {"parabolic_sar", "Parabolic SAR", "trend", "Parabolic Stop and Reverse",
       R"({"type":"object","properties":{"step":{"type":"number","description":"Acceleration factor increment","default":0.02},"max":{"type":"number","description":"Maximum acceleration factor","default":0.2}}})"},
      {"vwap", "VWAP", "volume", "Volume-Weighted Average Price",
       R"({"type":"object","properties":{"period":{"type":"integer","default":14},"priceSource":{"type":"number","description":"Price source: close or hlc3","default":"close"},"anchored":{"type":"boolean","description":"Anchored VWAP calculation","default":false},"sessionLength":{"type":"integer","description":"Session length for anchored mode","default":0}}})"},
      {"break_of_structure", "Break of Structure", "patterns",
       "BOS/CHoCH: close crosses last swing high/low (horizontal) or extrapolated trendline through last N swings "
       "(trendline/either); returns 1/-1 BOS, 2/-2 CHoCH",
       R"({"type":"object","properties":{"lookaround":{"type":"integer","default":2},"mode":{"type":"string","default":"horizontal"},"trendlinePoints":{"type":"integer","default":3}}})"},
      {"value_when", "Value When", "shared", "Returns value from one series when a condition is met in another",
       R"({"type":"object","properties":{"occurrence":{"type":"integer","default":1}}})"},
  };
  for (const Row& r : rows) {
    const auto* d = indicator(r.id);
    // ASSERT ends the test at the first id missing from the table, before the pointer is
    // dereferenced.
    ASSERT_NE(d, nullptr) << r.id;
    EXPECT_EQ(d->name, r.name);
    EXPECT_EQ(d->category, r.category);
    EXPECT_EQ(d->description, r.description);
    EXPECT_EQ(d->params_schema, r.schema);
  }
}

// Rows whose keys and defaults are fixed by the detector they describe (the
// pattern detectors, the candlestick patterns of the candlestick strategy).
TEST(IndicatorRegistry, DetectorSchemas) {
  // Exact schema texts for the detector rows; every default here is bare, numbers under 1 are
  // written with a leading 0 and whole numbers without a point.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"stars",
       R"({"type":"object","properties":{"bodyRatioThreshold":{"type":"number","default":0.3},"gapThreshold":{"type":"number","default":0.001}}})"},
      {"triangles",
       R"({"type":"object","properties":{"minPoints":{"type":"integer","default":4},"tolerance":{"type":"number","default":0.01},"convergenceTolerance":{"type":"number","default":0.001}}})"},
      {"wedges",
       R"({"type":"object","properties":{"minPoints":{"type":"integer","default":4},"slopeTolerance":{"type":"number","default":0.0001}}})"},
      {"flags_pennants",
       R"({"type":"object","properties":{"poleLength":{"type":"integer","default":10},"consolidationBars":{"type":"integer","default":10},"breakoutThreshold":{"type":"number","default":0.02}}})"},
      {"power_of_three",
       R"({"type":"object","properties":{"accumulationPeriod":{"type":"integer","default":20},"accumulationThreshold":{"type":"number","default":0.015},"manipulationThreshold":{"type":"number","default":0.005},"manipulationBars":{"type":"integer","default":5}}})"},
      {"broadening",
       R"({"type":"object","properties":{"minPoints":{"type":"integer","default":3},"tolerance":{"type":"number","default":0.0005},"lookback":{"type":"integer","default":120}}})"},
      {"bump_and_run",
       R"({"type":"object","properties":{"leadInBars":{"type":"integer","default":20},"minSlope":{"type":"number","default":0.001},"bumpThreshold":{"type":"number","default":0.03},"lookback":{"type":"integer","default":80}}})"},
      {"channels",
       R"({"type":"object","properties":{"minPoints":{"type":"integer","default":3},"minSlope":{"type":"number","default":0.0005},"parallelismTolerance":{"type":"number","default":0.5},"lookback":{"type":"integer","default":120}}})"},
      {"spinning_top",
       R"({"type":"object","properties":{"bodyRatio":{"type":"number","default":0.3},"trendBars":{"type":"integer","default":5}}})"},
      {"long_legged_doji",
       R"({"type":"object","properties":{"bodyRatio":{"type":"number","default":0.1},"shadowMultiplier":{"type":"number","default":2},"trendBars":{"type":"integer","default":5}}})"},
  };
  for (const auto& [id, schema] : rows) EXPECT_EQ(indicator(id)->params_schema, schema) << id;
  // The dragonfly and gravestone doji rows must carry the same schema text as long_legged_doji.
  for (std::string_view id : {"dragonfly_doji", "gravestone_doji"}) {
    EXPECT_EQ(indicator(id)->params_schema, indicator("long_legged_doji")->params_schema) << id;
  }
  EXPECT_EQ(indicator("larsson")->description, "Larsson signal indicator using SMMA crossovers");
  EXPECT_EQ(indicator("stars")->name, "Stars");
  EXPECT_EQ(indicator("stars")->description, "Morning star and evening star patterns");
}

// Exactly these 23 ids have an empty schema; with 177 rows this leaves the 154 schemas the form
// test counts.
TEST(IndicatorRegistry, EmptySchemas) {
  const std::set<std::string_view> expected = {
      "larsson", "balance_of_power", "chande_forecast_oscillator", "fibonacci_pivot_points",
      "camarilla_pivot_points", "pivot_points", "since", "typical_price", "tr", "true_range",
      "accumulation_distribution", "ad", "obv", "on_balance_volume", "volume_price_trend", "vpt",
      "bullish_engulfing", "bearish_engulfing", "linear_regression", "piercing_line", "dark_cloud_cover",
      "advance_decline_line", "mcclellan_oscillator"};
  // Collected as a set so the comparison does not depend on table order.
  std::set<std::string_view> empty;
  for (const auto& d : indicator_table()) {
    if (d.params_schema.empty()) empty.insert(d.id);
  }
  EXPECT_EQ(empty, expected);
}

// Every schema is compact JSON of the one form
// {"type":"object","properties":{"key":{"type":T[,"description":D],"default":V},...}}.
TEST(IndicatorRegistry, SchemaForm) {
  // The fixed prefix every non-empty schema must begin with; the properties body follows it
  // directly.
  const std::string head = R"({"type":"object","properties":{)";
  std::map<std::string, int> types;
  int properties = 0, described = 0, schemas = 0;
  for (const auto& d : indicator_table()) {
    if (d.params_schema.empty()) continue;
    ++schemas;
    // Tags every failure below with the row's id.
    SCOPED_TRACE(std::string(d.id));
    const std::string text(d.params_schema);
    ASSERT_TRUE(text.starts_with(head));
    // The two closing braces end the properties object and the outer object.
    ASSERT_TRUE(text.ends_with("}}"));
    EXPECT_FALSE(has_blank_outside_strings(text));
    // The parser confirms the text is valid JSON; the hand reader below checks the exact layout,
    // which the parser does not care about.
    const auto parsed = velmora_core::parse_json(text);
    ASSERT_TRUE(parsed.has_value());
    // The outer object may hold only its two members, type and properties.
    ASSERT_EQ(parsed->as_object().size(), 2u);
    // The properties body must be a comma-separated run of properties.
    const std::string body = text.substr(head.size(), text.size() - head.size() - 2);
    // The matched properties are joined again with single commas; equality with the body at the
    // end shows nothing between them was skipped or left over.
    std::string rebuilt;
    // Distinct keys; their count must match the members the parser reports for properties.
    std::set<std::string> keys;
    for (std::size_t pos = 0; pos < body.size();) {
      const auto m = read_property(body, pos);
      if (!m) {
        ADD_FAILURE() << "not a property: " << body.substr(pos);
        break;
      }
      // After a property the body must end or go on with a comma, consumed here; a trailing comma
      // ends the loop with that comma missing from rebuilt, so the final comparison fails.
      if (pos < body.size() && body[pos++] != ',') {
        ADD_FAILURE() << "no comma after " << m->text;
        break;
      }
      if (!rebuilt.empty()) rebuilt += ',';
      rebuilt += m->text;
      keys.insert(std::string(m->key));
      ++types[std::string(m->type)];
      ++properties;
      if (m->described) ++described;
      const std::string type(m->type), value(m->value);
      // An integer default is digits only: no sign, point or exponent.
      if (type == "integer") {
        EXPECT_TRUE(std::all_of(value.begin(), value.end(), ::isdigit)) << value;
      }
      if (type == "boolean") {
        EXPECT_TRUE(value == "true" || value == "false") << value;
      }
      // A string default must be quoted.
      if (type == "string") {
        EXPECT_EQ(value.front(), '"');
      }
      // Number properties may have quoted text defaults, such as mfi's "typical"; only bare ones
      // are checked.
      if (type == "number" && value.front() != '"') {
        // a whole number is written without a decimal point
        const double x = std::stod(value);
        // A point appears exactly when the value is not whole: 2 passes, 0.02 passes, and 2.0
        // fails since it is whole yet has a point.
        EXPECT_EQ(value.find('.') == std::string::npos, x == static_cast<double>(static_cast<long long>(x))) << value;
      }
    }
    EXPECT_EQ(rebuilt, body);
    EXPECT_EQ(keys.size(), parsed->find("properties")->as_object().size());
  }
  // 154 is the 177 rows less the 23 with an empty schema.
  EXPECT_EQ(schemas, 154);
  // The per-type counts add to this total, 213 + 91 + 2 + 2 = 308, and 46 of these properties
  // carry a description.
  EXPECT_EQ(properties, 308);
  EXPECT_EQ(described, 46);
  EXPECT_EQ(types["integer"], 213);
  EXPECT_EQ(types["number"], 91);
  EXPECT_EQ(types["string"], 2);
  EXPECT_EQ(types["boolean"], 2);
}

// A number-typed property may take a text default, and these aliases share their target's schema
// text; bb's stdDev is whole, so its default is written 2.
TEST(IndicatorRegistry, NumberPropertiesWithTextDefaults) {
  EXPECT_NE(indicator("mfi")->params_schema.find(R"("priceSource":{"type":"number","default":"typical"})"),
            std::string_view::npos);
  EXPECT_EQ(indicator("mfi")->params_schema, indicator("money_flow_index")->params_schema);
  EXPECT_EQ(indicator("vwap")->params_schema, indicator("volume_weighted_average_price")->params_schema);
  EXPECT_NE(indicator("bb")->params_schema.find(R"("stdDev":{"type":"number","default":2})"), std::string_view::npos);
}

TEST(IndicatorRegistry, Aliases) {
  struct Alias {
    std::string_view id, name, target;
  };
  // 32 entries of alias id, its display name and the row it stands for; power_of_three has two
  // aliases.
  const Alias aliases[] = {
      {"cmo", "Chaikin Oscillator", "chaikin_oscillator"},
      {"ichimoku", "Ichimoku", "ichimoku_cloud"},
      {"pvo", "Percentage Volume Oscillator", "percentage_volume_oscillator"},
      {"uo", "Ultimate Oscillator", "ultimate_oscillator"},
      {"tmo", "TMO", "tarsel_momentum_oscillator"},
      {"kaufman_adaptive_moving_average", "Kaufman Adaptive Moving Average", "kama"},
      {"er", "Efficiency Ratio", "kaufman_efficiency_ratio"},
      {"rolling_moving_average", "Rolling Moving Average", "rma"},
      {"ab", "Acceleration Bands", "acceleration_bands"},
      {"atr", "ATR", "average_true_range"},
      {"bbw", "Bollinger Bands Width", "bollinger_bands_width"},
      {"ce", "Chandelier Exit", "chandelier_exit"},
      {"dc", "Donchian Channel", "donchian_channel"},
      {"dev", "Mean Absolute Deviation", "mean_absolute_deviation"},
      {"kc", "Keltner Channel", "keltner_channel"},
      {"mstd", "Moving Standard Deviation", "moving_standard_deviation"},
      {"po", "Projection Oscillator", "projection_oscillator"},
      {"tr", "True Range", "true_range"},
      {"ui", "Ulcer Index", "ulcer_index"},
      {"zs", "Z-Score", "z_score"},
      {"twp", "TWP", "tarsel_width_percentile"},
      {"ad", "Accumulation Distribution", "accumulation_distribution"},
      {"cmf", "Chaikin Money Flow", "chaikin_money_flow"},
      {"emv", "Ease of Movement", "ease_of_movement"},
      {"fi", "Force Index", "force_index"},
      {"mfi", "Money Flow Index", "money_flow_index"},
      {"nvi", "Negative Volume Index", "negative_volume_index"},
      {"vpt", "Volume Price Trend", "volume_price_trend"},
      {"vs", "Volume Surge", "volume_surge"},
      {"bos", "BOS", "break_of_structure"},
      {"po3", "PO3", "power_of_three"},
      {"amd", "AMD", "power_of_three"},
  };
  int alias_descriptions = 0;
  // Adds 1 for each row whose description begins "Alias for "; the total must equal the 32 listed
  // aliases, each checked below to have such a description, so no other row may.
  for (const auto& d : indicator_table()) alias_descriptions += d.description.starts_with("Alias for ");
  EXPECT_EQ(alias_descriptions, 32);
  for (const Alias& a : aliases) {
    SCOPED_TRACE(std::string(a.id));
    const auto* d = indicator(a.id);
    const auto* t = indicator(a.target);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(d->name, a.name);
    // An alias takes the category and the exact schema text of its target.
    EXPECT_EQ(d->category, t->category);
    EXPECT_EQ(d->params_schema, t->params_schema);
    // kaufman_adaptive_moving_average is the one exception: its description names KAMA although
    // its target kama has the full name "Kaufman Adaptive Moving Average".
    const std::string expected =
        a.id == "kaufman_adaptive_moving_average" ? "Alias for KAMA" : "Alias for " + std::string(t->name);
    EXPECT_EQ(d->description, expected);
    // An alias stands directly before or after its target, which the signed difference of -1 or 1
    // allows; amd is two after power_of_three because po3 sits between them, as the check after
    // the loop requires.
    const auto distance = static_cast<long>(position(a.id)) - static_cast<long>(position(a.target));
    EXPECT_TRUE(distance == 1 || distance == -1 || (a.id == "amd" && distance == 2));
  }
  EXPECT_EQ(position("amd"), position("po3") + 1);
  EXPECT_EQ(indicator("kama")->name, "Kaufman Adaptive Moving Average");
}

// A declaration gives its registry rows in place: aliases marked first stand
// before it, the others after it in their order; an alias takes the
// indicator's display name and "Alias for {name}" unless it states its own,
// and every row shares the indicator's schema source.
namespace toy {
namespace declare = indicators_core::declare;
// Toy indicator with three aliases: b1 is marked to stand first and has its own display name, b3
// gives its own description, and b2 takes everything from Bands.
struct Bands {
  static constexpr std::string_view id = "bands";
  static constexpr std::string_view name = "Bands";
  static constexpr std::string_view description = "Upper and lower bands";
  static constexpr std::array<declare::Alias, 3> aliases{
      declare::Alias("b2"), declare::Alias("b1").named("B1").listed_first().without_function(),
      declare::Alias("b3").described("Bands again")};
};
// Toy indicator with no aliases member, giving a single row.
struct Line {
  static constexpr std::string_view id = "line";
  static constexpr std::string_view name = "Line";
  static constexpr std::string_view description = "One line";
};
}  // namespace toy

TEST(IndicatorDeclarations, RowsInPlace) {
  namespace declare = indicators_core::declare;
  // Built at compile time: Line's one row, then Bands with its aliases, all in category "demo".
  constexpr auto rows = declare::rows_of(declare::Family<toy::Line, toy::Bands>{}, "demo");
  // One row for Line plus Bands and its three aliases.
  static_assert(rows.size() == 5);
  // b1 comes before bands because it is marked listed_first; b2 and b3 follow in their declared
  // order, though b2 was declared ahead of b1.
  const std::string_view ids[] = {"line", "b1", "bands", "b2", "b3"};
  const std::string_view names[] = {"Line", "B1", "Bands", "Bands", "Bands"};
  // An empty description is made "Alias for {alias_of}" by the registry.
  const std::string_view descriptions[] = {"One line", "", "Upper and lower bands", "", "Bands again"};
  // alias_of names the indicator only for b1 and b2; b3, which has its own description, leaves it
  // empty like the indicator rows.
  const std::string_view alias_of[] = {"", "Bands", "", "Bands", ""};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].id, ids[i]);
    EXPECT_EQ(rows[i].name, names[i]);
    EXPECT_EQ(rows[i].category, "demo");
    EXPECT_EQ(rows[i].description, descriptions[i]);
    EXPECT_EQ(rows[i].alias_of, alias_of[i]);
    // Neither toy type declares a schema, so every row's schema.make is null.
    EXPECT_EQ(rows[i].schema.make, nullptr);
  }
}

// Two ids can share a display name and description without being alias rows; linreg and
// linear_regression share a name yet sit in different categories.
TEST(IndicatorRegistry, SharedDisplayNames) {
  EXPECT_EQ(indicator("bb")->name, "Bollinger Bands");
  EXPECT_EQ(indicator("bollinger_bands")->name, "Bollinger Bands");
  EXPECT_EQ(indicator("bb")->description, "Bollinger Bands");
  EXPECT_EQ(indicator("bollinger_bands")->description, "Bollinger Bands");
  EXPECT_EQ(indicator("linreg")->name, "Linear Regression");
  EXPECT_EQ(indicator("linear_regression")->name, "Linear Regression");
  EXPECT_EQ(indicator("linreg")->category, "trend");
  EXPECT_EQ(indicator("linear_regression")->category, "patterns");
}

// -- factors ------------------------------------------------------------------

TEST(FactorRegistry, CountsIdsKindAndFlags) {
  // 72 factor rows with 72 distinct ids, all of kind "factor"; exactly five rows have needs_prices
  // set.
  const auto t = factor_table();
  ASSERT_EQ(t.size(), 72u);
  std::set<std::string_view> ids, needs_prices;
  for (const auto& d : t) {
    ids.insert(d.id);
    EXPECT_EQ(d.kind, "factor") << d.id;
    if (d.needs_prices) needs_prices.insert(d.id);
  }
  EXPECT_EQ(ids.size(), 72u);
  EXPECT_EQ(needs_prices, (std::set<std::string_view>{"price_to_earnings", "dividend_yield", "margin_of_safety",
                                                      "price_to_affo", "analyst_target_upside"}));
}

// Starts a new block each time the category changes, so a category split into two runs would
// appear twice and fail; the expected sizes add up to 72.
TEST(FactorRegistry, CategoriesInOrderOfFirstAppearance) {
  std::vector<std::pair<std::string_view, int>> blocks;
  for (const auto& d : factor_table()) {
    if (blocks.empty() || blocks.back().first != d.category) blocks.emplace_back(d.category, 0);
    ++blocks.back().second;
  }
  const std::vector<std::pair<std::string_view, int>> expected = {
      {"value", 20},     {"quality", 16}, {"growth", 14}, {"solvency", 4},     {"shareholder", 4}, {"reit", 2},
      {"composite", 3}, {"event", 1},    {"expectations", 2}, {"onchain", 4}, {"prediction", 2}};
  EXPECT_EQ(blocks, expected);
}

// The factor listing is the table reversed: odds_momentum is table row 71 and price_to_earnings
// row 0.
TEST(FactorRegistry, ListingIsMostRecentFirst) {
  const auto list = get_factor_descriptors();
  ASSERT_EQ(list.size(), 72u);
  EXPECT_EQ(list[0]->id, "odds_momentum");
  EXPECT_EQ(list[1]->id, "prediction_market_odds");
  EXPECT_EQ(list.back()->id, "price_to_earnings");
  // Within the value block the order is reversed as well: value[19] is table row 0, and value[0]
  // is row 19, the last value row.
  std::vector<std::string_view> value;
  for (const auto* d : list) {
    if (d->category == "value") value.push_back(d->id);
  }
  ASSERT_EQ(value.size(), 20u);
  EXPECT_EQ(value[0], "price_to_earnings_ratio");
  EXPECT_EQ(value[1], "price_to_book_ratio");
  EXPECT_EQ(value[2], "book_value_per_share");
  EXPECT_EQ(value[17], "price_to_sales");
  EXPECT_EQ(value[19], "price_to_earnings");
}

// Only 8 factors have a schema; operator[] on a missing id inserts an empty entry, which then
// fails its comparison.
TEST(FactorRegistry, Schemas) {
  std::map<std::string_view, std::string_view> schemas;
  for (const auto& d : factor_table()) {
    if (!d.params_schema.empty()) schemas.emplace(d.id, d.params_schema);
  }
  EXPECT_EQ(schemas.size(), 8u);
  EXPECT_EQ(schemas["eps_avg"],
            R"({"type":"object","properties":{"periods":{"type":"integer","description":"Number of filings for rolling average","default":4}}})");
  EXPECT_EQ(schemas["active_address_growth"],
            R"({"type":"object","properties":{"period":{"type":"number","description":"Number of days for growth comparison","default":30}}})");
  EXPECT_EQ(schemas["odds_momentum"],
            R"({"type":"object","properties":{"period":{"type":"integer","description":"Number of periods back for odds change","default":1}}})");
  // All 8 schemas must parse as JSON; unlike the indicator schemas, their layout is not checked
  // here.
  for (const auto& [id, text] : schemas) EXPECT_TRUE(velmora_core::parse_json(text).has_value()) << id;
}

// Spot checks of single rows by table index; index 24 lies in the quality block, which spans
// indices 20 to 35.
TEST(FactorRegistry, Rows) {
  const auto t = factor_table();
  EXPECT_EQ(t[0].id, "price_to_earnings");
  EXPECT_EQ(t[0].name, "Price to Earnings");
  EXPECT_EQ(t[0].description, "Price-to-Earnings (P/E) ratio");
  EXPECT_EQ(t[24].id, "net_margin");
  EXPECT_EQ(t[24].name, "Net Profit Margin");
  EXPECT_EQ(t[71].id, "odds_momentum");
  EXPECT_EQ(t[71].description,
            "Prediction Market Odds Momentum: (currentPrice - priceNPeriodsBack) / priceNPeriodsBack");
}
