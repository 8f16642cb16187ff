// The definitions (metadata and published defaults) of the growth, income,
// solvency and suite strategies, in table order.
#pragma once

#include <array>
#include <string_view>

#include "strategies/fundamentals/descriptor.hpp"
#include "strategies/fundamentals/growth/growth.hpp"

namespace strategies_core::fundamentals {

namespace growth {

// Each strategy struct derives from Fundamental and gives, as compile-time statics, its entry
// function, that function's name, a kebab-case id, a display name and a one-line description. All
// 25 are declared in the order Family lists them.
struct PegStrategy : Fundamental {
  // constexpr auto keeps the exact type of the function pointer.
  static constexpr auto run = &peg_strategy;
  // This is spelled exactly like the function that run points to; the two do not follow each other
  // if one is renamed.
  static constexpr std::string_view function = "peg_strategy";
  // The id is distinct from the other 24 ids in Family.
  static constexpr std::string_view id = "peg-ratio-analysis";
  static constexpr std::string_view name = "PEG Ratio Analysis";
  static constexpr std::string_view description = "PEG ratio below threshold";
};

}  // namespace growth

namespace composite {

// This is declared in composite but still listed in growth::Family.
struct AltmanZScoreStrategy : Fundamental {
  static constexpr auto run = &altman_z_score_strategy;
  static constexpr std::string_view function = "altman_z_score_strategy";
  static constexpr std::string_view id = "altman-z-score";
  static constexpr std::string_view name = "Altman Z-Score Bankruptcy Prediction";
  static constexpr std::string_view description = "Invests in companies with low bankruptcy risk";
};

struct PiotroskiStrategy : Fundamental {
  static constexpr auto run = &piotroski_strategy;
  static constexpr std::string_view function = "piotroski_strategy";
  static constexpr std::string_view id = "piotroski-f-score";
  static constexpr std::string_view name = "Piotroski F-Score Quality";
  // The 7 in this text matches PiotroskiConfig's default f_score_threshold. It is a separate
  // literal, so changing the default leaves this text unchanged.
  static constexpr std::string_view description = "Companies with F-Score >= 7";
};

}  // namespace composite

namespace growth {

// Published names the shared checklist record as this strategy's published defaults. The meanings
// array fills the one key that record leaves without text, and here it reads as an EPS bar.
struct EarningsGrowthVsCompetitionStrategy : Fundamental {
  static constexpr auto run = &earnings_growth_vs_competition_strategy;
  static constexpr std::string_view function = "earnings_growth_vs_competition_strategy";
  static constexpr std::string_view id = "earnings-growth-vs-competition";
  static constexpr std::string_view name = "Earnings Growth vs. Competitors";
  static constexpr std::string_view description = "EPS growth exceeds peers";
  using Published = CompetitionChecklistDefaults;
  // The key must match "growthPremium" in GrowthVsCompetitionConfig::fields(). The std::array
  // deduces a size of 1 from its single KeyMeaning.
  static constexpr std::array meanings{velmora_core::KeyMeaning{"growthPremium", "EPS must exceed this"}};
};

// This declares no Published alias or meanings.
struct RevenueGrowthAnalysisStrategy : Fundamental {
  static constexpr auto run = &revenue_growth_analysis_strategy;
  static constexpr std::string_view function = "revenue_growth_analysis_strategy";
  static constexpr std::string_view id = "revenue-growth-analysis";
  static constexpr std::string_view name = "Revenue & Growth Analysis";
  static constexpr std::string_view description = "YoY growth, CAGR, accelerating momentum";
};

// This declares no Published alias or meanings, like most of the checklist strategies here.
struct SustainableGrowthRateStrategy : Fundamental {
  static constexpr auto run = &sustainable_growth_rate_strategy;
  static constexpr std::string_view function = "sustainable_growth_rate_strategy";
  static constexpr std::string_view id = "sustainable-growth-rate";
  static constexpr std::string_view name = "Sustainable Growth Rate";
  static constexpr std::string_view description = "SGR above threshold, strong ROE";
};

// The description's retention and ROE match the two bars EarningsReinvestmentRateConfig defines.
struct EarningsReinvestmentRateStrategy : Fundamental {
  static constexpr auto run = &earnings_reinvestment_rate_strategy;
  static constexpr std::string_view function = "earnings_reinvestment_rate_strategy";
  static constexpr std::string_view id = "earnings-reinvestment-rate";
  static constexpr std::string_view name = "Earnings Re-investment Rate";
  static constexpr std::string_view description = "High retention rate, strong ROE";
};

// This declares no Published alias. The defaults for its metrics list are the four names in
// TopQuartileConfig::defaults().
struct TopQuartileStrategy : Fundamental {
  static constexpr auto run = &top_quartile_strategy;
  static constexpr std::string_view function = "top_quartile_strategy";
  static constexpr std::string_view id = "top-quartile-growth";
  static constexpr std::string_view name = "Top Quartile Performers";
  static constexpr std::string_view description = "Growth metrics in top quartile";
};

// The description mentions an accelerating trend, but the matching accelerating_periods field is
// inert.
struct QoqRevenueMomentumStrategy : Fundamental {
  static constexpr auto run = &qoq_revenue_momentum_strategy;
  static constexpr std::string_view function = "qoq_revenue_momentum_strategy";
  static constexpr std::string_view id = "qoq-revenue-momentum";
  static constexpr std::string_view name = "QoQ Revenue Momentum";
  static constexpr std::string_view description = "Positive QoQ growth, accelerating trend";
};

// This is distinct from RevenueGrowthVsCompetitionStrategy below. The names differ only in
// Competitors versus Competition; the id, function and declared members differ too, and this one
// declares no Published alias.
struct RevenueGrowthVsCompetitorsStrategy : Fundamental {
  static constexpr auto run = &revenue_growth_vs_competitors_strategy;
  static constexpr std::string_view function = "revenue_growth_vs_competitors_strategy";
  static constexpr std::string_view id = "revenue-growth-vs-competitors";
  static constexpr std::string_view name = "Revenue Growth vs. Competitors";
  static constexpr std::string_view description = "YoY revenue exceeds peer average";
};

// This publishes the same record as EarningsGrowthVsCompetitionStrategy, but its meanings entry
// reads growthPremium as a revenue bar in millions instead of an EPS bar.
struct RevenueGrowthVsCompetitionStrategy : Fundamental {
  static constexpr auto run = &revenue_growth_vs_competition_strategy;
  static constexpr std::string_view function = "revenue_growth_vs_competition_strategy";
  static constexpr std::string_view id = "revenue-growth-vs-competition";
  static constexpr std::string_view name = "Revenue Growth vs. Competition";
  static constexpr std::string_view description = "Revenue CAGR exceeds industry peers";
  using Published = CompetitionChecklistDefaults;
  // The one KeyMeaning gives the array a size of 1. Its key must match the field key in
  // GrowthVsCompetitionConfig.
  static constexpr std::array meanings{
      velmora_core::KeyMeaning{"growthPremium", "Revenue must exceed this many millions"}};
};

// This declares no Published alias, meanings or timeframes.
struct RevenueVolatilityScoreStrategy : Fundamental {
  static constexpr auto run = &revenue_volatility_score_strategy;
  static constexpr std::string_view function = "revenue_volatility_score_strategy";
  static constexpr std::string_view id = "revenue-volatility-score";
  static constexpr std::string_view name = "Revenue Volatility Score";
  static constexpr std::string_view description = "Low volatility in revenue growth";
};

// This declares no Published alias, meanings or timeframes.
struct SeasonalityIndexRevenueStrategy : Fundamental {
  static constexpr auto run = &seasonality_index_revenue_strategy;
  static constexpr std::string_view function = "seasonality_index_revenue_strategy";
  static constexpr std::string_view id = "seasonality-index-revenue";
  static constexpr std::string_view name = "Seasonality Index in Revenue";
  static constexpr std::string_view description = "Low seasonality, stable quarterly revenue";
};

// Apart from the suites, this is the only strategy in this file that declares its own timeframes.
struct ManagementEarningsCallToneAnalysisStrategy : Fundamental {
  static constexpr auto run = &management_earnings_call_tone_analysis_strategy;
  static constexpr std::string_view function = "management_earnings_call_tone_analysis_strategy";
  static constexpr std::string_view id = "management-earnings-call-tone-analysis";
  static constexpr std::string_view name = "Management Earnings Call Tone Analysis";
  static constexpr std::string_view description = "Sentiment analysis from earnings calls";
  // The static array hides any timeframes member of Fundamental. The size 2 is given explicitly to
  // match the two literals.
  static constexpr std::array<std::string_view, 2> timeframes{"1m", "3m"};
};

// This declares no Published alias, meanings or timeframes.
struct EarningsCallRevenueAnalysisStrategy : Fundamental {
  static constexpr auto run = &earnings_call_revenue_analysis_strategy;
  static constexpr std::string_view function = "earnings_call_revenue_analysis_strategy";
  static constexpr std::string_view id = "earnings-call-revenue-analysis";
  static constexpr std::string_view name = "Earnings Call Revenue Analysis";
  static constexpr std::string_view description = "Revenue guidance, sentiment, earnings beat";
};

}  // namespace growth

namespace reit {

// This is declared in reit but still listed in growth::Family.
struct HighYieldReitStrategy : Fundamental {
  static constexpr auto run = &high_yield_reit_strategy;
  static constexpr std::string_view function = "high_yield_reit_strategy";
  static constexpr std::string_view id = "high-yield-reit";
  static constexpr std::string_view name = "High Yield REIT Fundamental";
  static constexpr std::string_view description = "REITs with attractive P/AFFO valuations and high dividend yields";
};

}  // namespace reit

namespace shareholder {

// Adjacent raw string literals join into one JSON array, with one object per tunable key giving
// its min, max and step.
struct DividendStrategy : Fundamental {
  static constexpr auto run = &dividend_strategy;
  static constexpr std::string_view function = "dividend_strategy";
  static constexpr std::string_view id = "dividend-focused";
  static constexpr std::string_view name = "Dividend Focused Fundamental";
  static constexpr std::string_view description = "Sustainable dividends and attractive shareholder yields";
  // payoutRatioMax runs from 0 to 1 in steps of 0.05 (21 points), and minShareholderYield from
  // 0.01 to 0.2 in steps of 0.005 (39 points). The defaults 0.6 and 0.03 both lie on these grids.
  static constexpr std::string_view bounds = R"([{"param_name":"payoutRatioMax","min":0,"max":1,"step":0.05},)"
      R"({"param_name":"minShareholderYield","min":0.01,"max":0.2,"step":0.005}])";
};

struct DividendGrowthConsistencyStrategy : Fundamental {
  static constexpr auto run = &dividend_growth_consistency_strategy;
  static constexpr std::string_view function = "dividend_growth_consistency_strategy";
  static constexpr std::string_view id = "dividend-growth-consistency";
  static constexpr std::string_view name = "Dividend Growth Consistency";
  static constexpr std::string_view description = "Consistent dividend payments with growing payouts";
  // There is one range per DividendGrowthConsistencyConfig key, including the inert
  // minYearsConsistent, giving 3, 20 and 51 points. The defaults 2, 5 and 0.05 all fall on them.
  static constexpr std::string_view bounds = R"([{"param_name":"minCriteriaMet","min":1,"max":3,"step":1},)"
      R"({"param_name":"minYearsConsistent","min":1,"max":20,"step":1},)"
      R"({"param_name":"minAvgGrowthRate","min":0,"max":0.5,"step":0.01}])";
};

}  // namespace shareholder

namespace solvency {

struct SolvencyStrategy : Fundamental {
  static constexpr auto run = &solvency_strategy;
  static constexpr std::string_view function = "solvency_strategy";
  static constexpr std::string_view id = "solvency-focused";
  static constexpr std::string_view name = "Solvency Focused Fundamental";
  static constexpr std::string_view description = "Strong balance sheets: low debt-to-assets, high interest coverage";
  // maxDebtToAssets runs from 0 to 1 in steps of 0.05 (21 points), and minInterestCoverage from 1
  // to 10 in steps of 0.5 (19 points). The defaults 0.5 and 3.0 are grid points.
  static constexpr std::string_view bounds = R"([{"param_name":"maxDebtToAssets","min":0,"max":1,"step":0.05},)"
      R"({"param_name":"minInterestCoverage","min":1,"max":10,"step":0.5}])";
};

}  // namespace solvency

namespace composite {

// This differs from JoelGreenblattStrategy only in its metadata and in the earnings-yield default
// of its record.
struct MagicFormulaStrategy : Fundamental {
  static constexpr auto run = &magic_formula_strategy;
  static constexpr std::string_view function = "magic_formula_strategy";
  static constexpr std::string_view id = "magic-formula";
  static constexpr std::string_view name = "Magic Formula Investing";
  static constexpr std::string_view description = "High earnings yield and return on capital";
};

// It is paired with JoelGreenblattConfig, whose default earnings-yield bar of 0.06 is lower.
struct JoelGreenblattStrategy : Fundamental {
  static constexpr auto run = &joel_greenblatt_strategy;
  static constexpr std::string_view function = "joel_greenblatt_strategy";
  static constexpr std::string_view id = "joel-greenblatt-magic-formula";
  static constexpr std::string_view name = "Joel Greenblatt Magic Formula";
  static constexpr std::string_view description = "Greenblatt's magic formula";
};

// The investing suites (votes of several approaches, or weighted factor
// scores): judged over a month to a year.
struct InvestingSuite : Fundamental {
  // This shared base gives the four suites the 1m and 1y timeframes. It has no run or id of its
  // own and is not itself listed in Family.
  static constexpr std::array<std::string_view, 2> timeframes{"1m", "1y"};
};

// The meaning counts five tests, so the default share of 0.6 needs three of them: 3/5 = 0.6 passes
// and 2/5 = 0.4 does not.
struct GrowthInvestingSuiteStrategy : InvestingSuite {
  static constexpr auto run = &growth_investing_suite_strategy;
  static constexpr std::string_view function = "growth_investing_suite_strategy";
  static constexpr std::string_view id = "growth-investing-suite";
  static constexpr std::string_view name = "Growth Investing Suite";
  static constexpr std::string_view description = "Combines multiple growth approaches";
  using Published = InvestingSuiteDefaults;
  static constexpr std::array meanings{
      velmora_core::KeyMeaning{"threshold", "Least share of the five growth tests that hold"}};
};

// With three tests, 2/3 (about 0.67) meets the default 0.6, and 1/3 does not.
struct QualityInvestingSuiteStrategy : InvestingSuite {
  static constexpr auto run = &quality_investing_suite_strategy;
  static constexpr std::string_view function = "quality_investing_suite_strategy";
  static constexpr std::string_view id = "quality-investing-suite";
  static constexpr std::string_view name = "Quality Investing Suite";
  static constexpr std::string_view description = "Combines Munger, DuPont, Fisher checklists";
  using Published = InvestingSuiteDefaults;
  static constexpr std::array meanings{
      velmora_core::KeyMeaning{"threshold", "Least share of the three quality tests that hold"}};
};

// With four tests, 3/4 = 0.75 meets the default 0.6, and 2/4 = 0.5 does not.
struct ValueInvestingSuiteStrategy : InvestingSuite {
  static constexpr auto run = &value_investing_suite_strategy;
  static constexpr std::string_view function = "value_investing_suite_strategy";
  static constexpr std::string_view id = "value-investing-suite";
  static constexpr std::string_view name = "Value Investing Suite";
  static constexpr std::string_view description = "Combines Graham, Templeton, Schloss, Miller";
  using Published = InvestingSuiteDefaults;
  static constexpr std::array meanings{
      velmora_core::KeyMeaning{"threshold", "Least share of the four value tests that hold"}};
};

// This declares no Published alias or meanings. Every key of MultiFactorSuiteConfig already
// carries its own means() text.
struct MultiFactorSuiteStrategy : InvestingSuite {
  static constexpr auto run = &multi_factor_suite_strategy;
  static constexpr std::string_view function = "multi_factor_suite_strategy";
  static constexpr std::string_view id = "multi-factor-suite";
  static constexpr std::string_view name = "Multi-Factor Suite";
  static constexpr std::string_view description = "Weighted value, growth, quality factors";
};

}  // namespace composite

namespace growth {

using Family = fundamentals::Family<PegStrategy, composite::AltmanZScoreStrategy, composite::PiotroskiStrategy,
                                     EarningsGrowthVsCompetitionStrategy, RevenueGrowthAnalysisStrategy,
                                     SustainableGrowthRateStrategy, EarningsReinvestmentRateStrategy,
                                     TopQuartileStrategy, QoqRevenueMomentumStrategy,
                                     RevenueGrowthVsCompetitorsStrategy, RevenueGrowthVsCompetitionStrategy,
                                     RevenueVolatilityScoreStrategy, SeasonalityIndexRevenueStrategy,
                                     ManagementEarningsCallToneAnalysisStrategy, EarningsCallRevenueAnalysisStrategy,
                                     reit::HighYieldReitStrategy, shareholder::DividendStrategy,
                                     shareholder::DividendGrowthConsistencyStrategy, solvency::SolvencyStrategy,
                                     composite::MagicFormulaStrategy, composite::JoelGreenblattStrategy,
                                     composite::GrowthInvestingSuiteStrategy,
                                     composite::QualityInvestingSuiteStrategy, composite::ValueInvestingSuiteStrategy,
                                     composite::MultiFactorSuiteStrategy>;

}  // namespace growth

}  // namespace strategies_core::fundamentals
