// Metadata and defaults documents of the growth, income, solvency and suite
// strategies, and their catalog rows.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.hpp"
#include "core/numeric.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/registry.hpp"
#include "strategies/fundamentals/catalog.hpp"
#include "strategies/fundamentals/growth/growth.hpp"

namespace strategies_core::fundamentals {

namespace growth::detail {
namespace {

JsonValue metadata(std::string_view id, std::string_view name, std::string_view description,
                   std::initializer_list<const char*> timeframes = {"1d", "1w"}) {
  return definition_to_json(StrategyDefinition{std::string(id), std::string(name), "fundamental",
                                               std::vector<std::string>(timeframes.begin(), timeframes.end()),
                                               std::string(description)});
}

// The published parameters write a whole-number default as an integer number
// (3, not 3.0): float fields accept integers, so the document still reads
// back as a valid configuration.
JsonValue published(JsonValue params) {
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  for (auto& [key, v] : params.as_object()) {
    if (!v.is_float()) continue;
    const double x = v.as_f64();
    if (std::trunc(x) == x && std::fabs(x) < kExactIntegers) {
      v = JsonValue(velmora_core::saturating_cast<std::int64_t>(x));
    }
  }
  return params;
}

// {"optimization_bounds": the stored bounds (or []), "params": the record's
// defaults}.
template <velmora_core::ConfigRecord C>
JsonValue defaults_of(std::optional<std::string_view> bounds = std::nullopt) {
  return defaults_document(published(velmora_core::config_to_json(C::defaults())), bounds);
}

}  // namespace
}  // namespace growth::detail

using growth::detail::defaults_of;
using growth::detail::metadata;

// ---------------------------------------------------------------------------

namespace solvency {

JsonValue solvency_strategy_metadata() {
  return metadata("solvency-focused", "Solvency Focused Fundamental",
                  "Strong balance sheets: low debt-to-assets, high interest coverage");
}
JsonValue solvency_strategy_defaults() {
  return defaults_of<SolvencyConfig>(
      R"([{"param_name":"maxDebtToAssets","min":0,"max":1,"step":0.05},)"
      R"({"param_name":"minInterestCoverage","min":1,"max":10,"step":0.5}])");
}

}  // namespace solvency

namespace shareholder {

JsonValue dividend_strategy_metadata() {
  return metadata("dividend-focused", "Dividend Focused Fundamental",
                  "Sustainable dividends and attractive shareholder yields");
}
JsonValue dividend_strategy_defaults() {
  return defaults_of<DividendConfig>(
      R"([{"param_name":"payoutRatioMax","min":0,"max":1,"step":0.05},)"
      R"({"param_name":"minShareholderYield","min":0.01,"max":0.2,"step":0.005}])");
}
JsonValue dividend_growth_consistency_strategy_metadata() {
  return metadata("dividend-growth-consistency", "Dividend Growth Consistency",
                  "Consistent dividend payments with growing payouts");
}
JsonValue dividend_growth_consistency_strategy_defaults() {
  return defaults_of<DividendGrowthConsistencyConfig>(
      R"([{"param_name":"minCriteriaMet","min":1,"max":3,"step":1},)"
      R"({"param_name":"minYearsConsistent","min":1,"max":20,"step":1},)"
      R"({"param_name":"minAvgGrowthRate","min":0,"max":0.5,"step":0.01}])");
}

}  // namespace shareholder

namespace composite {

JsonValue growth_investing_suite_strategy_metadata() {
  return metadata("growth-investing-suite", "Growth Investing Suite", "Combines multiple growth approaches",
                  {"1m", "1y"});
}
JsonValue quality_investing_suite_strategy_metadata() {
  return metadata("quality-investing-suite", "Quality Investing Suite", "Combines Munger, DuPont, Fisher checklists",
                  {"1m", "1y"});
}
JsonValue value_investing_suite_strategy_metadata() {
  return metadata("value-investing-suite", "Value Investing Suite", "Combines Graham, Templeton, Schloss, Miller",
                  {"1m", "1y"});
}
JsonValue value_investing_suite_strategy_defaults() { return defaults_of<SuiteConfig>(); }
JsonValue multi_factor_suite_strategy_metadata() {
  return metadata("multi-factor-suite", "Multi-Factor Suite", "Weighted value, growth, quality factors",
                  {"1m", "1y"});
}
JsonValue multi_factor_suite_strategy_defaults() { return defaults_of<MultiFactorSuiteConfig>(); }
JsonValue altman_z_score_strategy_metadata() {
  return metadata("altman-z-score", "Altman Z-Score Bankruptcy Prediction",
                  "Invests in companies with low bankruptcy risk");
}
JsonValue altman_z_score_strategy_defaults() { return defaults_of<AltmanZScoreConfig>(); }
JsonValue piotroski_strategy_metadata() {
  return metadata("piotroski-f-score", "Piotroski F-Score Quality", "Companies with F-Score >= 7");
}
JsonValue piotroski_strategy_defaults() { return defaults_of<PiotroskiConfig>(); }
JsonValue magic_formula_strategy_metadata() {
  return metadata("magic-formula", "Magic Formula Investing", "High earnings yield and return on capital");
}
JsonValue magic_formula_strategy_defaults() { return defaults_of<MagicFormulaConfig>(); }
JsonValue joel_greenblatt_strategy_metadata() {
  return metadata("joel-greenblatt-magic-formula", "Joel Greenblatt Magic Formula", "Greenblatt's magic formula");
}
JsonValue joel_greenblatt_strategy_defaults() { return defaults_of<JoelGreenblattConfig>(); }

}  // namespace composite

namespace reit {

JsonValue high_yield_reit_strategy_metadata() {
  return metadata("high-yield-reit", "High Yield REIT Fundamental",
                  "REITs with attractive P/AFFO valuations and high dividend yields");
}
JsonValue high_yield_reit_strategy_defaults() { return defaults_of<HighYieldReitConfig>(); }

}  // namespace reit

namespace growth {

JsonValue peg_strategy_metadata() {
  return metadata("peg-ratio-analysis", "PEG Ratio Analysis", "PEG ratio below threshold");
}
JsonValue peg_strategy_defaults() { return defaults_of<PegConfig>(); }
JsonValue earnings_growth_vs_competition_strategy_metadata() {
  return metadata("earnings-growth-vs-competition", "Earnings Growth vs. Competitors", "EPS growth exceeds peers");
}
JsonValue revenue_growth_analysis_strategy_metadata() {
  return metadata("revenue-growth-analysis", "Revenue & Growth Analysis", "YoY growth, CAGR, accelerating momentum");
}
JsonValue revenue_growth_analysis_strategy_defaults() { return defaults_of<RevenueGrowthAnalysisConfig>(); }
JsonValue qoq_revenue_momentum_strategy_metadata() {
  return metadata("qoq-revenue-momentum", "QoQ Revenue Momentum", "Positive QoQ growth, accelerating trend");
}
JsonValue qoq_revenue_momentum_strategy_defaults() { return defaults_of<QoqRevenueMomentumConfig>(); }
JsonValue sustainable_growth_rate_strategy_metadata() {
  return metadata("sustainable-growth-rate", "Sustainable Growth Rate", "SGR above threshold, strong ROE");
}
JsonValue sustainable_growth_rate_strategy_defaults() { return defaults_of<SustainableGrowthRateConfig>(); }
JsonValue earnings_reinvestment_rate_strategy_metadata() {
  return metadata("earnings-reinvestment-rate", "Earnings Re-investment Rate", "High retention rate, strong ROE");
}
JsonValue earnings_reinvestment_rate_strategy_defaults() { return defaults_of<EarningsReinvestmentRateConfig>(); }
JsonValue top_quartile_strategy_metadata() {
  return metadata("top-quartile-growth", "Top Quartile Performers", "Growth metrics in top quartile");
}
JsonValue top_quartile_strategy_defaults() { return defaults_of<TopQuartileConfig>(); }
JsonValue revenue_growth_vs_competitors_strategy_metadata() {
  return metadata("revenue-growth-vs-competitors", "Revenue Growth vs. Competitors",
                  "YoY revenue exceeds peer average");
}
JsonValue revenue_growth_vs_competitors_strategy_defaults() {
  return defaults_of<RevenueGrowthVsCompetitorsConfig>();
}
JsonValue revenue_growth_vs_competition_strategy_metadata() {
  return metadata("revenue-growth-vs-competition", "Revenue Growth vs. Competition",
                  "Revenue CAGR exceeds industry peers");
}
JsonValue revenue_growth_vs_competition_strategy_defaults() { return defaults_of<GrowthVsCompetitionConfig>(); }
JsonValue revenue_volatility_score_strategy_metadata() {
  return metadata("revenue-volatility-score", "Revenue Volatility Score", "Low volatility in revenue growth");
}
JsonValue revenue_volatility_score_strategy_defaults() { return defaults_of<RevenueVolatilityScoreConfig>(); }
JsonValue seasonality_index_revenue_strategy_metadata() {
  return metadata("seasonality-index-revenue", "Seasonality Index in Revenue",
                  "Low seasonality, stable quarterly revenue");
}
JsonValue seasonality_index_revenue_strategy_defaults() { return defaults_of<SeasonalityIndexRevenueConfig>(); }
JsonValue management_earnings_call_tone_analysis_strategy_metadata() {
  return metadata("management-earnings-call-tone-analysis", "Management Earnings Call Tone Analysis",
                  "Sentiment analysis from earnings calls", {"1m", "3m"});
}
JsonValue management_earnings_call_tone_analysis_strategy_defaults() {
  return defaults_of<MgmtEarningsCallToneConfig>();
}
JsonValue earnings_call_revenue_analysis_strategy_metadata() {
  return metadata("earnings-call-revenue-analysis", "Earnings Call Revenue Analysis",
                  "Revenue guidance, sentiment, earnings beat");
}
JsonValue earnings_call_revenue_analysis_strategy_defaults() { return defaults_of<EarningsCallRevenueConfig>(); }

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
  return entries;
}

}  // namespace strategies_core::fundamentals
