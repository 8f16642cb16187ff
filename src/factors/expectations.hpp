// Analyst-expectation factors: rating momentum and target-price upside.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "factors/utils.hpp"

namespace factors_core::expectations {

inline constexpr std::uint32_t kRatingMomentumDefaultPeriod = 90;

// For each filing with a rating, at position >= k of its symbol's filings
// (by filing_date): rating - mean of the ratings present among the k
// previous filings (k = period, counted in filings, default 90); nothing
// when none is present or k = 0. Dated by filing_date; symbols follow their
// first appearance.
FactorSeries analyst_rating_momentum(std::span<const FundamentalPoint> filings,
                                     std::optional<std::uint32_t> period = std::nullopt);
// (analyst_target_price - close) / close with the close of the first bar at
// or after the filing_date; close > 0. Input order.
FactorSeries analyst_target_upside(std::span<const FundamentalPoint> filings, std::span<const Bar> bars);

}  // namespace factors_core::expectations
