// Reading the input record lists (filings, factor values, earnings reports,
// on-chain and prediction-market samples, price bars) from JSON values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/config.hpp"
#include "core/json.hpp"
#include "factors/types.hpp"

using namespace factors_core::types::data;
using velmora_core::JsonValue;

namespace {

// The elements of a JSON array text, as argument extraction hands them over.
std::vector<JsonValue> list(std::string_view text) {
  // EXPECT rather than ASSERT, because the helper must return a value. On a parse failure it
  // returns an empty list, and the test fails on the message.
  auto v = velmora_core::parse_json(text);
  EXPECT_TRUE(v && v->is_array()) << text;
  return v ? v->as_array() : std::vector<JsonValue>{};
}

// Returns the reader's error text. It returns an empty string when the read wrongly succeeds, and
// the EXPECT has already flagged that.
template <class R>
std::string failure(std::string_view text, std::string_view name) {
  auto r = velmora_core::read_record_list<R>(list(text), name);
  EXPECT_FALSE(r.has_value()) << text;
  return r ? std::string() : r.error();
}

// The name defaults to "records", so only tests that check messages need to pass one. On failure
// the error text is printed and an empty vector is returned.
template <class R>
std::vector<R> read(std::string_view text, std::string_view name = "records") {
  auto r = velmora_core::read_record_list<R>(list(text), name);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error());
  return r ? std::move(*r) : std::vector<R>{};
}

// One input text and the exact error message it must produce, prefix included.
struct Case {
  const char* input;
  const char* message;
};

template <class R>
void expect_failures(std::string_view name, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // Labels any mismatch with the input that caused it, since one loop runs many cases.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure<R>(c.input, name), c.message);
  }
}

// The smallest valid fundamental point: all five fields, with an empty data object that leaves
// every figure absent.
constexpr const char* kGoodPoint = R"({"symbol":"AAA","date":1,"filing_date":2,"period":"Q1","data":{}})";

}  // namespace

TEST(RecordReaders, FundamentalPointFailures) {
  // The reader prefixes every message with "invalid " and the list name. Missing fields are
  // reported in the order symbol, date, filing_date, period, data: {"date":1,"data":{}} names
  // symbol, not filing_date, although filing_date sorts first. Keys are case-sensitive, so
  // "Symbol" counts as absent. The array form needs exactly five elements, and the data array
  // needs 39.
  expect_failures<FundamentalPoint>(
      "fundamentals",
      {
          {R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1"}])", "invalid fundamentals: missing field `data`"},
          // a wrong value that is present is reported before absent fields; keys in byte order
          {R"([{"symbol":5,"date":null}])", "invalid fundamentals: invalid type: null, expected f64"},
          {R"([{"symbol":5}])", "invalid fundamentals: invalid type: integer `5`, expected a string"},
          {R"([{"symbol":7,"date":1,"filing_date":2,"period":"Q1","data":{}}])",
           "invalid fundamentals: invalid type: integer `7`, expected a string"},
          {R"([{"symbol":1.5,"date":1,"filing_date":2,"period":"Q1","data":{}}])",
           "invalid fundamentals: invalid type: floating point `1.5`, expected a string"},
          {R"([{"symbol":"A","date":"2024-01-31","filing_date":2,"period":"Q1","data":{}}])",
           "invalid fundamentals: invalid type: string \"2024-01-31\", expected f64"},
          {R"([{"symbol":"A","date":1,"filing_date":2,"period":3,"data":{}}])",
           "invalid fundamentals: invalid type: integer `3`, expected a string"},
          {R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1","data":{"revenue":true}}])",
           "invalid fundamentals: invalid type: boolean `true`, expected f64"},
          {R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1","data":{"eps":"1.5"}}])",
           "invalid fundamentals: invalid type: string \"1.5\", expected f64"},
          {R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1","data":{"eps":[1]}}])",
           "invalid fundamentals: invalid type: sequence, expected f64"},
          {R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1","data":null}])",
           "invalid fundamentals: invalid type: null, expected struct FundamentalPointData"},
          {R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1","data":"x"}])",
           "invalid fundamentals: invalid type: string \"x\", expected struct FundamentalPointData"},
          {R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1","data":[1,2,3]}])",
           "invalid fundamentals: invalid length 3, expected struct FundamentalPointData with 39 elements"},
          {R"([{"Symbol":"A","date":1,"filing_date":2,"period":"Q1","data":{}}])",
           "invalid fundamentals: missing field `symbol`"},
          {R"([{"date":1,"data":{}}])", "invalid fundamentals: missing field `symbol`"},
          {R"([{"symbol":"A","date":1,"data":{}}])", "invalid fundamentals: missing field `filing_date`"},
          {R"([{"symbol":"A","date":null,"filing_date":2,"period":"Q1","data":{}}])",
           "invalid fundamentals: invalid type: null, expected f64"},
          {"[5]", "invalid fundamentals: invalid type: integer `5`, expected struct FundamentalPoint"},
          {"[null]", "invalid fundamentals: invalid type: null, expected struct FundamentalPoint"},
          {"[false]", "invalid fundamentals: invalid type: boolean `false`, expected struct FundamentalPoint"},
          {R"([["A",1,2,"Q1"]])", "invalid fundamentals: invalid length 4, expected struct FundamentalPoint with 5 elements"},
          {R"([["A",1,2,"Q1",{},1]])", "invalid fundamentals: invalid length 6, expected fewer elements in array"},
          {R"([[1,"A",2,"Q1",{}]])", "invalid fundamentals: invalid type: integer `1`, expected a string"},
      });
}

