/*
 * Computes growth factors over fundamental filings. Most of them go through per_symbol, which
 * orders each symbol's filings by filing_date and emits points dated by the later filing's
 * filing_date. Some delegate to utils helpers with a figure name or a getter. revenue_seasonality
 * instead orders by date and dates its point by date.
 */
#include "factors/growth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

namespace factors_core::growth {

using utils::Figure;
using utils::group_by_symbol;
using utils::sort_by;
using Group = std::vector<const FundamentalPoint*>;
using Maybe = std::optional<double>;

namespace {

// Every symbol group ordered by filing_date, handed to rule(group, out).
template <class Rule>
FactorSeries per_symbol(std::span<const FundamentalPoint> filings, Rule rule) {
  FactorSeries out;
  // The rule appends to one shared series, so the output runs symbol by symbol. Each group holds
  // pointers into `filings`.
  for (Group& group : group_by_symbol(filings)) {
    sort_by(group, &FundamentalPoint::filing_date);
    rule(group, out);
  }
  return out;
}

// The date used is filing_date, not the period date.
void emit(FactorSeries& out, const FundamentalPoint& dated_by, double value) {
  out.push_back(FactorPoint{dated_by.symbol, dated_by.filing_date, value});
}

// (last / first)^(1 / years) - 1 between the earliest and latest filing.
FactorSeries point_to_point(std::span<const FundamentalPoint> filings, Figure figure) {
  return per_symbol(filings, [figure](const Group& group, FactorSeries& out) {
    // At most one point per symbol, comparing the earliest and the latest filing.
    if (group.size() < 2) return;
    const FundamentalPoint& start = *group.front();
    const FundamentalPoint& cur = *group.back();
    const Maybe& first = start.data.*figure;
    const Maybe& last = cur.data.*figure;
    // The first value must be positive: pow of a negative base with a fractional exponent gives
    // NaN.
    if (!first || !last || !(*first > 0)) return;
    // For example, 100 growing to 121 over two years gives 121/100 raised to 0.5, minus 1, which
    // is 0.1. Two filings on the same filing_date give years 0 and are skipped.
    const double years = (cur.filing_date - start.filing_date) / utils::kYearMs;
    if (!(years > 0)) return;
    emit(out, cur, std::pow(*last / *first, 1.0 / years) - 1.0);
  });
}

// (cur / start)^(1 / P) - 1 against the filing P positions earlier.
FactorSeries lagged_cagr(std::span<const FundamentalPoint> filings, Figure figure, std::uint32_t period) {
  // The lag is counted in filing positions, not in time. With period 3, filing 5 is compared with
  // filing 2, and values 1 then 8 give 8^(1/3) - 1 = 1.
  const std::size_t lag = period;
  const double exponent = 1.0 / static_cast<double>(period);
  return per_symbol(filings, [&](const Group& group, FactorSeries& out) {
    for (std::size_t i = lag; i < group.size(); ++i) {
      const Maybe& start = group[i - lag]->data.*figure;
      const Maybe& cur = group[i]->data.*figure;
      if (!start || !cur || !(*start > 0)) continue;
      emit(out, *group[i], std::pow(*cur / *start, exponent) - 1.0);
    }
  });
}

}  // namespace

FactorSeries revenue_growth_yo_y(std::span<const FundamentalPoint> filings) {
  // The figure is named by a string, not by a member pointer as in the helpers above.
  return utils::growth::create_growth_factor(filings, "revenue");
}

FactorSeries epsgrowth(std::span<const FundamentalPoint> filings) {
  return utils::growth::create_growth_factor(filings, "eps");
}

FactorSeries cost_growth_yo_y(std::span<const FundamentalPoint> filings) {
  return utils::growth::create_growth_factor(filings, "cost_and_expenses");
}

FactorSeries eps_growth_qo_q(std::span<const FundamentalPoint> filings) {
  return utils::sequential_growth(filings, [](const FundamentalPoint& f) { return f.data.eps; });
}

// Gives exactly the same series as eps_growth_qo_q.
FactorSeries growth_eps(std::span<const FundamentalPoint> filings) { return eps_growth_qo_q(filings); }

FactorSeries free_cash_flow_growth(std::span<const FundamentalPoint> filings) {
  // Free cash flow is operating cash flow minus capex, with missing capex taken as 0; a filing
  // without operating cash flow gives no value.
  return utils::sequential_growth(filings, [](const FundamentalPoint& f) -> Maybe {
    if (!f.data.operating_cash_flow) return {};
    return *f.data.operating_cash_flow - f.data.capital_expenditure.value_or(0.0);
  });
}

FactorSeries eps_growth_10_year(std::span<const FundamentalPoint> filings) {
  return point_to_point(filings, &FundamentalPointData::eps);
}

FactorSeries share_count_growth(std::span<const FundamentalPoint> filings) {
  return point_to_point(filings, &FundamentalPointData::shares_outstanding);
}

FactorSeries five_y_revenue_growth_per_share(std::span<const FundamentalPoint> filings) {
  // Five positions back, with exponent 0.2 = 1/5: revenue per share that doubled gives 2^0.2 - 1,
  // about 0.149.
  constexpr std::size_t lag = 5;
  return per_symbol(filings, [](const Group& group, FactorSeries& out) {
    for (std::size_t i = lag; i < group.size(); ++i) {
      const FundamentalPointData& s = group[i - lag]->data;
      const FundamentalPointData& c = group[i]->data;
      if (!s.revenue || !s.shares_outstanding || !c.revenue || !c.shares_outstanding) continue;
      // The current revenue may be zero or negative; only the start revenue and both share counts
      // must be positive.
      if (!(*s.revenue > 0) || !(*c.shares_outstanding > 0) || !(*s.shares_outstanding > 0)) continue;
      const double ratio = (*c.revenue / *c.shares_outstanding) / (*s.revenue / *s.shares_outstanding);
      emit(out, *group[i], std::pow(ratio, 0.2) - 1.0);
    }
  });
}

FactorSeries eps_growth_cagr(std::span<const FundamentalPoint> filings, std::optional<std::uint32_t> period) {
  return lagged_cagr(filings, &FundamentalPointData::eps, period.value_or(kCagrDefaultPeriod));
}

FactorSeries revenue_growth_cagr(std::span<const FundamentalPoint> filings, std::optional<std::uint32_t> period) {
  return lagged_cagr(filings, &FundamentalPointData::revenue, period.value_or(kCagrDefaultPeriod));
}

FactorSeries eps_avg(std::span<const FundamentalPoint> filings, std::optional<std::uint32_t> periods) {
  const std::size_t p = periods.value_or(kEpsAvgDefaultPeriods);
  // Returning here keeps the loop below from starting at p - 1 with p = 0, which would wrap
  // around.
  if (p == 0) return {};
  return per_symbol(filings, [p](const Group& group, FactorSeries& out) {
    // Each window is summed afresh, in filing order.
    for (std::size_t i = p - 1; i < group.size(); ++i) {
      double sum = 0.0;
      std::size_t k = 0;
      for (std::size_t j = i + 1 - p; j <= i; ++j) {
        if (const Maybe& eps = group[j]->data.eps) {
          sum += *eps;
          ++k;
        }
      }
      // A window with no eps at all gives no point.
      if (k > 0) emit(out, *group[i], sum / static_cast<double>(k));
    }
  });
}

FactorSeries eps_positive_count(std::span<const FundamentalPoint> filings, std::optional<std::uint32_t> periods) {
  const std::size_t p = periods.value_or(kEpsPositiveCountDefaultPeriods);
  // With p = 0 there would be no window to count, so the series is empty.
  if (p == 0) return {};
  return per_symbol(filings, [p](const Group& group, FactorSeries& out) {
    auto positive = [&](std::size_t j) -> std::size_t {
      const Maybe& eps = group[j]->data.eps;
      return eps && *eps > 0 ? 1 : 0;
    };
    // Running count over the sliding window.
    std::size_t count = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
      count += positive(i);
      if (i >= p) count -= positive(i - p);
      if (i + 1 >= p) emit(out, *group[i], static_cast<double>(count));
    }
  });
}

