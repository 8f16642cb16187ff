// Documents of the quality strategies that Python cannot reach: the builders
// of the three strategies whose defaults the lookup takes from another
// strategy, and the shape of the family's catalog.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <utility>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "strategies/fundamentals/catalog.hpp"
#include "strategies/fundamentals/quality/quality.hpp"

namespace {

namespace fq = strategies_core::fundamentals::quality;
using strategies_core::fundamentals::CatalogEntry;
using strategies_core::fundamentals::find_catalog_entry;
using velmora_core::write_json;

TEST(QualityStrategyDocuments, BorrowedDefaultsEqualTheLendersDocuments) {
  const std::string checklist = R"({"optimization_bounds":[],"params":{"minCriteriaMet":7}})";
  EXPECT_EQ(write_json(fq::charlie_munger_strategy_defaults()), checklist);
  EXPECT_EQ(write_json(fq::philip_fisher_strategy_defaults()), checklist);
  const std::string growth =
      R"({"optimization_bounds":[],"params":{"growthPremium":0.05,"minCriteriaMet":2,"period":5}})";
  EXPECT_EQ(write_json(fq::ebitda_growth_vs_competition_strategy_defaults()), growth);

  // Where the lending family is present, its document is the same.
  using Loan = std::pair<std::string_view, std::string_view>;  // borrower, lender
  for (auto [borrower, lender] : {Loan{"charlie_munger_strategy", "bill_miller_strategy"},
                                  Loan{"philip_fisher_strategy", "bill_miller_strategy"},
                                  Loan{"ebitda_growth_vs_competition_strategy",
                                       "revenue_growth_vs_competition_strategy"}}) {
    const CatalogEntry* own = find_catalog_entry(borrower);
    ASSERT_NE(own, nullptr) << borrower;
    EXPECT_EQ(own->defaults, nullptr) << borrower;
    const CatalogEntry* lent = find_catalog_entry(lender);
    if (lent == nullptr || lent->defaults == nullptr) continue;
    const std::string expected = borrower.starts_with("ebitda") ? growth : checklist;
    EXPECT_EQ(write_json(lent->defaults()), expected) << lender;
  }
}

TEST(QualityStrategyDocuments, CatalogListsEveryStrategyOnce) {
  const auto entries = strategies_core::fundamentals::catalog::quality();
  ASSERT_EQ(entries.size(), 24u);
  std::set<std::string_view> names;
  std::set<std::string> ids;
  for (const CatalogEntry& e : entries) {
    EXPECT_TRUE(e.name.ends_with("_strategy")) << e.name;
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    ASSERT_NE(e.metadata, nullptr) << e.name;
    const auto meta = e.metadata();
    EXPECT_EQ(meta.as_object().at("category").as_string(), "fundamental");
    EXPECT_TRUE(ids.insert(meta.as_object().at("id").as_string()).second) << e.name;
    if (e.defaults != nullptr) {
      const auto doc = e.defaults();
      EXPECT_TRUE(doc.as_object().at("optimization_bounds").as_array().empty()) << e.name;
    }
  }
}

TEST(QualityStrategyRules, DefaultConstructedConfigsRunWithTheDefaults) {
  using factors_core::types::data::FactorPoint;
  using factors_core::types::data::FundamentalPoint;
  const FactorPoint factors[] = {{"A", 0.0, 0.15}, {"A", 0.0, 0.16}};
  EXPECT_EQ(fq::quality_strategy(factors), (strategies_core::SignalSeries{0, 1}));
  EXPECT_EQ(fq::quality_strategy(factors, fq::QualityConfig{0.1, std::nullopt}),
            (strategies_core::SignalSeries{1, 1}));

  FundamentalPoint p{};
  p.data.operating_cash_flow = 1.0;
  const FundamentalPoint points[] = {p, FundamentalPoint{}};
  EXPECT_EQ(fq::operating_cashflow_analysis_strategy(points), (strategies_core::SignalSeries{1, 0}));
  EXPECT_EQ(fq::cash_conversion_cycle_check_strategy(std::span<const FundamentalPoint>{}),
            strategies_core::SignalSeries{});
}

}  // namespace
