// Composite scores that combine several figures of a filing: a simplified
// bankruptcy score, earnings yield plus return on capital, and a six-point
// score comparing each filing with the previous one of its symbol.
#pragma once

#include <span>

#include "factors/utils.hpp"

namespace factors_core::composite {

// (NI/TA)*3.3 + (REV/TA)*0.999 + (MC/TL)*0.6 + 0.12 + 0.28, each term only
// when its figures are present (TL > 0 for the market term); needs TA > 0.
// Per filing, dated by date; a non-finite score is skipped.
FactorSeries altman_z_score(std::span<const FundamentalPoint> filings);
// Earnings yield + return on capital (net_income / (TA - TL / 2)), each 0
// when it cannot be computed; only scores > 0. Per filing, dated by date.
FactorSeries magic_formula(std::span<const FundamentalPoint> filings);
// Six criteria (positive net income and cash flow, better ROA, cash above
// book earnings, lower leverage, better margin) counted for each filing
// against the previous one of its symbol by date; dated by the later
// filing's date. Symbols follow their first appearance.
FactorSeries piotroski_f_score(std::span<const FundamentalPoint> filings);

}  // namespace factors_core::composite
