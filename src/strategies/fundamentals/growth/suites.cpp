// The investing suites: votes of several approaches per filing, or a
// weighted sum of factor scores.
#include <algorithm>
#include <cstdint>

#include "strategies/fundamentals/growth/growth.hpp"
#include "strategies/fundamentals/growth/rules.hpp"

namespace strategies_core::fundamentals::composite {

using namespace growth::detail;

namespace {

// Payout of earnings as dividends (0 when either figure is absent or there
// are no earnings), and the retained share.
double retention(const FundamentalPointData& d) {
  // A payout of 0.3 (dividends 30 on net income 100) leaves 0.7 retained; when the ratio gives
  // nothing, the whole of earnings counts as retained (1.0).
  const double payout = ratio(d.dividends_paid, d.net_income).value_or(0.0);
  return 1.0 - payout;
}

// Absent cash or cost of revenue counts as 0, so an absent cost makes a gross margin of exactly 1.
double cash_of(const FundamentalPointData& d) { return or_zero(d.cash_and_equivalents); }
double cost_of(const FundamentalPointData& d) { return or_zero(d.cost_of_revenue); }

// Operating income over invested capital (assets less cash less current
// liabilities), the capital only guarded against 0.
Figure return_on_invested_capital(const FundamentalPointData& d) {
  // Operating income, assets and current liabilities must all be present; only cash may be absent.
  if (!d.total_assets || !d.current_liabilities || !d.operating_income) return std::nullopt;
  const double capital = *d.total_assets - cash_of(d) - *d.current_liabilities;
  if (capital == 0.0) return std::nullopt;
  return *d.operating_income / capital;
}

// Every criterion in the list is evaluated before counting, so there is no short-circuit between
// them.
std::uint32_t count(std::initializer_list<bool> criteria) {
  std::uint32_t n = 0;
  for (bool c : criteria) n += c ? 1u : 0u;
  return n;
}

// ---------------------------------------------------------------------------
// Growth suite: five votes.

std::uint32_t growth_votes(const FundamentalPointData& d) {
  // The retained share feeds two votes: retention above 0.8, and sustainable growth (ROE times
  // retention) above 0.1. For example, ROE 0.2 with retention 0.6 gives 0.12, which passes the
  // growth vote but fails the retention vote.
  const double kept = retention(d);
  const Figure roe = ratio(d.net_income, d.shareholders_equity);
  bool margin = false;
  // The margin vote is cast only for revenue above one million; smaller or absent revenue leaves
  // it false.
  if (d.revenue && *d.revenue > 1000000.0) margin = (*d.revenue - cost_of(d)) / *d.revenue > 0.0;
  return count({above(d.market_cap, 0.0) && above(d.net_income, 0.0),
                above(d.eps, 0.0) && above(roe, 0.0),
                kept > 0.8,
                margin,
                roe.has_value() && *roe * kept > 0.1});
}

// ---------------------------------------------------------------------------
// Quality suite: three checklists, each one vote.

bool munger_vote(const FundamentalPointData& d) {
  // Net debt is total debt less cash. A zero or absent EBITDA leaves the figure absent, so the
  // leverage criterion fails.
  Figure net_debt_to_ebitda;
  if (d.total_debt && d.ebitda && *d.ebitda != 0.0) net_debt_to_ebitda = (*d.total_debt - cash_of(d)) / *d.ebitda;
  const Figure fcf = free_cash_flow(d);
  // Eight criteria with at least seven needed, so a single failure is tolerated.
  return count({above(return_on_invested_capital(d), 0.2),
                above(ratio(d.operating_income, d.revenue), 0.15),
                above(ratio(fcf, d.revenue), 0.1),
                below(net_debt_to_ebitda, 3.0),
                above(ratio(d.operating_income, d.interest_expense), 10.0),
                below(ratio(d.market_cap, d.net_income), 25.0),
                above(d.revenue, 0.0),
                above(ratio(d.revenue, d.total_assets), 0.7)}) >= 7;
}

bool dupont_vote(const FundamentalPointData& d) {
  const Figure leverage = ratio(d.total_liabilities, d.shareholders_equity);
  // Leverage is the equity multiplier, 1 plus liabilities over equity. For example, liabilities
  // 150 on equity 100 gives 2.5, which is below 3; three of the four criteria are needed.
  return count({above(ratio(d.net_income, d.shareholders_equity), 0.15),
                above(ratio(d.net_income, d.revenue), 0.05),
                leverage.has_value() && 1.0 + *leverage < 3.0,
                above(ratio(d.revenue, d.total_assets), 0.7)}) >= 3;
}

bool fisher_vote(const FundamentalPointData& d) {
  Figure gross_margin;
  if (d.revenue && *d.revenue != 0.0) gross_margin = (*d.revenue - cost_of(d)) / *d.revenue;
  bool turnover = false;
  if (d.current_assets && d.current_liabilities && d.revenue) {
    // For example, current assets 150 and current liabilities 100 give working capital 50; revenue
    // 250 then gives turnover 5, which passes. Zero or negative working capital fails without
    // dividing.
    const double working_capital = *d.current_assets - *d.current_liabilities;
    turnover = working_capital > 0.0 && *d.revenue / working_capital > 4.0;
  }
  // Eight criteria with at least seven needed.
  return count({above(gross_margin, 0.3),
                above(ratio(free_cash_flow(d), d.shares_outstanding), 0.0),
                turnover,
                above(ratio(d.research_and_development_expenses, d.revenue), 0.03),
                above(ratio(d.revenue, d.total_assets), 0.5),
                above(d.revenue, 0.0),
                above(ratio(d.operating_income, d.revenue), 0.0),
                above(ratio(d.net_income, d.total_assets), 0.08)}) >= 7;
}

// ---------------------------------------------------------------------------
// Value suite: four investors' votes. Each ratio keeps the signs of its
// figures.

std::uint32_t value_votes(const FundamentalPointData& d) {
  const Figure pe = ratio(d.market_cap, d.net_income);
  const bool positive_equity = above(d.shareholders_equity, 0.0);
  // Price to book exists only for positive equity, so negative equity cannot produce a low,
  // passing ratio.
  const Figure pb = positive_equity ? ratio(d.market_cap, d.shareholders_equity) : Figure{};
  const Figure de = ratio(d.total_liabilities, d.shareholders_equity);
  // Graham's vote also needs a current ratio above 1.5.
  const bool graham = below(pe, 15.0) && below(pb, 1.5) && positive_equity && below(de, 1.1) &&
                      above(ratio(d.current_assets, d.current_liabilities), 1.5);
  const bool templeton = below(pe, 10.0) && below(de, 1.0);
  const bool schloss = below(pb, 1.2) && below(de, 0.5) && above(d.net_income, 0.0);
  const bool miller =
      above(ratio(d.net_income, d.shareholders_equity), 0.15) && above(d.revenue, 0.0) && below(pe, 25.0);
  return count({graham, templeton, schloss, miller});
}

}  // namespace

// All of these suites pass a filing when its vote share is at least the threshold, so equality
// passes.
SignalSeries growth_investing_suite_strategy(std::span<const FundamentalPoint> points, const SuiteConfig& config) {
  const double threshold = *resolved(config).threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // For example, a threshold of 0.6 needs three of the five votes (3 / 5 = 0.6).
    return static_cast<double>(growth_votes(d)) / 5.0 >= threshold;
  });
}

