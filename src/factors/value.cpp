/*
 * Computes the valuation factors, each as one figure formula passed to per_filing or, for the
 * three price-based ones, to utils::priced with predicates on the figure and on the close. Guards
 * are written as !(x > 0), which also turns away a NaN. The free-cash-flow helper relies on its
 * caller to check operating_cash_flow.
 */
#include "factors/value.hpp"

#include <algorithm>
#include <optional>

namespace factors_core::value {

using utils::over_positive;
using utils::per_filing;
using Data = FundamentalPointData;
using Maybe = std::optional<double>;

namespace {

// Negative or zero equity skips the filing.
Maybe market_cap_over_equity(const Data& d) { return over_positive(d.market_cap, d.shareholders_equity); }

// operating_cash_flow - capital_expenditure, the latter 0 when absent.
double free_cash_flow(const Data& d) { return *d.operating_cash_flow - d.capital_expenditure.value_or(0.0); }

}  // namespace

FactorSeries price_to_book(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, market_cap_over_equity);
}

// Emits the same points as price_to_book.
FactorSeries price_to_book_ratio(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, market_cap_over_equity);
}

FactorSeries price_to_sales(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.market_cap, d.revenue); });
}

FactorSeries price_to_free_cash_flow(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.market_cap || !d.operating_cash_flow) return {};
    const double fcf = free_cash_flow(d);
    if (!(fcf > 0)) return {};
    return *d.market_cap / fcf;
  });
}

FactorSeries enterprise_value_to_ebitda(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.enterprise_value, d.ebitda); });
}

FactorSeries earnings_yield(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    // With market_cap 1000 and 50 shares, the price is 20, so an eps of 2 gives 0.1. A negative
    // eps passes and gives a negative yield.
    if (!d.eps || !d.market_cap || !d.shares_outstanding || !(*d.shares_outstanding > 0)) return {};
    const double price = *d.market_cap / *d.shares_outstanding;
    if (!(price > 0)) return {};
    return *d.eps / price;
  });
}

FactorSeries free_cash_flow_yield(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.market_cap || !d.operating_cash_flow || !(*d.market_cap > 0)) return {};
    return free_cash_flow(d) / *d.market_cap;
  });
}

FactorSeries free_cash_flow_margin(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.operating_cash_flow || !d.revenue || !(*d.revenue > 0)) return {};
    return free_cash_flow(d) / *d.revenue;
  });
}

FactorSeries owner_earnings(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.operating_cash_flow) return {};
    // There is no guard, so a capex above the cash flow yields a negative value.
    return free_cash_flow(d);
  });
}

FactorSeries wacc(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.market_cap || !d.total_debt) return {};
    const double v = *d.market_cap + *d.total_debt;
    if (!(v > 0)) return {};
    // For market_cap 600 and total_debt 400, V is 1000: 0.6 x 0.08 = 0.048 plus 0.4 x 0.04 x 0.79
    // = 0.01264, giving 0.06064. An absent debt skips the filing, while a debt of 0 gives exactly
    // 0.08.
    return (*d.market_cap / v) * 0.08 + ((*d.total_debt / v) * 0.04) * 0.79;
  });
}

FactorSeries cash_to_market_cap(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.cash_and_equivalents, d.market_cap); });
}

FactorSeries market_cap_value(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe { return d.market_cap; });
}

FactorSeries net_debt_to_ebitda(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.total_debt || !d.ebitda || !(*d.ebitda > 0)) return {};
    // Net debt is negative when cash exceeds debt, which gives a negative ratio.
    return (*d.total_debt - d.cash_and_equivalents.value_or(0.0)) / *d.ebitda;
  });
}

FactorSeries net_debt_to_ebitdar(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.total_debt || !d.operating_income) return {};
    const double oi = *d.operating_income;
    // The add-back makes the denominator max(operating_income, ebitda): income 80 with ebitda 120
    // gives 120, and with ebitda 50 gives 80.
    const double add_back = d.ebitda ? std::max(*d.ebitda - oi, 0.0) : 0.0;
    const double denominator = oi + add_back;
    if (!(denominator > 0)) return {};
    return (*d.total_debt - d.cash_and_equivalents.value_or(0.0)) / denominator;
  });
}

FactorSeries debt_service_coverage_ratio(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.operating_income, d.interest_expense); });
}

FactorSeries book_value_per_share(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.shareholders_equity, d.shares_outstanding); });
}

FactorSeries price_to_earnings_ratio(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.market_cap || !d.shares_outstanding || !d.eps) return {};
    // Negative earnings are skipped rather than giving a negative multiple.
    if (!(*d.shares_outstanding > 0) || !(*d.eps > 0)) return {};
    return (*d.market_cap / *d.shares_outstanding) / *d.eps;
  });
}

namespace {
constexpr auto any_figure = [](double) { return true; };
// Rejects 0 and NaN as well as negatives.
constexpr auto positive = [](double x) { return x > 0; };
}  // namespace

FactorSeries dividend_yield(std::span<const FundamentalPoint> filings, std::span<const Bar> bars) {
  return utils::priced(filings, bars, &Data::dividends_per_share, any_figure, positive,
                       [](double dps, double close) { return dps / close; });
}

FactorSeries margin_of_safety(std::span<const FundamentalPoint> filings, std::span<const Bar> bars) {
  // A dcf of 120 against a close of 100 gives 0.2; a dcf below the close gives a negative value.
  return utils::priced(filings, bars, &Data::dcf, any_figure, positive,
                       [](double dcf, double close) { return dcf / close - 1.0; });
}

FactorSeries price_to_earnings(std::span<const FundamentalPoint> filings, std::span<const Bar> bars) {
  // The close is not tested, so a close of 0 gives 0. A close of 50 over an eps of 2.5 gives 20.
  return utils::priced(filings, bars, &Data::eps, positive, any_figure,
                       [](double eps, double close) { return close / eps; });
}

}  // namespace factors_core::value