FactorSeries revenue_seasonality(std::span<const FundamentalPoint> filings) {
  static constexpr std::array<std::string_view, 4> kQuarters = {"Q1", "Q2", "Q3", "Q4"};
  FactorSeries out;
  for (Group& group : group_by_symbol(filings)) {
    // Symbols with fewer than 8 filings are skipped before sorting.
    if (group.size() < 8) continue;
    sort_by(group, &FundamentalPoint::date);
    std::array<double, 4> sums{};
    std::array<std::size_t, 4> counts{};
    for (const FundamentalPoint* f : group) {
      if (!f->data.revenue) continue;
      // Only a period text exactly equal to one of the four quarter names counts; any other period
      // is ignored.
      auto q = std::find(kQuarters.begin(), kQuarters.end(), std::string_view(f->period));
      if (q == kQuarters.end()) continue;
      const auto at = static_cast<std::size_t>(q - kQuarters.begin());
      sums[at] += *f->data.revenue;
      ++counts[at];
    }
    // Every quarter needs at least one revenue figure, or the symbol gives no point.
    if (std::find(counts.begin(), counts.end(), std::size_t{0}) != counts.end()) continue;
    std::array<double, 4> averages{};
    for (std::size_t q = 0; q < 4; ++q) averages[q] = sums[q] / static_cast<double>(counts[q]);
    const double mean = (averages[0] + averages[1] + averages[2] + averages[3]) / 4.0;
    const auto [lo, hi] = std::minmax_element(averages.begin(), averages.end());
    const FundamentalPoint& latest = *group.back();
    // For example, quarter averages of 10, 20, 30 and 40 give a mean of 25 and a result of (40 -
    // 10) / 25 = 1.2, dated by the latest filing's date.
    out.push_back(FactorPoint{latest.symbol, latest.date, (*hi - *lo) / mean});
  }
  return out;
}

}  // namespace factors_core::growth