SignalSeries quality_investing_suite_strategy(std::span<const FundamentalPoint> points, const SuiteConfig& config) {
  const double threshold = *resolved(config).threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Each of the three checklists contributes at most one vote.
    const std::uint32_t votes = count({munger_vote(d), dupont_vote(d), fisher_vote(d)});
    // Two votes give about 0.667, so any threshold from 0.34 to 0.66 requires two of the three.
    return static_cast<double>(votes) / 3.0 >= threshold;
  });
}

SignalSeries value_investing_suite_strategy(std::span<const FundamentalPoint> points, const SuiteConfig& config) {
  const double threshold = *resolved(config).threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Multiplying by 0.25 divides by the four investors; for example, a threshold of 0.5 needs two
    // votes.
    return static_cast<double>(value_votes(d)) * 0.25 >= threshold;
  });
}

SignalSeries multi_factor_suite_strategy(std::span<const FundamentalPoint> points,
                                         const MultiFactorSuiteConfig& config) {
  const auto cfg = resolved(config);
  const double value_weight = *cfg.value_weight;
  const double growth_weight = *cfg.growth_weight;
  const double quality_weight = *cfg.quality_weight;
  const double threshold = *cfg.threshold;
  // Each score is capped at 1 from above only; an uncomputable one is 0.
  const auto capped = [](const Figure& x) { return x ? std::min(*x, 1.0) : 0.0; };
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Value is earnings over market value, growth is the operating margin and quality is return on
    // equity.
    const double value = capped(ratio(d.net_income, d.market_cap));
    const double growth = capped(ratio(d.operating_income, d.revenue));
    const double quality = capped(ratio(d.net_income, d.shareholders_equity));
    // Negative scores are not floored and lower the sum. For example, value 0.05, growth 0.2 and
    // quality 2.0 (capped to 1), weighted 0.3, 0.3 and 0.4, give 0.015 + 0.06 + 0.4 = 0.475.
    const double score = (growth * growth_weight + value * value_weight) + quality * quality_weight;
    // The threshold is strict: a score equal to it fails.
    return score > threshold;
  });
}

}  // namespace strategies_core::fundamentals::composite
