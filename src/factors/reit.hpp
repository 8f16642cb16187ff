// REIT factors over adjusted funds from operations.
#pragma once

#include <span>

#include "factors/utils.hpp"

namespace factors_core::reit {

// close / affo_per_share, the close of the first bar at or after the
// filing_date; close > 0, no test on affo_per_share (0 gives a non-finite
// value).
FactorSeries price_to_affo(std::span<const FundamentalPoint> filings, std::span<const Bar> bars);
// forward_annual_dividend_rate / (affo_per_share * 4); the annualised AFFO
// > 0. Per filing, dated by filing_date.
FactorSeries reit_dividend_safety(std::span<const FundamentalPoint> filings);

}  // namespace factors_core::reit
