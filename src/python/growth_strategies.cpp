// Module functions of the growth, income, solvency and suite strategies: each
// reads its record list and configuration through the fundamental strategy
// road and runs its rule.
#include <span>
#include <utility>

#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/fundamental_road.hpp"
#include "strategies/fundamentals/growth/growth.hpp"

namespace velmora::families {
namespace {

namespace sg = strategies_core::fundamentals::growth;
namespace sc = strategies_core::fundamentals::composite;
namespace ss = strategies_core::fundamentals::shareholder;
namespace sv = strategies_core::fundamentals::solvency;
namespace sr = strategies_core::fundamentals::reit;
using records::FundamentalPoint;
using fundamentals::factor_screen;
using fundamentals::filing_screen;

// No configuration at all selects the four default metrics; a configuration
// without `metrics` selects none (every filing passes).
PyObject* top_quartile_strategy(Arg<"points", Records> points, Arg<"config", OptJson> config) {
  const bool given = config.has_value();
  return fundamentals::screen<FundamentalPoint, sg::TopQuartileConfig>(
      std::move(points), "points", std::move(config),
      [given](std::span<const FundamentalPoint> records, const sg::TopQuartileConfig& cfg) {
        return sg::top_quartile_strategy(records, given ? cfg : sg::TopQuartileConfig::defaults());
      });
}

}  // namespace

std::span<const Binding> growth_strategies() {
  return order::table<order::Family::growth_strategies,
      order::Row<"peg_strategy(factors, config=None)", &factor_screen<&sg::peg_strategy>>,
      order::Row<"altman_z_score_strategy(factors, config=None)", &factor_screen<&sc::altman_z_score_strategy>>,
      order::Row<"piotroski_strategy(factors, config=None)", &factor_screen<&sc::piotroski_strategy>>,
      order::Row<"earnings_growth_vs_competition_strategy(points, config=None)",
                  &filing_screen<&sg::earnings_growth_vs_competition_strategy>>,
      order::Row<"revenue_growth_analysis_strategy(points, config=None)",
                  &filing_screen<&sg::revenue_growth_analysis_strategy>>,
      order::Row<"sustainable_growth_rate_strategy(points, config=None)",
                  &filing_screen<&sg::sustainable_growth_rate_strategy>>,
      order::Row<"earnings_reinvestment_rate_strategy(points, config=None)",
                  &filing_screen<&sg::earnings_reinvestment_rate_strategy>>,
      order::Row<"top_quartile_strategy(points, config=None)", &top_quartile_strategy>,
      order::Row<"qoq_revenue_momentum_strategy(points, config=None)",
                 &filing_screen<&sg::qoq_revenue_momentum_strategy>>,
      order::Row<"revenue_growth_vs_competitors_strategy(points, config=None)",
                  &filing_screen<&sg::revenue_growth_vs_competitors_strategy>>,
      order::Row<"revenue_growth_vs_competition_strategy(points, config=None)",
                  &filing_screen<&sg::revenue_growth_vs_competition_strategy>>,
      order::Row<"revenue_volatility_score_strategy(points, config=None)",
                  &filing_screen<&sg::revenue_volatility_score_strategy>>,
      order::Row<"seasonality_index_revenue_strategy(points, config=None)",
                  &filing_screen<&sg::seasonality_index_revenue_strategy>>,
      order::Row<"management_earnings_call_tone_analysis_strategy(points, config=None)",
                  &filing_screen<&sg::management_earnings_call_tone_analysis_strategy>>,
      order::Row<"earnings_call_revenue_analysis_strategy(points, config=None)",
                  &filing_screen<&sg::earnings_call_revenue_analysis_strategy>>,
      order::Row<"high_yield_reit_strategy(points, config=None)", &filing_screen<&sr::high_yield_reit_strategy>>,
      order::Row<"dividend_strategy(points, config=None)", &filing_screen<&ss::dividend_strategy>>,
      order::Row<"dividend_growth_consistency_strategy(points, config=None)",
                  &filing_screen<&ss::dividend_growth_consistency_strategy>>,
      order::Row<"solvency_strategy(points, config=None)", &filing_screen<&sv::solvency_strategy>>,
      order::Row<"magic_formula_strategy(points, config=None)", &filing_screen<&sc::magic_formula_strategy>>,
      order::Row<"joel_greenblatt_strategy(points, config=None)", &filing_screen<&sc::joel_greenblatt_strategy>>,
      order::Row<"growth_investing_suite_strategy(points, config=None)",
                  &filing_screen<&sc::growth_investing_suite_strategy>>,
      order::Row<"quality_investing_suite_strategy(points, config=None)",
                  &filing_screen<&sc::quality_investing_suite_strategy>>,
      order::Row<"value_investing_suite_strategy(points, config=None)",
                  &filing_screen<&sc::value_investing_suite_strategy>>,
      order::Row<"multi_factor_suite_strategy(points, config=None)",
                 &filing_screen<&sc::multi_factor_suite_strategy>>>();
}

}  // namespace velmora::families
