// Helpers shared by the quality strategy rules.
#pragma once

#include <optional>
#include <span>

#include "factors/types.hpp"
#include "strategies/framework/types.hpp"
#include "strategies/fundamentals/checklist.hpp"

namespace strategies_core::fundamentals::quality::detail {

using factors_core::types::data::FundamentalPoint;
using factors_core::types::data::FundamentalPointData;
using Figure = std::optional<double>;

// One signal per filing, in input order: `signal_of(data)` judges a filing's
// figures on their own.
template <class F>
SignalSeries per_filing(std::span<const FundamentalPoint> points, F&& signal_of) {
  SignalSeries out;
  out.reserve(points.size());
  for (const FundamentalPoint& p : points) out.push_back(signal_of(p.data));
  return out;
}

// True when the figure (or quantity) is present and strictly above / below
// the bound; an absent one never holds, nor does a NaN.
inline bool above(const Figure& x, double bound) { return x.has_value() && *x > bound; }
inline bool below(const Figure& x, double bound) { return x.has_value() && *x < bound; }

// Operating cash flow less capital expenditure; absent unless both are present.
inline Figure free_cash_flow(const FundamentalPointData& d) {
  if (!d.operating_cash_flow || !d.capital_expenditure) return std::nullopt;
  return *d.operating_cash_flow - *d.capital_expenditure;
}

// Total assets less cash (0 when absent) less current liabilities; absent
// without total assets or current liabilities.
inline Figure invested_capital(const FundamentalPointData& d) {
  if (!d.total_assets || !d.current_liabilities) return std::nullopt;
  return *d.total_assets - d.cash_and_equivalents.value_or(0.0) - *d.current_liabilities;
}

// The margin `numerator / revenue` over a nonzero revenue; absent otherwise.
inline Figure margin(const Figure& numerator, const FundamentalPointData& d) { return ratio(numerator, d.revenue); }

// Current assets less current liabilities; absent unless both are present.
inline Figure working_capital(const FundamentalPointData& d) {
  if (!d.current_assets || !d.current_liabilities) return std::nullopt;
  return *d.current_assets - *d.current_liabilities;
}

// (revenue - cost of revenue) / revenue, the cost counting 0 when absent;
// absent without revenue or with a zero revenue.
inline Figure gross_margin(const FundamentalPointData& d) {
  if (!d.revenue) return std::nullopt;
  return margin(*d.revenue - d.cost_of_revenue.value_or(0.0), d);
}

// EBITDA over revenue, or operating income over revenue where EBITDA is
// absent; absent without revenue, with a zero revenue, or without both.
inline Figure ebitda_or_operating_margin(const FundamentalPointData& d) {
  return margin(d.ebitda ? d.ebitda : d.operating_income, d);
}

}  // namespace strategies_core::fundamentals::quality::detail
