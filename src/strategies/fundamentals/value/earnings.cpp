// Price against earnings, sales and owner earnings, each within one filing.
#include "strategies/fundamentals/value/rules.hpp"
#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

using detail::above;
using detail::below;
using detail::Figure;
using detail::FundamentalPointData;
using detail::inside;
using detail::per_filing;
using detail::revenue_clears_costs;

// Scores three points: positive EPS, P/E under max_forward_pe, and P/E inside the band from 0 to
// that ceiling. P/E here is market cap over the same filing's net income.
SignalSeries normal_pe_future_fair_value_strategy(std::span<const FundamentalPoint> points,
                                                  const NormalPeFutureFairValueConfig& config) {
  const auto cfg = resolved(config);
  const double max_pe = *cfg.max_forward_pe;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // A loss gives a negative ratio, which passes the ceiling but not the positive test.
    const Figure pe = ratio(d.market_cap, d.net_income);
    // Market cap 1,200 over net income 100 gives 12. With max_forward_pe at 15 and positive EPS,
    // all three points hold.
    return checklist({above(d.eps, 0.0), below(pe, max_pe), inside(pe, max_pe)}, *cfg.min_criteria_met);
  });
}

// The middle point hands revenue_clears_costs a factor of one plus sales_growth_threshold, so a
// threshold of 0.1 passes 1.1.
SignalSeries price_sales_fair_value_strategy(std::span<const FundamentalPoint> points,
                                             const PriceSalesFairValueConfig& config) {
  const auto cfg = resolved(config);
  const double threshold = *cfg.ps_threshold;
  const double cost_factor = 1.0 + *cfg.sales_growth_threshold;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Revenue of zero or below leaves this flagged ratio empty. Both price tests then fail, and
    // only the cost test can score.
    const Figure ps = ratio(d.market_cap, d.revenue, true);
    return checklist({below(ps, threshold), revenue_clears_costs(d, cost_factor), inside(ps, threshold)},
                     *cfg.min_criteria_met);
  });
}

// Caps market cap over owner earnings by max_price_to_owner_earnings and also requires owner
// earnings and the ratio to be positive.
SignalSeries price_to_owner_earnings_strategy(std::span<const FundamentalPoint> points,
                                              const PriceToOwnerEarningsConfig& config) {
  const auto cfg = resolved(config);
  const double max_ratio = *cfg.max_price_to_owner_earnings;
  return per_filing(points, [&](const FundamentalPointData& d) {
    // Owner earnings need both cash-flow figures (capital expenditure with its sign).
    const Figure owner = d.operating_cash_flow && d.capital_expenditure
                             ? Figure(*d.operating_cash_flow - *d.capital_expenditure)
                             : std::nullopt;
    // Owner earnings of zero or below leave the ratio empty. Such a filing scores no point at all,
    // since the owner test fails too.
    const Figure price_ratio = ratio(d.market_cap, owner, true);
    return checklist({above(owner, 0.0), below(price_ratio, max_ratio), above(price_ratio, 0.0)},
                     *cfg.min_criteria_met);
  });
}

}  // namespace strategies_core::fundamentals::value
