// Metadata and defaults documents of the growth, income, solvency and suite
// strategies, and their catalog rows.
#include <optional>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/registry.hpp"
#include "strategies/fundamentals/catalog.hpp"
#include "strategies/fundamentals/growth/growth.hpp"

namespace strategies_core::fundamentals {

namespace solvency {

// Every metadata builder here goes through fundamental_metadata, so the category is always
// "fundamental" and the timeframe list given is written as it stands; each call builds a fresh
// document.
JsonValue solvency_strategy_metadata() {
  return fundamental_metadata("solvency-focused", "Solvency Focused Fundamental", {"1d", "1w"},
                              "Strong balance sheets: low debt-to-assets, high interest coverage");
}
JsonValue solvency_strategy_defaults() {
  // Nothing here checks SolvencyConfig's defaults against these bounds; the params come from the
  // record alone and the bounds text is stored as written.
  return record_defaults_document<SolvencyConfig>(
      R"([{"param_name":"maxDebtToAssets","min":0,"max":1,"step":0.05},)"
      R"({"param_name":"minInterestCoverage","min":1,"max":10,"step":0.5}])");
}

}  // namespace solvency

namespace shareholder {

// The descriptions are fixed text, not derived from any configuration record, so changing a
// default threshold leaves them unchanged.
JsonValue dividend_strategy_metadata() {
  return fundamental_metadata("dividend-focused", "Dividend Focused Fundamental", {"1d", "1w"},
                              "Sustainable dividends and attractive shareholder yields");
}
JsonValue dividend_strategy_defaults() {
  return record_defaults_document<DividendConfig>(
      R"([{"param_name":"payoutRatioMax","min":0,"max":1,"step":0.05},)"
      R"({"param_name":"minShareholderYield","min":0.01,"max":0.2,"step":0.005}])");
}
JsonValue dividend_growth_consistency_strategy_metadata() {
  return fundamental_metadata("dividend-growth-consistency", "Dividend Growth Consistency", {"1d", "1w"},
                              "Consistent dividend payments with growing payouts");
}
// Three bounded parameters: 1 to 3 by 1 gives 3 values, 1 to 20 by 1 gives 20, and 0 to 0.5 by
// 0.01 gives 51; only the params pass through published_params, so a default of 3.0 is published
// as 3 while the bounds text stays as written.
JsonValue dividend_growth_consistency_strategy_defaults() {
  return record_defaults_document<DividendGrowthConsistencyConfig>(
      R"([{"param_name":"minCriteriaMet","min":1,"max":3,"step":1},)"
      R"({"param_name":"minYearsConsistent","min":1,"max":20,"step":1},)"
      R"({"param_name":"minAvgGrowthRate","min":0,"max":0.5,"step":0.01}])");
}

}  // namespace shareholder

namespace composite {

// The four suite builders list the timeframes 1m and 1y rather than the 1d and 1w used by most
// builders in this file.
JsonValue growth_investing_suite_strategy_metadata() {
  return fundamental_metadata("growth-investing-suite", "Growth Investing Suite", {"1m", "1y"},
                              "Combines multiple growth approaches");
}
// Neither the growth suite nor the quality suite has a defaults builder of its own; their catalog
// rows carry nullptr in that slot.
JsonValue quality_investing_suite_strategy_metadata() {
  return fundamental_metadata("quality-investing-suite", "Quality Investing Suite", {"1m", "1y"},
                              "Combines Munger, DuPont, Fisher checklists");
}
JsonValue value_investing_suite_strategy_metadata() {
  return fundamental_metadata("value-investing-suite", "Value Investing Suite", {"1m", "1y"},
                              "Combines Graham, Templeton, Schloss, Miller");
}
// With no bounds argument optimization_bounds is written as an empty array, and params are
// SuiteConfig's defaults with whole-number floats below 2^53 written as integers, so 15.0 becomes
// 15 while 0.5 stays 0.5.
JsonValue value_investing_suite_strategy_defaults() { return record_defaults_document<SuiteConfig>(); }
JsonValue multi_factor_suite_strategy_metadata() {
  return fundamental_metadata("multi-factor-suite", "Multi-Factor Suite", {"1m", "1y"},
                              "Weighted value, growth, quality factors");
}
// The multi-factor suite publishes its own record, MultiFactorSuiteConfig, rather than sharing
// SuiteConfig with the value suite.
JsonValue multi_factor_suite_strategy_defaults() { return record_defaults_document<MultiFactorSuiteConfig>(); }
JsonValue altman_z_score_strategy_metadata() {
  return fundamental_metadata("altman-z-score", "Altman Z-Score Bankruptcy Prediction", {"1d", "1w"},
                              "Invests in companies with low bankruptcy risk");
}
// Like every builder without bounds text, each call rebuilds the record from
// AltmanZScoreConfig::defaults() and converts it to JSON anew.
JsonValue altman_z_score_strategy_defaults() { return record_defaults_document<AltmanZScoreConfig>(); }
JsonValue piotroski_strategy_metadata() {
  return fundamental_metadata("piotroski-f-score", "Piotroski F-Score Quality", {"1d", "1w"},
                              "Companies with F-Score >= 7");
}
// The "F-Score >= 7" in the description above is literal text; the published params come only from
// PiotroskiConfig::defaults(), and nothing ties the two together.
JsonValue piotroski_strategy_defaults() { return record_defaults_document<PiotroskiConfig>(); }
JsonValue magic_formula_strategy_metadata() {
  return fundamental_metadata("magic-formula", "Magic Formula Investing", {"1d", "1w"},
                              "High earnings yield and return on capital");
}
// The magic formula and Greenblatt rows publish separate records, MagicFormulaConfig and
// JoelGreenblattConfig, so either set of defaults can change without touching the other.
JsonValue magic_formula_strategy_defaults() { return record_defaults_document<MagicFormulaConfig>(); }
JsonValue joel_greenblatt_strategy_metadata() {
  return fundamental_metadata("joel-greenblatt-magic-formula", "Joel Greenblatt Magic Formula", {"1d", "1w"},
                              "Greenblatt's magic formula");
}
JsonValue joel_greenblatt_strategy_defaults() { return record_defaults_document<JoelGreenblattConfig>(); }

}  // namespace composite

namespace reit {

// The id "high-yield-reit" goes only into the metadata document; lookups use the row name
// high_yield_reit_strategy in the table below.
JsonValue high_yield_reit_strategy_metadata() {
  return fundamental_metadata("high-yield-reit", "High Yield REIT Fundamental", {"1d", "1w"},
                              "REITs with attractive P/AFFO valuations and high dividend yields");
}
JsonValue high_yield_reit_strategy_defaults() { return record_defaults_document<HighYieldReitConfig>(); }

}  // namespace reit

namespace growth {

// Kebab-case ids are written into metadata, while catalog lookups match the snake_case row names;
// nothing here derives one from the other, so renaming either leaves the other as it was.
JsonValue peg_strategy_metadata() {
  return fundamental_metadata("peg-ratio-analysis", "PEG Ratio Analysis", {"1d", "1w"}, "PEG ratio below threshold");
}
// Every defaults builder in this namespace passes no bounds text, so each publishes an empty
// optimization_bounds list beside its record's defaults.
JsonValue peg_strategy_defaults() { return record_defaults_document<PegConfig>(); }
// No defaults builder follows: this computation reads GrowthVsCompetitionConfig, the same record
// that revenue_growth_vs_competition_strategy_defaults publishes.
JsonValue earnings_growth_vs_competition_strategy_metadata() {
  return fundamental_metadata("earnings-growth-vs-competition", "Earnings Growth vs. Competitors", {"1d", "1w"},
                              "EPS growth exceeds peers");
}
JsonValue revenue_growth_analysis_strategy_metadata() {
  return fundamental_metadata("revenue-growth-analysis", "Revenue & Growth Analysis", {"1d", "1w"},
                              "YoY growth, CAGR, accelerating momentum");
}
JsonValue revenue_growth_analysis_strategy_defaults() {
  return record_defaults_document<RevenueGrowthAnalysisConfig>();
}
JsonValue qoq_revenue_momentum_strategy_metadata() {
  return fundamental_metadata("qoq-revenue-momentum", "QoQ Revenue Momentum", {"1d", "1w"},
                              "Positive QoQ growth, accelerating trend");
}
JsonValue qoq_revenue_momentum_strategy_defaults() { return record_defaults_document<QoqRevenueMomentumConfig>(); }
JsonValue sustainable_growth_rate_strategy_metadata() {
  return fundamental_metadata("sustainable-growth-rate", "Sustainable Growth Rate", {"1d", "1w"},
                              "SGR above threshold, strong ROE");
}
JsonValue sustainable_growth_rate_strategy_defaults() {
  return record_defaults_document<SustainableGrowthRateConfig>();
}
JsonValue earnings_reinvestment_rate_strategy_metadata() {
  return fundamental_metadata("earnings-reinvestment-rate", "Earnings Re-investment Rate", {"1d", "1w"},
                              "High retention rate, strong ROE");
}
JsonValue earnings_reinvestment_rate_strategy_defaults() {
  return record_defaults_document<EarningsReinvestmentRateConfig>();
}
JsonValue top_quartile_strategy_metadata() {
  return fundamental_metadata("top-quartile-growth", "Top Quartile Performers", {"1d", "1w"},
                              "Growth metrics in top quartile");
}
JsonValue top_quartile_strategy_defaults() { return record_defaults_document<TopQuartileConfig>(); }
JsonValue revenue_growth_vs_competitors_strategy_metadata() {
  return fundamental_metadata("revenue-growth-vs-competitors", "Revenue Growth vs. Competitors", {"1d", "1w"},
                              "YoY revenue exceeds peer average");
}
JsonValue revenue_growth_vs_competitors_strategy_defaults() {
  return record_defaults_document<RevenueGrowthVsCompetitorsConfig>();
}
JsonValue revenue_growth_vs_competition_strategy_metadata() {
  return fundamental_metadata("revenue-growth-vs-competition", "Revenue Growth vs. Competition", {"1d", "1w"},
                              "Revenue CAGR exceeds industry peers");
}
// This record is shared with earnings_growth_vs_competition_strategy, so changing
// GrowthVsCompetitionConfig's defaults changes what both computations read and what both catalog
// rows answer.
JsonValue revenue_growth_vs_competition_strategy_defaults() {
  return record_defaults_document<GrowthVsCompetitionConfig>();
}
JsonValue revenue_volatility_score_strategy_metadata() {
  return fundamental_metadata("revenue-volatility-score", "Revenue Volatility Score", {"1d", "1w"},
                              "Low volatility in revenue growth");
}
JsonValue revenue_volatility_score_strategy_defaults() {
  return record_defaults_document<RevenueVolatilityScoreConfig>();
}
JsonValue seasonality_index_revenue_strategy_metadata() {
  return fundamental_metadata("seasonality-index-revenue", "Seasonality Index in Revenue", {"1d", "1w"},
                              "Low seasonality, stable quarterly revenue");
}
JsonValue seasonality_index_revenue_strategy_defaults() {
  return record_defaults_document<SeasonalityIndexRevenueConfig>();
}
// This builder alone lists the timeframes 1m and 3m.
JsonValue management_earnings_call_tone_analysis_strategy_metadata() {
  return fundamental_metadata("management-earnings-call-tone-analysis", "Management Earnings Call Tone Analysis",
                              {"1m", "3m"}, "Sentiment analysis from earnings calls");
}
JsonValue management_earnings_call_tone_analysis_strategy_defaults() {
  return record_defaults_document<MgmtEarningsCallToneConfig>();
}
JsonValue earnings_call_revenue_analysis_strategy_metadata() {
  return fundamental_metadata("earnings-call-revenue-analysis", "Earnings Call Revenue Analysis", {"1d", "1w"},
                              "Revenue guidance, sentiment, earnings beat");
}
JsonValue earnings_call_revenue_analysis_strategy_defaults() {
  return record_defaults_document<EarningsCallRevenueConfig>();
}

}  // namespace growth

// ---------------------------------------------------------------------------

std::span<const CatalogEntry> catalog::growth() {
  namespace sg = strategies_core::fundamentals::growth;
  namespace sc = strategies_core::fundamentals::composite;
  namespace ss = strategies_core::fundamentals::shareholder;
  namespace sv = strategies_core::fundamentals::solvency;
  namespace sr = strategies_core::fundamentals::reit;
  // The growth and quality suites answer the value suite's defaults document,
  // the earnings checklist the revenue-versus-competition one.
  static constexpr CatalogEntry entries[] = {
      {"peg_strategy", &sg::peg_strategy_metadata, &sg::peg_strategy_defaults},
      {"altman_z_score_strategy", &sc::altman_z_score_strategy_metadata, &sc::altman_z_score_strategy_defaults},
      {"piotroski_strategy", &sc::piotroski_strategy_metadata, &sc::piotroski_strategy_defaults},
      {"earnings_growth_vs_competition_strategy", &sg::earnings_growth_vs_competition_strategy_metadata, nullptr},
      {"revenue_growth_analysis_strategy", &sg::revenue_growth_analysis_strategy_metadata,
       &sg::revenue_growth_analysis_strategy_defaults},
      {"sustainable_growth_rate_strategy", &sg::sustainable_growth_rate_strategy_metadata,
       &sg::sustainable_growth_rate_strategy_defaults},
      {"earnings_reinvestment_rate_strategy", &sg::earnings_reinvestment_rate_strategy_metadata,
       &sg::earnings_reinvestment_rate_strategy_defaults},
      {"top_quartile_strategy", &sg::top_quartile_strategy_metadata, &sg::top_quartile_strategy_defaults},
      {"qoq_revenue_momentum_strategy", &sg::qoq_revenue_momentum_strategy_metadata,
       &sg::qoq_revenue_momentum_strategy_defaults},
      {"revenue_growth_vs_competitors_strategy", &sg::revenue_growth_vs_competitors_strategy_metadata,
       &sg::revenue_growth_vs_competitors_strategy_defaults},
      {"revenue_growth_vs_competition_strategy", &sg::revenue_growth_vs_competition_strategy_metadata,
       &sg::revenue_growth_vs_competition_strategy_defaults},
      {"revenue_volatility_score_strategy", &sg::revenue_volatility_score_strategy_metadata,
       &sg::revenue_volatility_score_strategy_defaults},
      {"seasonality_index_revenue_strategy", &sg::seasonality_index_revenue_strategy_metadata,
       &sg::seasonality_index_revenue_strategy_defaults},
      {"management_earnings_call_tone_analysis_strategy",
       &sg::management_earnings_call_tone_analysis_strategy_metadata,
       &sg::management_earnings_call_tone_analysis_strategy_defaults},
      {"earnings_call_revenue_analysis_strategy", &sg::earnings_call_revenue_analysis_strategy_metadata,
       &sg::earnings_call_revenue_analysis_strategy_defaults},
      {"high_yield_reit_strategy", &sr::high_yield_reit_strategy_metadata, &sr::high_yield_reit_strategy_defaults},
      {"dividend_strategy", &ss::dividend_strategy_metadata, &ss::dividend_strategy_defaults},
      {"dividend_growth_consistency_strategy", &ss::dividend_growth_consistency_strategy_metadata,
       &ss::dividend_growth_consistency_strategy_defaults},
      {"solvency_strategy", &sv::solvency_strategy_metadata, &sv::solvency_strategy_defaults},
      {"magic_formula_strategy", &sc::magic_formula_strategy_metadata, &sc::magic_formula_strategy_defaults},
      {"joel_greenblatt_strategy", &sc::joel_greenblatt_strategy_metadata, &sc::joel_greenblatt_strategy_defaults},
      {"growth_investing_suite_strategy", &sc::growth_investing_suite_strategy_metadata, nullptr},
      {"quality_investing_suite_strategy", &sc::quality_investing_suite_strategy_metadata, nullptr},
      {"value_investing_suite_strategy", &sc::value_investing_suite_strategy_metadata,
       &sc::value_investing_suite_strategy_defaults},
      {"multi_factor_suite_strategy", &sc::multi_factor_suite_strategy_metadata,
       &sc::multi_factor_suite_strategy_defaults},
  };
  // The 25 rows form a static constexpr array of names and function pointers, so the returned span
  // stays valid for the whole program; find_catalog_entry scans them in this order and returns the
  // first exact match, and callers must test the defaults slot, nullptr in three rows, before
  // calling it.
  return entries;
}

}  // namespace strategies_core::fundamentals
