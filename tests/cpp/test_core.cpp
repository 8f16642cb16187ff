/*
 * Tests the core helpers the configuration and indicator code build on: number formatting for
 * messages, JSON reading and writing, configuration structs read from JSON with their error texts,
 * schema and defaults, error texts, packed number lists and matrices. A configuration struct has
 * optional members, a static name and a constexpr fields() table that binds each JSON key to a
 * member. read_config, config_schema_text, config_to_json and setting all work from that table.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/config.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "indicators/error.hpp"
#include "strategies/framework/error.hpp"

using namespace velmora_core;

// Whole numbers keep a ".0". Exponent form starts at 1e16 and below 1e-5, so 0.00001 stays plain
// and 2.5e-6 does not. The exponent has no padding and no plus sign when negative.
TEST(Format, FloatsInMessages) {
  EXPECT_EQ(format_float(14.0), "14.0");
  EXPECT_EQ(format_float(2.5), "2.5");
  EXPECT_EQ(format_float(0.001), "0.001");
  EXPECT_EQ(format_float(100000.0), "100000.0");
  EXPECT_EQ(format_float(1e16), "1e+16");
  EXPECT_EQ(format_float(1.5e20), "1.5e+20");
  EXPECT_EQ(format_float(1e-7), "1e-7");
  EXPECT_EQ(format_float(2.5e-6), "2.5e-6");
  EXPECT_EQ(format_float(0.00001), "0.00001");
  EXPECT_EQ(format_float(0.0), "0.0");
  EXPECT_EQ(format_float(-3.25), "-3.25");
  EXPECT_EQ(format_float(123456789012345.0), "123456789012345.0");
  EXPECT_EQ(format_float(1234567890123456.0), "1234567890123456.0");
}

// format_plain never uses an exponent and drops a trailing ".0", so 1e20 is written out in all 21
// digits.
TEST(Format, PlainFloats) {
  EXPECT_EQ(format_plain(100.0), "100");
  EXPECT_EQ(format_plain(0.5), "0.5");
  EXPECT_EQ(format_plain(0.0), "0");
  EXPECT_EQ(format_plain(1e20), "100000000000000000000");
  EXPECT_EQ(format_plain(1e-7), "0.0000001");
}

TEST(Format, Unexpected) {
  EXPECT_EQ(describe_unexpected(JsonValue()), "null");
  EXPECT_EQ(describe_unexpected(JsonValue(true)), "boolean `true`");
  EXPECT_EQ(describe_unexpected(JsonValue(std::int64_t{-3})), "integer `-3`");
  EXPECT_EQ(describe_unexpected(JsonValue(std::string("a\"b\\\n\x01'"))), "string \"a\\\"b\\\\\\n\\u{1}'\"");
  EXPECT_EQ(describe_unexpected(JsonValue(JsonArray{})), "sequence");
  EXPECT_EQ(describe_unexpected(JsonValue(JsonObject{})), "map");
}

// Object keys come out sorted (max, min, param_name, step), and the integer or float form of each
// number survives: 5.0 stays 5.0 and 30 stays 30. A malformed text gives a falsy result.
TEST(Json, RoundTrip) {
  auto v = parse_json(R"([{"param_name": "period", "min": 5.0, "max": 30, "step": -1}])");
  ASSERT_TRUE(v);
  EXPECT_EQ(write_json(*v), R"([{"max":30,"min":5.0,"param_name":"period","step":-1}])");
  EXPECT_FALSE(parse_json("[1,"));
  EXPECT_FALSE(parse_json("{\"a\" 1}"));
}

// The optional third argument of field is a description that appears in the schema.
struct ThreeFields {
  std::optional<std::uint32_t> period;
  std::optional<double> oversold;
  std::optional<std::string> source;
  static constexpr std::string_view name = "ThreeFields";
  static constexpr auto fields() {
    return std::array{field("period", &ThreeFields::period), field("oversold", &ThreeFields::oversold, "Lower level"),
                      field("source", &ThreeFields::source)};
  }
};

// The object form matches members by key and leaves missing keys unset. The array form matches
// them by position, and a null leaves that member unset.
TEST(Config, ReadsObjectAndArrayForms) {
  auto r = read_config<ThreeFields>(*parse_json(R"({"period": 14, "oversold": 25})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->period, 14u);
  EXPECT_EQ(r->oversold, 25.0);
  EXPECT_FALSE(r->source);
  auto a = read_config<ThreeFields>(*parse_json(R"([14, null, "x"])"));
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->oversold);
  EXPECT_EQ(a->source, "x");
}

// A float is the wrong type for a u32 even when it is whole, while an integer out of range is a
// wrong value: -1 and 2^32 = 4294967296. The array form must have exactly one element per field,
// and too few and too many give different texts.
TEST(Config, ReasonTexts) {
  auto reason = [](const char* text) { return read_config<ThreeFields>(*parse_json(text)).error(); };
  EXPECT_EQ(reason(R"({"period": 14.0})"), "invalid type: floating point `14.0`, expected u32");
  EXPECT_EQ(reason(R"({"period": -1})"), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(reason(R"({"period": 4294967296})"), "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(reason(R"({"foo": 1})"), "unknown field `foo`, expected one of `period`, `oversold`, `source`");
  EXPECT_EQ(reason(R"([1])"), "invalid length 1, expected struct ThreeFields with 3 elements");
  EXPECT_EQ(reason(R"([1, 2, "a", 4])"), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(reason(R"("x")"), "invalid type: string \"x\", expected struct ThreeFields");
  EXPECT_EQ(reason(R"({"source": 5})"), "invalid type: integer `5`, expected a string");
}

// Properties are listed in key order, each typed as its kind or null. A u32 member adds format
// uint32 and minimum 0.0. additionalProperties false matches the refusal of unknown fields.
// config_to_json writes an unset member as null instead of leaving it out.
TEST(Config, SchemaAndJson) {
  EXPECT_EQ(config_schema_text<ThreeFields>("Three fields"),
            R"({"$schema":"http://json-schema.org/draft-07/schema#","title":"ThreeFields","description":"Three fields",)"
            R"("type":"object","properties":{"oversold":{"description":"Lower level","type":["number","null"],)"
            R"("format":"double"},"period":{"type":["integer","null"],"format":"uint32","minimum":0.0},)"
            R"("source":{"type":["string","null"]}},"additionalProperties":false})");
  ThreeFields t{14, std::nullopt, "close"};
  EXPECT_EQ(write_json(config_to_json(t)), R"({"oversold":null,"period":14,"source":"close"})");
}

// Two fields of each kind with different defaults, so that a row found by
// its kind alone, or the first row of a kind, answers the wrong default.
struct TwoOfEach {
  std::optional<std::uint32_t> fast;
  std::optional<std::uint32_t> slow;
  std::optional<double> width;
  std::optional<double> shift;
  std::optional<std::uint32_t> limit;
  static constexpr std::string_view name = "TwoOfEach";
  static constexpr auto fields() {
    // fallback declares the default that setting answers for an unset member; limit has none.
    return std::array{field("fast", &TwoOfEach::fast).fallback(12), field("slow", &TwoOfEach::slow).fallback(26),
                      field("width", &TwoOfEach::width).fallback(2.5),
                      field("shift", &TwoOfEach::shift).fallback(-3),  // an integer default of a float field
                      field("limit", &TwoOfEach::limit)};
  }
};

// setting answers the member's value when both the configuration and the member are set, and
// otherwise the member's declared fallback. Its type is the member's plain value type.
TEST(Config, SettingIsTheValueElseTheDeclaredDefault) {
  const std::optional<TwoOfEach> absent;
  const std::optional<TwoOfEach> unset = TwoOfEach{};
  const std::optional<TwoOfEach> set = TwoOfEach{.fast = 0, .slow = 40, .width = 0.0, .shift = 0.125, .limit = 1};
  static_assert(std::is_same_v<decltype(setting<&TwoOfEach::slow>(absent)), std::uint32_t>);
  static_assert(std::is_same_v<decltype(setting<&TwoOfEach::width>(absent)), double>);

  for (const auto& config : {absent, unset}) {
    EXPECT_EQ(setting<&TwoOfEach::fast>(config), 12u);
    EXPECT_EQ(setting<&TwoOfEach::slow>(config), 26u);
    EXPECT_EQ(setting<&TwoOfEach::width>(config), 2.5);
    // The integer fallback -3 of a double member comes back as -3.0.
    EXPECT_EQ(setting<&TwoOfEach::shift>(config), -3.0);
  }
  // A set value is answered as it is, a zero too (the callers refuse it).
  EXPECT_EQ(setting<&TwoOfEach::fast>(set), 0u);
  EXPECT_EQ(setting<&TwoOfEach::slow>(set), 40u);
  EXPECT_EQ(setting<&TwoOfEach::width>(set), 0.0);
  EXPECT_EQ(setting<&TwoOfEach::shift>(set), 0.125);
  // One member set, the others still take their defaults.
  std::optional<TwoOfEach> partly = TwoOfEach{};
  partly->slow = 5;
  partly->shift = 1.5;
  EXPECT_EQ(setting<&TwoOfEach::fast>(partly), 12u);
  EXPECT_EQ(setting<&TwoOfEach::slow>(partly), 5u);
  EXPECT_EQ(setting<&TwoOfEach::width>(partly), 2.5);
  EXPECT_EQ(setting<&TwoOfEach::shift>(partly), 1.5);

  // Found at compile time; a row without a default offers no setting.
  static_assert(setting<&TwoOfEach::slow>(std::optional<TwoOfEach>{}) == 26u);
  // A member without a fallback, such as limit, does not satisfy SettingWithDefault.
  static_assert(SettingWithDefault<&TwoOfEach::fast>);
  static_assert(!SettingWithDefault<&TwoOfEach::limit>);
}

// Computation passes its text through as it is, even an empty one.
TEST(Errors, DisplayTexts) {
  using namespace indicators_core;
  EXPECT_EQ(IndicatorError{InvalidPeriod{0}}.message(), "Period must be greater than 0, got 0");
  EXPECT_EQ((IndicatorError{InsufficientData{26, 10}}.message()), "Input array must have at least 26 elements, got 10");
  EXPECT_EQ(IndicatorError{NoInputs{}}.message(), "At least one array must be provided");
  EXPECT_EQ(IndicatorError{Computation{""}}.message(), "");
  std::vector<double> a(10), b(10), c(9);
  // The lengths 10, 10 and 9 give index 2 with length 9 against the expected 10.
  EXPECT_EQ(check_equal_lengths({a, b, c})->message(), "Arrays must have equal length: Array at index 2 has length 9, expected 10");
  auto s = strategies_core::StrategyError::insufficient_data("Insufficient data: x");
  // insufficient_data puts its own prefix in front of the text even when the text already starts
  // with it.
  EXPECT_EQ(s.message(), "Insufficient data: Insufficient data: x");
  EXPECT_EQ(strategies_core::StrategyError::from(IndicatorError{InvalidPeriod{0}}).code(), 0u);
}

// Packed numbers read, write and describe themselves as the array of the
// same floats with a null for each NaN.
TEST(Json, PackedNumbersStandForTheirArray) {
  // The cases cover an empty list, -0.0, a value near the largest double, NaNs, and values whose
  // formatting needs care. A NaN must write as the array's null.
  const double nan = std::nan("");
  const std::vector<std::vector<double>> cases = {
      {}, {1.5, -0.0, 2e300}, {1.0, nan, 3.0}, {nan}, {0.1, 0.2, 1e-7, 100000.0}};
  for (const auto& values : cases) {
    // A packed value holds a NumberList rather than elements, so is_array is false while
    // number_list is set.
    const JsonValue packed = JsonValue::packed(NumberList(values.begin(), values.end()));
    JsonArray elements;
    for (double x : values) elements.emplace_back(x);
    const JsonValue array(elements);
    ASSERT_NE(packed.number_list(), nullptr);
    EXPECT_FALSE(packed.is_array());
    EXPECT_EQ(write_json(packed), write_json(array));
    EXPECT_EQ(wrong_type_reason(packed, "u32"), wrong_type_reason(array, "u32"));
    const auto floats = read_f64_list(packed), floats_of_array = read_f64_list(array);
    ASSERT_EQ(floats.has_value(), floats_of_array.has_value());
    if (floats) {
      ASSERT_EQ(floats->size(), values.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        // The sign bit is checked on its own because -0.0 == 0.0 compares equal.
        EXPECT_EQ(std::signbit((*floats)[i]), std::signbit(values[i]));
        EXPECT_EQ((*floats)[i], values[i]);
      }
    } else {
      EXPECT_EQ(floats.error(), floats_of_array.error());
    }
    const auto texts = read_string_list(packed), texts_of_array = read_string_list(array);
    ASSERT_EQ(texts.has_value(), texts_of_array.has_value());
    if (texts) {
      // Reading the list as strings succeeds only when it is empty. Any number is refused with the
      // same reason its array gives.
      EXPECT_TRUE(texts->empty());
    } else {
      EXPECT_EQ(texts.error(), texts_of_array.error());
    }
  }
}

TEST(Json, MatrixKeepsNullColumns) {
  // Rows are flattened row by row into values, and a null keeps its column as NaN. In [[1, null,
  // 2], [3, 4, 5]], values[1] is NaN and values[5] is row 1, column 2, which is 5.
  auto m = json_matrix(parse_json("[[1, null, 2], [3, 4, 5]]")->as_array());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->rows, 2u);
  EXPECT_EQ(m->columns, 3u);
  EXPECT_EQ(m->values[0], 1.0);
  EXPECT_TRUE(std::isnan(m->values[1]));
  EXPECT_EQ(m->values[5], 5.0);
  auto empty_rows = json_matrix(parse_json("[[], []]")->as_array());
  ASSERT_TRUE(empty_rows);
  EXPECT_EQ(empty_rows->columns, 0u);
  // A row whose length differs from the first row's is refused with both lengths.
  EXPECT_EQ(json_matrix(parse_json("[[1, 2], [3]]")->as_array()).error(), "invalid length: 1, but expected 2");
  // strings and booleans are left out of their row
  auto mixed = json_matrix(parse_json(R"([[1, "x", true, 2], [3, 4]])")->as_array());
  ASSERT_TRUE(mixed);
  // [1, "x", true, 2] keeps 1 and 2, so both rows have two columns.
  EXPECT_EQ(mixed->columns, 2u);
}
