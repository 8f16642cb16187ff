// Registration rows of the growth, income, solvency and suite
// strategies: one row per strategy, each naming
// the descriptor its definition file declares.
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals {

namespace growth {
DescriptorAccessor peg_strategy_declaration;
DescriptorAccessor earnings_growth_vs_competition_strategy_declaration;
DescriptorAccessor revenue_growth_analysis_strategy_declaration;
DescriptorAccessor sustainable_growth_rate_strategy_declaration;
DescriptorAccessor earnings_reinvestment_rate_strategy_declaration;
DescriptorAccessor top_quartile_strategy_declaration;
DescriptorAccessor qoq_revenue_momentum_strategy_declaration;
DescriptorAccessor revenue_growth_vs_competitors_strategy_declaration;
DescriptorAccessor revenue_growth_vs_competition_strategy_declaration;
DescriptorAccessor revenue_volatility_score_strategy_declaration;
DescriptorAccessor seasonality_index_revenue_strategy_declaration;
DescriptorAccessor management_earnings_call_tone_analysis_strategy_declaration;
DescriptorAccessor earnings_call_revenue_analysis_strategy_declaration;
}  // namespace growth

namespace composite {
DescriptorAccessor altman_z_score_strategy_declaration;
DescriptorAccessor piotroski_strategy_declaration;
DescriptorAccessor magic_formula_strategy_declaration;
DescriptorAccessor joel_greenblatt_strategy_declaration;
DescriptorAccessor growth_investing_suite_strategy_declaration;
DescriptorAccessor quality_investing_suite_strategy_declaration;
DescriptorAccessor value_investing_suite_strategy_declaration;
DescriptorAccessor multi_factor_suite_strategy_declaration;
}  // namespace composite

namespace reit {
DescriptorAccessor high_yield_reit_strategy_declaration;
}  // namespace reit

namespace shareholder {
DescriptorAccessor dividend_strategy_declaration;
DescriptorAccessor dividend_growth_consistency_strategy_declaration;
}  // namespace shareholder

namespace solvency {
DescriptorAccessor solvency_strategy_declaration;
}  // namespace solvency

std::span<DescriptorAccessor* const> tables::growth() {
  static constexpr DescriptorAccessor* rows[] = {
      &growth::peg_strategy_declaration,
      &composite::altman_z_score_strategy_declaration,
      &composite::piotroski_strategy_declaration,
      &growth::earnings_growth_vs_competition_strategy_declaration,
      &growth::revenue_growth_analysis_strategy_declaration,
      &growth::sustainable_growth_rate_strategy_declaration,
      &growth::earnings_reinvestment_rate_strategy_declaration,
      &growth::top_quartile_strategy_declaration,
      &growth::qoq_revenue_momentum_strategy_declaration,
      &growth::revenue_growth_vs_competitors_strategy_declaration,
      &growth::revenue_growth_vs_competition_strategy_declaration,
      &growth::revenue_volatility_score_strategy_declaration,
      &growth::seasonality_index_revenue_strategy_declaration,
      &growth::management_earnings_call_tone_analysis_strategy_declaration,
      &growth::earnings_call_revenue_analysis_strategy_declaration,
      &reit::high_yield_reit_strategy_declaration,
      &shareholder::dividend_strategy_declaration,
      &shareholder::dividend_growth_consistency_strategy_declaration,
      &solvency::solvency_strategy_declaration,
      &composite::magic_formula_strategy_declaration,
      &composite::joel_greenblatt_strategy_declaration,
      &composite::growth_investing_suite_strategy_declaration,
      &composite::quality_investing_suite_strategy_declaration,
      &composite::value_investing_suite_strategy_declaration,
      &composite::multi_factor_suite_strategy_declaration,
  };
  return rows;
}

}  // namespace strategies_core::fundamentals