TEST(RecordReaders, FundamentalPointValues) {
  // Integers are read as f64, and eps null leaves the figure absent. Unknown keys such as "id",
  // "extra" and the camelCase "netIncome" are skipped, whatever their value. The second record
  // uses the five-element array form and a symbol with an escaped quote.
  auto points = read<FundamentalPoint>(
      R"([{"symbol":"AAA","date":-5,"filing_date":1.5,"period":"","data":{"revenue":100,"eps":null,"netIncome":3,
          "dividend_growth_5y":0.25,"id":[1,{"x":null}]},"extra":"ignored"},
          ["B\"b",9007199254740993,0,"FY",{}]])");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].symbol, "AAA");
  EXPECT_EQ(points[0].date, -5.0);
  EXPECT_EQ(points[0].filing_date, 1.5);
  EXPECT_EQ(points[0].period, "");
  EXPECT_EQ(points[0].data.revenue, 100.0);
  EXPECT_FALSE(points[0].data.eps.has_value());
  EXPECT_FALSE(points[0].data.net_income.has_value());  // camelCase keys are not figures
  EXPECT_EQ(points[0].data.dividend_growth_5y, 0.25);
  EXPECT_EQ(points[1].symbol, "B\"b");
  EXPECT_EQ(points[1].date, 9007199254740992.0);  // nearest float of 2^53 + 1
  EXPECT_EQ(points[1].period, "FY");
  EXPECT_FALSE(points[1].data.revenue.has_value());
}

TEST(RecordReaders, FundamentalPointDataArrayForm) {
  std::string figures = "[";
  // Even positions hold their own index and odd positions hold null. For example, i=0 gives "0",
  // i=1 gives "null" and i=20 gives "20", so each checked figure shows which position it is read
  // from.
  for (int i = 0; i < 39; ++i) figures += (i ? "," : "") + (i % 2 ? std::string("null") : std::to_string(i));
  figures += "]";
  auto points = read<FundamentalPoint>(R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1","data":)" + figures +
                                       "}]");
  ASSERT_EQ(points.size(), 1u);
  const auto& d = points[0].data;
  // Revenue sits at position 0, so the even rule gives 0. Cost of revenue sits at position 1 and
  // is absent.
  EXPECT_EQ(d.revenue, 0.0);
  EXPECT_FALSE(d.cost_of_revenue.has_value());
  EXPECT_EQ(d.gross_profit, 2.0);
  EXPECT_EQ(d.market_cap, 20.0);                  // position 20
  EXPECT_EQ(d.dividend_growth_5y, 38.0);          // position 38
  EXPECT_FALSE(d.dividend_growth_3y.has_value());  // position 37
  // Analyst target price is read from position 28, and asset turnover below from position 30.
  EXPECT_EQ(d.analyst_target_price, 28.0);
  EXPECT_EQ(d.rating, std::nullopt);
  EXPECT_EQ(d.asset_turnover, 30.0);

  std::string too_long = figures;
  // Inserts ",1" before the closing bracket, giving 40 figures. One too many is reported as
  // "expected fewer elements in array" rather than naming the count.
  too_long.insert(too_long.size() - 1, ",1");
  EXPECT_EQ(failure<FundamentalPoint>(
                R"([{"symbol":"A","date":1,"filing_date":2,"period":"Q1","data":)" + too_long + "}]", "points"),
            "invalid points: invalid length 40, expected fewer elements in array");
}

