// Growth factors: year-over-year, sequential, point-to-point and lagged
// growth rates, rolling EPS measures and revenue seasonality.
//
// All of them group the filings by symbol (exact bytes). Groups follow the
// first appearance of their symbol in the input; within a group points follow
// the group's time order (filing_date, or date where noted).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "factors/utils.hpp"

namespace factors_core::growth {

inline constexpr std::uint32_t kCagrDefaultPeriod = 5;
inline constexpr std::uint32_t kEpsAvgDefaultPeriods = 4;
inline constexpr std::uint32_t kEpsPositiveCountDefaultPeriods = 10;

// Year-over-year growth (ordered by date, same period text, 335.25 to 395.25
// days apart), dated by the later filing's filing_date.
FactorSeries revenue_growth_yo_y(std::span<const FundamentalPoint> filings);
FactorSeries epsgrowth(std::span<const FundamentalPoint> filings);
FactorSeries cost_growth_yo_y(std::span<const FundamentalPoint> filings);

// Sequential EPS growth (current - previous) / |previous| over each symbol's
// filings by filing_date; the previous EPS must not be 0.
FactorSeries eps_growth_qo_q(std::span<const FundamentalPoint> filings);
// The same series under its own factor id.
FactorSeries growth_eps(std::span<const FundamentalPoint> filings);
// Sequential growth of operating_cash_flow - capital_expenditure (capex 0
// when absent).
FactorSeries free_cash_flow_growth(std::span<const FundamentalPoint> filings);

// Point-to-point growth per year between a symbol's earliest and latest
// filing (by filing_date): (last / first)^(1 / years) - 1, first > 0.
FactorSeries eps_growth_10_year(std::span<const FundamentalPoint> filings);
FactorSeries share_count_growth(std::span<const FundamentalPoint> filings);

// Revenue per share against the filing five positions earlier:
// ((rev / shares) / (rev0 / shares0))^0.2 - 1.
FactorSeries five_y_revenue_growth_per_share(std::span<const FundamentalPoint> filings);

// Growth against the filing `period` positions earlier (default 5):
// (cur / start)^(1 / period) - 1, start > 0.
FactorSeries eps_growth_cagr(std::span<const FundamentalPoint> filings,
                             std::optional<std::uint32_t> period = std::nullopt);
FactorSeries revenue_growth_cagr(std::span<const FundamentalPoint> filings,
                                 std::optional<std::uint32_t> period = std::nullopt);

// Average of the present EPS over each window of `periods` consecutive
// filings (default 4); a window without any EPS gives nothing.
FactorSeries eps_avg(std::span<const FundamentalPoint> filings, std::optional<std::uint32_t> periods = std::nullopt);
// Number of filings with EPS > 0 in each window of `periods` consecutive
// filings (default 10).
FactorSeries eps_positive_count(std::span<const FundamentalPoint> filings,
                                std::optional<std::uint32_t> periods = std::nullopt);

// (largest - smallest quarter average revenue) / mean of the four averages,
// over a symbol's filings labelled "Q1" to "Q4" (at least 8 filings, every
// quarter present); one point dated by the latest filing's date.
FactorSeries revenue_seasonality(std::span<const FundamentalPoint> filings);

}  // namespace factors_core::growth
