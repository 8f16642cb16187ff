/*
 * Computes shareholder-return factors from fundamental filings. The three ratio factors work per
 * filing through utils::per_filing, with presence and sign checks before dividing. The
 * dividend-continuity factor instead groups filings by symbol, sorts each group by filing_date and
 * emits one point per symbol.
 */
#include "factors/shareholder.hpp"

#include <algorithm>
#include <optional>

namespace factors_core::shareholder {

using utils::over_positive;
using utils::per_filing;
using Data = FundamentalPointData;
using Maybe = std::optional<double>;

FactorSeries shareholder_yield(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.market_cap || !d.shares_outstanding || !d.dividends_per_share) return {};
    if (!(*d.market_cap > 0) || !(*d.shares_outstanding > 0)) return {};
    // Total dividends paid, shares times per-share dividend, taken as a fraction of market cap.
    return (*d.shares_outstanding * *d.dividends_per_share) / *d.market_cap;
  });
}

FactorSeries dividend_payout_ratio(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.dividends_per_share, d.eps); });
}

FactorSeries dividend_coverage_ratio(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.net_income || !d.dividends_per_share || !d.shares_outstanding) return {};
    if (!(*d.shares_outstanding > 0)) return {};
    const double dividends = *d.shares_outstanding * *d.dividends_per_share;
    // With shares already positive, this rejects a zero or negative per-share dividend; a negative
    // net income still passes and gives a negative coverage.
    if (!(dividends > 0)) return {};
    return *d.net_income / dividends;
  });
}

FactorSeries dividend_positive_10_years(std::span<const FundamentalPoint> filings) {
  FactorSeries out;
  for (auto& group : utils::group_by_symbol(filings)) {
    utils::sort_by(group, &FundamentalPoint::filing_date);
    // A symbol with 25 filings has all 25 examined; one with 50 has only its latest 40 checked.
    const std::size_t examined = std::min(group.size(), kDividendHistoryFilings);
    const bool all_paid = std::all_of(group.end() - static_cast<std::ptrdiff_t>(examined), group.end(),
                                      [](const FundamentalPoint* f) {
                                        // An absent dividend counts as unpaid, the same as a zero
                                        // one.
                                        return f->data.dividends_per_share && *f->data.dividends_per_share > 0;
                                      });
    // After sorting, the last filing is the one with the latest filing_date, which dates the
    // point.
    const FundamentalPoint& latest = *group.back();
    out.push_back(FactorPoint{latest.symbol, latest.filing_date, all_paid ? 1.0 : 0.0});
  }
  return out;
}

}  // namespace factors_core::shareholder