TEST(RecordReaders, EarlierFailureWins) {
  // a bad value inside the array form is reported before the array's shortness
  EXPECT_EQ(failure<Bar>("[[1, null, 3]]", "prices"), "invalid prices: invalid type: null, expected f64");
  // the first bad element ends the read; the message names no position
  EXPECT_EQ(failure<Bar>(R"([[1,2,3],[1,2,3,4,5,6],[1,2,3,4,5,6],"x"])", "prices"),
            "invalid prices: invalid length 3, expected struct Bar with 6 elements");
  // In the second record "symbol" sorts before "value" in byte order, so the integer symbol is
  // reported rather than the string value, although value is written first.
  EXPECT_EQ(failure<FactorPoint>(R"([{"symbol":"A","date":1,"value":2},{"value":"x","symbol":1}])", "factors"),
            "invalid factors: invalid type: integer `1`, expected a string");
}

TEST(RecordReaders, FactorPoint) {
  // The array form is symbol, date, value. A lone string is not a record.
  expect_failures<FactorPoint>(
      "factors", {
                     {R"([{"symbol":"A","date":1,"value":null}])", "invalid factors: invalid type: null, expected f64"},
                     {R"([{"symbol":"A","date":1}])", "invalid factors: missing field `value`"},
                     {R"([["A",1]])", "invalid factors: invalid length 2, expected struct FactorPoint with 3 elements"},
                     {R"(["A"])", "invalid factors: invalid type: string \"A\", expected struct FactorPoint"},
                 });
  // Object keys may come in any order, and both forms can be mixed in one list.
  auto points = read<FactorPoint>(R"([{"value":0.5,"date":7,"symbol":"X"},["Y",8,-1]])");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].symbol, "X");
  EXPECT_EQ(points[0].date, 7.0);
  EXPECT_EQ(points[0].value, 0.5);
  EXPECT_EQ(points[1].symbol, "Y");
  EXPECT_EQ(points[1].value, -1.0);
}

TEST(RecordReaders, EarningsReportPoint) {
  expect_failures<EarningsReportPoint>(
      "reports",
      {
          {"[null]", "invalid reports: invalid type: null, expected struct EarningsReportPoint"},
          {R"(["2024"])", "invalid reports: invalid type: string \"2024\", expected struct EarningsReportPoint"},
          // the array form has the date first and the symbol second
          {R"([["A",1,1.5,1.2]])", "invalid reports: invalid type: string \"A\", expected f64"},
          {R"([{"date":1,"symbol":"A","eps_actual":1}])", "invalid reports: missing field `eps_estimated`"},
          {R"([[1,"A",1.5]])", "invalid reports: invalid length 3, expected struct EarningsReportPoint with 4 elements"},
      });
  // The array form is read as date, symbol, eps_actual, eps_estimated. Integer 2 in the object
  // form becomes 2.0.
  auto reports = read<EarningsReportPoint>(R"([[1,"A",1.5,1.25],{"eps_estimated":2,"eps_actual":3,"symbol":"B","date":4}])");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].date, 1.0);
  EXPECT_EQ(reports[0].symbol, "A");
  EXPECT_EQ(reports[0].eps_actual, 1.5);
  EXPECT_EQ(reports[0].eps_estimated, 1.25);
  EXPECT_EQ(reports[1].symbol, "B");
  EXPECT_EQ(reports[1].eps_estimated, 2.0);
}

TEST(RecordReaders, OnChainDataPoint) {
  // The array form is time, metric, value. Both four elements and zero elements are rejected. A
  // bare number is named as "floating point" in the message.
  expect_failures<OnChainDataPoint>(
      "on_chain_data",
      {
          {R"([{"time":1,"metric":5,"value":2}])", "invalid on_chain_data: invalid type: integer `5`, expected a string"},
          {R"([{"time":1,"value":2}])", "invalid on_chain_data: missing field `metric`"},
          {R"([[1,"m",2,3]])", "invalid on_chain_data: invalid length 4, expected fewer elements in array"},
          {"[{}]", "invalid on_chain_data: missing field `time`"},
          {"[[]]", "invalid on_chain_data: invalid length 0, expected struct OnChainDataPoint with 3 elements"},
          {"[1.5]", "invalid on_chain_data: invalid type: floating point `1.5`, expected struct OnChainDataPoint"},
      });
  // A metric is any string.
  auto points = read<OnChainDataPoint>(R"([{"time":1,"metric":"active_addresses","value":2},[3,"tx",4]])");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].metric, "active_addresses");
  EXPECT_EQ(points[1].time, 3.0);
  EXPECT_EQ(points[1].value, 4.0);
}

