// Documents of the quality strategies that Python cannot reach: the
// declarations of the three strategies that publish another strategy's
// defaults, and the shape of the family's table; and the lookup over every
// family's table.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <utility>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "strategies/fundamentals/descriptor.hpp"
#include "strategies/fundamentals/quality/quality.hpp"

namespace {

namespace fq = strategies_core::fundamentals::quality;
namespace tables = strategies_core::fundamentals::tables;
using strategies_core::fundamentals::DescriptorAccessor;
using strategies_core::fundamentals::find_descriptor;
using strategies_core::fundamentals::FundamentalDescriptor;
using velmora_core::write_json;

// Both descriptors of each pair are compared with one expected text, so a change to a lender's
// defaults has to be made in its borrowers too. The comparison is on the exact written text, so
// key order and number formatting count as much as the values.
TEST(QualityStrategyDocuments, BorrowedDefaultsEqualTheLendersDocuments) {
  const std::string checklist = R"({"optimization_bounds":[],"params":{"minCriteriaMet":7}})";
  const std::string growth =
      R"({"optimization_bounds":[],"params":{"growthPremium":0.05,"minCriteriaMet":2,"period":5}})";
  using Loan = std::pair<std::string_view, std::string_view>;  // borrower, lender
  // Each pair is borrower then lender. Bill Miller's document lends to two borrowers.
  for (auto [borrower, lender] : {Loan{"charlie_munger_strategy", "bill_miller_strategy"},
                                  Loan{"philip_fisher_strategy", "bill_miller_strategy"},
                                  Loan{"ebitda_growth_vs_competition_strategy",
                                       "revenue_growth_vs_competition_strategy"}}) {
    const FundamentalDescriptor* own = find_descriptor(borrower);
    const FundamentalDescriptor* lent = find_descriptor(lender);
    // ASSERT ends the test when a name is not found, so the dereferences below never touch a null
    // pointer.
    ASSERT_NE(own, nullptr) << borrower;
    ASSERT_NE(lent, nullptr) << lender;
    // Only the ebitda borrower takes the three-parameter growth document. The other two take the
    // checklist document with minCriteriaMet 7.
    const std::string expected = borrower.starts_with("ebitda") ? growth : checklist;
    EXPECT_EQ(write_json(own->defaults()), expected) << borrower;
    EXPECT_EQ(write_json(lent->defaults()), expected) << lender;
  }
}

TEST(QualityStrategyDocuments, TableListsEveryStrategyOnce) {
  // The quality family must hold exactly 24 rows.
  const auto rows = tables::quality();
  ASSERT_EQ(rows.size(), 24u);
  std::set<std::string_view> names;
  std::set<std::string_view> ids;
  for (DescriptorAccessor* row : rows) {
    // A row is an accessor that is called to yield its descriptor by reference.
    const FundamentalDescriptor& d = row();
    EXPECT_TRUE(d.function.ends_with("_strategy")) << d.function;
    EXPECT_TRUE(names.insert(d.function).second) << d.function;
    EXPECT_EQ(d.category, "fundamental");
    EXPECT_TRUE(ids.insert(d.id).second) << d.function;
    // The defaults must be an object whose optimization_bounds entry is an empty array.
    EXPECT_TRUE(d.defaults().as_object().at("optimization_bounds").as_array().empty()) << d.function;
  }
}

// Each Python function name is declared once across the families, and the
// lookup finds that declaration by its exact name only.
TEST(FundamentalStrategyTables, EveryNameIsDeclaredOnceAndFoundExactly) {
  // One set spans all four families, so a name repeated in two families fails as well as one
  // repeated inside a family.
  std::set<std::string_view> names;
  for (auto family : {tables::value, tables::quality, tables::growth, tables::blended}) {
    for (DescriptorAccessor* row : family()) {
      const FundamentalDescriptor& d = row();
      EXPECT_TRUE(names.insert(d.function).second) << d.function;
      // The lookup is checked by address: it must return the table's own descriptor, not an equal
      // copy.
      EXPECT_EQ(find_descriptor(d.function), &d) << d.function;
      EXPECT_FALSE(d.id.empty() || d.name.empty() || d.description.empty()) << d.function;
      EXPECT_FALSE(d.default_timeframes.empty()) << d.function;
    }
  }
  EXPECT_FALSE(names.empty());
  // A name missing its _strategy suffix is not found.
  EXPECT_EQ(find_descriptor("bill_miller"), nullptr);
  // A trailing space is not trimmed.
  EXPECT_EQ(find_descriptor("bill_miller_strategy "), nullptr);
  // The view is 21 characters, the 20 of the name plus a NUL, so the lookup must compare the full
  // length rather than stop at the NUL.
  EXPECT_EQ(find_descriptor(std::string_view("bill_miller_strategy\0", 21)), nullptr);
  EXPECT_EQ(find_descriptor(""), nullptr);
}

TEST(QualityStrategyRules, DefaultConstructedConfigsRunWithTheDefaults) {
  using factors_core::types::data::FactorPoint;
  using factors_core::types::data::FundamentalPoint;
  // FactorPoint is built as symbol, date, value. The default config rejects the value 0.15 and
  // accepts 0.16, while a config whose first field is 0.1 accepts both.
  const FactorPoint factors[] = {{"A", 0.0, 0.15}, {"A", 0.0, 0.16}};
  EXPECT_EQ(fq::quality_strategy(factors), (strategies_core::SignalSeries{0, 1}));
  EXPECT_EQ(fq::quality_strategy(factors, fq::QualityConfig{0.1, std::nullopt}),
            (strategies_core::SignalSeries{1, 1}));

  // Value-initialised, so every figure starts absent. Only the first point gets an operating cash
  // flow, and the point with none yields 0.
  FundamentalPoint p{};
  p.data.operating_cash_flow = 1.0;
  const FundamentalPoint points[] = {p, FundamentalPoint{}};
  EXPECT_EQ(fq::operating_cashflow_analysis_strategy(points), (strategies_core::SignalSeries{1, 0}));
  // An empty span of points gives an empty signal series, not an error.
  EXPECT_EQ(fq::cash_conversion_cycle_check_strategy(std::span<const FundamentalPoint>{}),
            strategies_core::SignalSeries{});
}

}  // namespace
