// Shareholder-return factors: yield, payout, coverage and dividend
// continuity.
#pragma once

#include <cstddef>
#include <span>

#include "factors/utils.hpp"

namespace factors_core::shareholder {

// (shares_outstanding * dividends_per_share) / market_cap; market_cap > 0
// and shares > 0. Per filing, dated by filing_date.
FactorSeries shareholder_yield(std::span<const FundamentalPoint> filings);
// dividends_per_share / eps; eps > 0. Per filing, dated by filing_date.
FactorSeries dividend_payout_ratio(std::span<const FundamentalPoint> filings);
// net_income / (shares_outstanding * dividends_per_share); shares > 0 and
// total dividends > 0. Per filing, dated by filing_date.
FactorSeries dividend_coverage_ratio(std::span<const FundamentalPoint> filings);

inline constexpr std::size_t kDividendHistoryFilings = 40;

// One point per symbol, dated by its latest filing_date: 1.0 when each of
// its latest (up to) 40 filings pays dividends_per_share > 0, else 0.0.
// Symbols follow their first appearance.
FactorSeries dividend_positive_10_years(std::span<const FundamentalPoint> filings);

}  // namespace factors_core::shareholder
