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
using fundamentals::above;
using fundamentals::below;
using fundamentals::free_cash_flow;
using fundamentals::per_filing;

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
