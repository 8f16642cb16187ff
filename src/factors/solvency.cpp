#include "factors/solvency.hpp"

#include <optional>

namespace factors_core::solvency {

using utils::over_nonzero;
using utils::over_positive;
using utils::per_filing;
using Data = FundamentalPointData;
using Maybe = std::optional<double>;

FactorSeries debt_to_assets(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_nonzero(d.total_liabilities, d.total_assets); });
}

FactorSeries current_ratio(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_nonzero(d.current_assets, d.current_liabilities); });
}

FactorSeries interest_coverage(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    // A present operating income is used even when it is 0 (the filing is
    // then skipped); net income stands in only for an absent one.
    const Maybe& numerator = d.operating_income ? d.operating_income : d.net_income;
    if (!numerator || !d.interest_expense) return {};
    if (*numerator == 0.0 || !(*d.interest_expense > 0)) return {};
    return *numerator / *d.interest_expense;
  });
}

FactorSeries tangible_asset_ratio(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.property_plant_equipment, d.total_assets); });
}

}  // namespace factors_core::solvency
