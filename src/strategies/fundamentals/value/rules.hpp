// Helpers shared by the value strategy rules.
#pragma once

#include <optional>
#include <span>

#include "factors/types.hpp"
#include "strategies/framework/types.hpp"
#include "strategies/fundamentals/checklist.hpp"

namespace strategies_core::fundamentals::value::detail {

using factors_core::types::data::FundamentalPoint;
using factors_core::types::data::FundamentalPointData;
using Figure = std::optional<double>;
using fundamentals::above;
using fundamentals::below;
using fundamentals::per_filing;

// True when the quantity is present and lies strictly between 0 and `bound`.
inline bool inside(const Figure& x, double bound) { return x.has_value() && 0.0 < *x && *x < bound; }

// Operating cash flow less capital expenditure, an absent capital expenditure
// counting as 0 (subtracted with its sign); absent without operating cash flow.
inline Figure free_cash_flow_capex_optional(const FundamentalPointData& d) {
  if (!d.operating_cash_flow) return std::nullopt;
  return *d.operating_cash_flow - d.capital_expenditure.value_or(0.0);
}

// Operating cash flow above capital expenditure (an absent one counting as
// 0): a positive free cash flow. False without operating cash flow.
inline bool positive_free_cash_flow(const FundamentalPointData& d) {
  return d.operating_cash_flow && *d.operating_cash_flow > d.capital_expenditure.value_or(0.0);
}

// Current assets above current liabilities, both present.
inline bool positive_working_capital(const FundamentalPointData& d) {
  return d.current_assets && d.current_liabilities && *d.current_assets > *d.current_liabilities;
}

// Positive revenue above the costs and expenses grown by `cost_factor`;
// absent costs pass.
inline bool revenue_clears_costs(const FundamentalPointData& d, double cost_factor) {
  return above(d.revenue, 0.0) && (!d.cost_and_expenses || *d.revenue > *d.cost_and_expenses * cost_factor);
}

}  // namespace strategies_core::fundamentals::value::detail