TEST(RecordReaders, PredictionMarketPoint) {
  // The key must be "market_id": the camelCase "marketId" counts as missing. One bad record fails
  // the whole list, even after a good one.
  expect_failures<PredictionMarketPoint>(
      "prediction_data",
      {
          {R"([{"time":1}])", "invalid prediction_data: missing field `market_id`"},
          {R"([{"time":1,"market_id":"m","price":0.5,"volume":"10"}])",
           "invalid prediction_data: invalid type: string \"10\", expected f64"},
          {R"([{"time":1,"marketId":"m","price":0.5,"volume":1}])", "invalid prediction_data: missing field `market_id`"},
          {R"([{}])", "invalid prediction_data: missing field `time`"},
          {R"([[1,"m",0.5]])",
           "invalid prediction_data: invalid length 3, expected struct PredictionMarketPoint with 4 elements"},
          {R"([{"time":1,"market_id":"m","price":0.5,"volume":1}, {"a":1}])",
           "invalid prediction_data: missing field `time`"},
      });
  // The array form is time, market_id, price, volume.
  auto points = read<PredictionMarketPoint>(R"([[1,"election",0.61,1000]])");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].market_id, "election");
  EXPECT_EQ(points[0].price, 0.61);
  EXPECT_EQ(points[0].volume, 1000.0);
}

TEST(RecordReaders, Bar) {
  // A bar has exactly six fields: time, open, high, low, close, volume. A nested object is named
  // "map" in the message.
  expect_failures<Bar>(
      "prices", {
                    {"[[1,2,3]]", "invalid prices: invalid length 3, expected struct Bar with 6 elements"},
                    {"[[1,2,3,4,5,6,7]]", "invalid prices: invalid length 7, expected fewer elements in array"},
                    {R"([{"time":1,"open":1,"high":1,"low":1,"close":1}])", "invalid prices: missing field `volume`"},
                    {R"([{"time":1,"open":1,"high":1,"low":1,"close":null,"volume":1}])",
                     "invalid prices: invalid type: null, expected f64"},
                    {R"([{"time":1,"open":1,"high":1,"low":1,"close":{},"volume":1}])",
                     "invalid prices: invalid type: map, expected f64"},
                    {R"([{"time":1,"open":1,"high":1,"low":1,"close":1,"volume":false}])",
                     "invalid prices: invalid type: boolean `false`, expected f64"},
                    {R"([{"Time":1,"open":1,"high":1,"low":1,"close":1,"volume":1}])",
                     "invalid prices: missing field `time`"},
                });
  // The "vwap" key is not a Bar field and is skipped. The object form is read whatever the key
  // order.
  auto bars = read<Bar>(R"([[1,2,3,0.5,2.5,100],{"volume":7,"close":6,"low":5,"high":4,"open":3,"time":2,"vwap":1}])");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].time, 1.0);
  EXPECT_EQ(bars[0].open, 2.0);
  EXPECT_EQ(bars[0].high, 3.0);
  EXPECT_EQ(bars[0].low, 0.5);
  EXPECT_EQ(bars[0].close, 2.5);
  EXPECT_EQ(bars[0].volume, 100.0);
  EXPECT_EQ(bars[1].time, 2.0);
  EXPECT_EQ(bars[1].volume, 7.0);
}

TEST(RecordReaders, EmptyListAndGoodFixture) {
  // An empty array is a valid empty list, not an error.
  EXPECT_TRUE(read<FundamentalPoint>("[]").empty());
  EXPECT_TRUE(read<Bar>("[]").empty());
  // Two copies of the fixture give two records, so identical records are not merged.
  EXPECT_EQ(read<FundamentalPoint>(std::string("[") + kGoodPoint + "," + kGoodPoint + "]").size(), 2u);
}

TEST(RecordReaders, SingleRecordKinds) {
  // A record read consumes its value: texts move out of the JSON value.
  JsonValue v = *velmora_core::parse_json(R"({"symbol":"MOVED","date":1,"value":2})");
  // The value is passed as an rvalue, so its texts may be moved out rather than copied.
  auto r = velmora_core::read_record<FactorPoint>(std::move(v));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->symbol, "MOVED");
  // A single record's error has no "invalid <name>:" prefix. read_record_list adds that prefix.
  EXPECT_EQ(velmora_core::read_record<FactorPoint>(JsonValue(2.5)).error(),
            "invalid type: floating point `2.5`, expected struct FactorPoint");
  // A 64-bit integer is described as "integer" with its sign, and a double as "floating point"
  // with its shortest text.
  EXPECT_EQ(velmora_core::read_record<FactorPoint>(JsonValue(std::int64_t{-3})).error(),
            "invalid type: integer `-3`, expected struct FactorPoint");
}
