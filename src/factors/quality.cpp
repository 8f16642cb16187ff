/*
 * Computes per-filing quality ratios, each as a lambda over one filing's figures handed to
 * utils::per_filing, which emits a point only when the lambda returns a value. Ratios go through
 * the shared division helpers, over_nonzero or over_positive, which choose the denominator guard;
 * the rest do their own presence and sign checks before dividing. The earnings-quality index
 * combines up to four sub-scores and divides by the weights of those that could be computed.
 */
#include "factors/quality.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace factors_core::quality {

using utils::over_nonzero;
using utils::over_positive;
using utils::per_filing;
using Data = FundamentalPointData;
using Maybe = std::optional<double>;

namespace {

// numerator / revenue for any revenue but exactly 0.
Maybe over_revenue(const Maybe& numerator, const Data& d) { return over_nonzero(numerator, d.revenue); }

// Larger of 0 and x, then smaller of 1 and that.
double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

}  // namespace

FactorSeries return_on_equity(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_nonzero(d.net_income, d.shareholders_equity); });
}

FactorSeries return_on_assets(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_nonzero(d.net_income, d.total_assets); });
}

FactorSeries return_on_invested_capital(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.net_income || !d.shares_outstanding || !d.total_liabilities || !d.shareholders_equity) return {};
    if (!(*d.shares_outstanding > 0)) return {};
    const double capital = *d.total_liabilities + *d.shareholders_equity;
    if (!(capital > 0)) return {};
    // Total dividends are derived from the per-share figure times the share count, which is why
    // shares must be positive above.
    const double dividends = d.dividends_per_share.value_or(0.0) * *d.shares_outstanding;
    return (*d.net_income - dividends) / capital;
  });
}

FactorSeries gross_margin(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.revenue) return {};
    // Revenue is checked first because the subtraction needs it; over_revenue then rejects a zero
    // revenue.
    return over_revenue(*d.revenue - d.cost_of_revenue.value_or(0.0), d);
  });
}

FactorSeries net_margin(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_revenue(d.net_income, d); });
}

FactorSeries operating_profit_margin(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_revenue(d.operating_income, d); });
}

FactorSeries ebitda_margin(std::span<const FundamentalPoint> filings) {
  // Falls back to operating_income only when ebitda is absent; a present ebitda of 0 is still
  // used.
  return per_filing(filings, [](const Data& d) { return over_revenue(d.ebitda ? d.ebitda : d.operating_income, d); });
}

FactorSeries asset_turnover(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.revenue, d.total_assets); });
}

FactorSeries working_capital(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.current_assets || !d.current_liabilities) return {};
    return *d.current_assets - *d.current_liabilities;
  });
}

FactorSeries working_capital_turnover(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.current_assets || !d.current_liabilities || !d.revenue) return {};
    const double wc = *d.current_assets - *d.current_liabilities;
    if (!(wc > 0)) return {};
    return *d.revenue / wc;
  });
}

FactorSeries quality_of_earnings_index(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.net_income || !d.operating_cash_flow || !d.total_assets) return {};
    const double ni = *d.net_income;
    const double ocf = *d.operating_cash_flow;
    double s = 0.0;
    double w = 0.0;
    // Accruals: the smaller the gap between book and cash earnings, the better.
    const double accruals = (ni - ocf) / *d.total_assets;
    // A zero total_assets makes accruals infinite or NaN, in which case this component is left out
    // of both the score and the weight.
    if (std::isfinite(accruals)) {
      s += 0.4 * std::max(1.0 - std::fabs(accruals), 0.0) + 0.0;
      w += 0.4;
    }
    // Cash-flow consistency: operating cash flow backing the net income.
    if (ni != 0.0) {
      s += 0.3 * clamp01(ocf / ni);
      w += 0.3;
    } else if (ocf == 0.0) {
      s += 0.15;
      w += 0.3;
    }
    // Revenue quality: the gross margin.
    if (d.revenue && *d.revenue > 0 && d.gross_profit) {
      s += 0.2 * clamp01(*d.gross_profit / *d.revenue);
      w += 0.2;
    }
    // Balance-sheet strength: how far the current ratio exceeds 1.
    if (d.current_assets && d.current_liabilities && *d.current_liabilities > 0) {
      // A current ratio of 1 or less scores 0, and a ratio of 3 or more scores full marks; for
      // example 300 / 200 = 1.5 gives (0.5 × 0.5) = 0.25, contributing 0.025.
      s += 0.1 * clamp01((*d.current_assets / *d.current_liabilities - 1.0) * 0.5);
      w += 0.1;
    }
    // Dividing by the weights actually used keeps the score in [0, 1] when components are missing.
    // Example: ni 100, ocf 120, assets 1000, revenue 500, gross profit 200, current 300 / 200
    // gives 0.392 + 0.3 + 0.08 + 0.025 = 0.797 over weight 1.0.
    return w > 0 ? s / w : 0.0;
  });
}

FactorSeries retained_earnings(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_positive(d.retained_earnings, d.shares_outstanding); });
}

FactorSeries r_and_d_to_revenue(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_revenue(d.research_and_development_expenses, d); });
}

FactorSeries historical_volatility_vs_beta(std::span<const FundamentalPoint>) { return {}; }

FactorSeries debt_to_equity(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) { return over_nonzero(d.total_liabilities, d.shareholders_equity); });
}

FactorSeries ebitdar(std::span<const FundamentalPoint> filings) {
  return per_filing(filings, [](const Data& d) -> Maybe {
    if (!d.operating_income) return {};
    const double oi = *d.operating_income;
    // The add-back is never negative, so the result is never below operating_income: with oi 50
    // and ebitda 40 the value stays 50.
    return oi + (d.ebitda ? std::max(*d.ebitda - oi, 0.0) : 0.0);
  });
}

}  // namespace factors_core::quality
