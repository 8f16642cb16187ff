// Solvency factors: leverage, liquidity, interest coverage and asset
// tangibility. Each walks the filings in input order and emits at most one
// point per filing, dated by its filing_date.
#pragma once

#include <span>

#include "factors/utils.hpp"

namespace factors_core::solvency {

// total_liabilities / total_assets; total_assets != 0.
FactorSeries debt_to_assets(std::span<const FundamentalPoint> filings);
// current_assets / current_liabilities; current_liabilities != 0.
FactorSeries current_ratio(std::span<const FundamentalPoint> filings);
// N / interest_expense with N = operating_income when present, else
// net_income; N != 0 and interest_expense > 0.
FactorSeries interest_coverage(std::span<const FundamentalPoint> filings);
// property_plant_equipment / total_assets; total_assets > 0.
FactorSeries tangible_asset_ratio(std::span<const FundamentalPoint> filings);

}  // namespace factors_core::solvency
