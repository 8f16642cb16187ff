// Quality factors: returns on capital, margins, efficiency, working capital,
// leverage and the earnings-quality index.
//
// Unless noted, every factor walks the filings in input order and emits at
// most one point per filing, dated by its filing_date; a filing without a
// needed figure or failing the denominator guard is skipped silently.
#pragma once

#include <span>

#include "factors/utils.hpp"

namespace factors_core::quality {

// net_income / shareholders_equity; equity != 0 (a negative equity passes).
FactorSeries return_on_equity(std::span<const FundamentalPoint> filings);
// net_income / total_assets; total_assets != 0.
FactorSeries return_on_assets(std::span<const FundamentalPoint> filings);
// (net_income - dividends_per_share * shares_outstanding) /
// (total_liabilities + shareholders_equity); dividends 0 when absent;
// shares > 0 and the capital > 0.
FactorSeries return_on_invested_capital(std::span<const FundamentalPoint> filings);
// (revenue - cost_of_revenue) / revenue, cost 0 when absent; revenue != 0.
FactorSeries gross_margin(std::span<const FundamentalPoint> filings);
// net_income / revenue; revenue != 0.
FactorSeries net_margin(std::span<const FundamentalPoint> filings);
// operating_income / revenue; revenue != 0.
FactorSeries operating_profit_margin(std::span<const FundamentalPoint> filings);
// ebitda / revenue, or operating_income / revenue when ebitda is absent;
// revenue != 0.
FactorSeries ebitda_margin(std::span<const FundamentalPoint> filings);
// revenue / total_assets; total_assets > 0 (the supplied asset_turnover
// figure is not read).
FactorSeries asset_turnover(std::span<const FundamentalPoint> filings);
// current_assets - current_liabilities; no guard.
FactorSeries working_capital(std::span<const FundamentalPoint> filings);
// revenue / (current_assets - current_liabilities); working capital > 0.
FactorSeries working_capital_turnover(std::span<const FundamentalPoint> filings);
// Weighted score in [0, 1] of accruals (0.4), cash-flow consistency (0.3),
// revenue quality (0.2) and balance-sheet strength (0.1), over the weights
// of the components that apply; needs net_income, operating_cash_flow and
// total_assets.
FactorSeries quality_of_earnings_index(std::span<const FundamentalPoint> filings);
// retained_earnings / shares_outstanding; shares > 0.
FactorSeries retained_earnings(std::span<const FundamentalPoint> filings);
// research_and_development_expenses / revenue; revenue != 0.
FactorSeries r_and_d_to_revenue(std::span<const FundamentalPoint> filings);
// Needs price history the filings do not carry: always empty.
FactorSeries historical_volatility_vs_beta(std::span<const FundamentalPoint> filings);
// total_liabilities / shareholders_equity; equity != 0.
FactorSeries debt_to_equity(std::span<const FundamentalPoint> filings);
// operating_income + max(ebitda - operating_income, 0) (the add-back 0
// without ebitda); no guard.
FactorSeries ebitdar(std::span<const FundamentalPoint> filings);

}  // namespace factors_core::quality
