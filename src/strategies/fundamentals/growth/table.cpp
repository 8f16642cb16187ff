// Registration rows of the growth, income, solvency and suite
// strategies: one row per strategy, each naming
// the descriptor its definition file declares.
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals {

namespace growth::declared {
DescriptorAccessor peg_strategy;
DescriptorAccessor earnings_growth_vs_competition_strategy;
DescriptorAccessor revenue_growth_analysis_strategy;
DescriptorAccessor sustainable_growth_rate_strategy;
DescriptorAccessor earnings_reinvestment_rate_strategy;
DescriptorAccessor top_quartile_strategy;
DescriptorAccessor qoq_revenue_momentum_strategy;
DescriptorAccessor revenue_growth_vs_competitors_strategy;
DescriptorAccessor revenue_growth_vs_competition_strategy;
DescriptorAccessor revenue_volatility_score_strategy;
DescriptorAccessor seasonality_index_revenue_strategy;
DescriptorAccessor management_earnings_call_tone_analysis_strategy;
DescriptorAccessor earnings_call_revenue_analysis_strategy;
}  // namespace growth::declared

namespace composite::declared {
DescriptorAccessor altman_z_score_strategy;
DescriptorAccessor piotroski_strategy;
DescriptorAccessor magic_formula_strategy;
DescriptorAccessor joel_greenblatt_strategy;
DescriptorAccessor growth_investing_suite_strategy;
DescriptorAccessor quality_investing_suite_strategy;
DescriptorAccessor value_investing_suite_strategy;
DescriptorAccessor multi_factor_suite_strategy;
}  // namespace composite::declared

namespace reit::declared {
DescriptorAccessor high_yield_reit_strategy;
}  // namespace reit::declared

namespace shareholder::declared {
DescriptorAccessor dividend_strategy;
DescriptorAccessor dividend_growth_consistency_strategy;
}  // namespace shareholder::declared

namespace solvency::declared {
DescriptorAccessor solvency_strategy;
}  // namespace solvency::declared

std::span<DescriptorAccessor* const> tables::growth() {
  static constexpr DescriptorAccessor* rows[] = {
      &growth::declared::peg_strategy,
      &composite::declared::altman_z_score_strategy,
      &composite::declared::piotroski_strategy,
      &growth::declared::earnings_growth_vs_competition_strategy,
      &growth::declared::revenue_growth_analysis_strategy,
      &growth::declared::sustainable_growth_rate_strategy,
      &growth::declared::earnings_reinvestment_rate_strategy,
      &growth::declared::top_quartile_strategy,
      &growth::declared::qoq_revenue_momentum_strategy,
      &growth::declared::revenue_growth_vs_competitors_strategy,
      &growth::declared::revenue_growth_vs_competition_strategy,
      &growth::declared::revenue_volatility_score_strategy,
      &growth::declared::seasonality_index_revenue_strategy,
      &growth::declared::management_earnings_call_tone_analysis_strategy,
      &growth::declared::earnings_call_revenue_analysis_strategy,
      &reit::declared::high_yield_reit_strategy,
      &shareholder::declared::dividend_strategy,
      &shareholder::declared::dividend_growth_consistency_strategy,
      &solvency::declared::solvency_strategy,
      &composite::declared::magic_formula_strategy,
      &composite::declared::joel_greenblatt_strategy,
      &composite::declared::growth_investing_suite_strategy,
      &composite::declared::quality_investing_suite_strategy,
      &composite::declared::value_investing_suite_strategy,
      &composite::declared::multi_factor_suite_strategy,
  };
  return rows;
}

}  // namespace strategies_core::fundamentals
