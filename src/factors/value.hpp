// Valuation factors: price multiples, yields, cash-flow measures and the
// price-based dividend yield, margin of safety and price to earnings.
//
// Every factor walks the filings in input order and emits at most one point
// per filing, dated by its filing_date; a filing without a needed figure or
// failing the denominator guard is skipped silently.
#pragma once

#include <span>

#include "factors/utils.hpp"

namespace factors_core::value {

// market_cap / shareholders_equity; shareholders_equity > 0.
FactorSeries price_to_book(std::span<const FundamentalPoint> filings);
// The same value and guard under its own factor id.
FactorSeries price_to_book_ratio(std::span<const FundamentalPoint> filings);
// market_cap / revenue; revenue > 0.
FactorSeries price_to_sales(std::span<const FundamentalPoint> filings);
// market_cap / (operating_cash_flow - capital_expenditure), capex 0 when
// absent; free cash flow > 0.
FactorSeries price_to_free_cash_flow(std::span<const FundamentalPoint> filings);
// enterprise_value / ebitda; ebitda > 0.
FactorSeries enterprise_value_to_ebitda(std::span<const FundamentalPoint> filings);
// eps / (market_cap / shares_outstanding); shares > 0 and price > 0.
FactorSeries earnings_yield(std::span<const FundamentalPoint> filings);
// (operating_cash_flow - capital_expenditure) / market_cap; market_cap > 0.
FactorSeries free_cash_flow_yield(std::span<const FundamentalPoint> filings);
// (operating_cash_flow - capital_expenditure) / revenue; revenue > 0.
FactorSeries free_cash_flow_margin(std::span<const FundamentalPoint> filings);
// operating_cash_flow - capital_expenditure; no guard.
FactorSeries owner_earnings(std::span<const FundamentalPoint> filings);
// (E/V) * 0.08 + ((D/V) * 0.04) * 0.79 with V = market_cap + total_debt > 0.
FactorSeries wacc(std::span<const FundamentalPoint> filings);
// cash_and_equivalents / market_cap; market_cap > 0.
FactorSeries cash_to_market_cap(std::span<const FundamentalPoint> filings);
// market_cap as it stands; no guard.
FactorSeries market_cap_value(std::span<const FundamentalPoint> filings);
// (total_debt - cash_and_equivalents) / ebitda, cash 0 when absent; ebitda > 0.
FactorSeries net_debt_to_ebitda(std::span<const FundamentalPoint> filings);
// (total_debt - cash) / max(operating_income, ebitda) (operating_income alone
// without ebitda); that denominator > 0.
FactorSeries net_debt_to_ebitdar(std::span<const FundamentalPoint> filings);
// operating_income / interest_expense; interest_expense > 0.
FactorSeries debt_service_coverage_ratio(std::span<const FundamentalPoint> filings);
// shareholders_equity / shares_outstanding; shares > 0.
FactorSeries book_value_per_share(std::span<const FundamentalPoint> filings);
// (market_cap / shares_outstanding) / eps; shares > 0 and eps > 0.
FactorSeries price_to_earnings_ratio(std::span<const FundamentalPoint> filings);

// Price-based factors: each filing is priced with the close of the first bar
// (by time; input order among equal times) at or after its filing_date.
// Filings of every symbol are priced from the one bar list.

// dividends_per_share / close; close > 0.
FactorSeries dividend_yield(std::span<const FundamentalPoint> filings, std::span<const Bar> bars);
// dcf / close - 1; close > 0.
FactorSeries margin_of_safety(std::span<const FundamentalPoint> filings, std::span<const Bar> bars);
// close / eps for eps > 0; no test on the close.
FactorSeries price_to_earnings(std::span<const FundamentalPoint> filings, std::span<const Bar> bars);

}  // namespace factors_core::value
