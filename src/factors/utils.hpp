// Shared machinery of the factor computations: the per-filing walk, grouping
// by symbol or market, stable time ordering, the price lookup of the
// price-based factors and the year-over-year growth core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "factors/types.hpp"

namespace factors_core {

using types::data::Bar;
using types::data::EarningsReportPoint;
using types::data::FactorPoint;
using types::data::FundamentalPoint;
using types::data::FundamentalPointData;
using types::data::OnChainDataPoint;
using types::data::PredictionMarketPoint;

// A factor's output list.
using FactorSeries = std::vector<FactorPoint>;

}  // namespace factors_core

namespace factors_core::utils {

// Time spans in epoch milliseconds.
inline constexpr double kDayMs = 86'400'000.0;
inline constexpr double kYearMs = 31'557'600'000.0;        // 365.25 days
inline constexpr double kYearAgoMinMs = 28'965'600'000.0;  // 335.25 days
inline constexpr double kYearAgoMaxMs = 34'149'600'000.0;  // 395.25 days

// A figure of a filing, selected by member.
using Figure = std::optional<double> FundamentalPointData::*;

// Walks the filings in input order and emits {symbol, filing_date, value}
// for each filing whose value function answers a number (nullopt skips it).
template <class ValueFn>
FactorSeries per_filing(std::span<const FundamentalPoint> filings, ValueFn value_of) {
  FactorSeries out;
  for (const FundamentalPoint& f : filings) {
    if (std::optional<double> v = value_of(f.data)) out.push_back(FactorPoint{f.symbol, f.filing_date, *v});
  }
  return out;
}

// numerator / denominator when both are present and the denominator is not
// exactly 0 (a NaN one passes); nullopt otherwise.
inline std::optional<double> over_nonzero(const std::optional<double>& numerator,
                                          const std::optional<double>& denominator) {
  if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
  return *numerator / *denominator;
}

// numerator / denominator when both are present and the denominator is above
// 0 (a NaN one fails); nullopt otherwise.
inline std::optional<double> over_positive(const std::optional<double>& numerator,
                                           const std::optional<double>& denominator) {
  if (!numerator || !denominator || !(*denominator > 0)) return std::nullopt;
  return *numerator / *denominator;
}

// Groups items by a text key (exact bytes). Groups follow the first
// appearance of their key; each lists its items in input order.
template <class T, class KeyFn>
std::vector<std::vector<const T*>> group_by(std::span<const T> items, KeyFn key_of) {
  std::vector<std::vector<const T*>> groups;
  std::unordered_map<std::string_view, std::size_t> index;
  for (const T& item : items) {
    auto [it, inserted] = index.try_emplace(std::string_view(key_of(item)), groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(&item);
  }
  return groups;
}

inline std::vector<std::vector<const FundamentalPoint*>> group_by_symbol(std::span<const FundamentalPoint> filings) {
  return group_by(filings, [](const FundamentalPoint& f) -> const std::string& { return f.symbol; });
}

// Stable ascending sort of a group by a time member (times are finite: the
// record readers only take numbers).
template <class T>
void sort_by(std::vector<const T*>& group, double T::*time) {
  std::stable_sort(group.begin(), group.end(), [time](const T* a, const T* b) { return a->*time < b->*time; });
}

// The bars ordered by time (input order among equal times), for pricing a
// filing with the first bar at or after its filing date.
class PriceTable {
 public:
  explicit PriceTable(std::span<const Bar> bars);
  // The first bar whose time >= date, or nullptr when every bar is older.
  const Bar* at_or_after(double date) const;

 private:
  std::vector<const Bar*> sorted_;
};

// Prices every filing whose figure is present (and passes figure_ok) with
// the first bar at or after its filing date; emits {symbol, filing_date,
// formula(figure, close)} when price_ok(close) holds. Input order.
template <class FigureOk, class PriceOk, class Formula>
FactorSeries priced(std::span<const FundamentalPoint> filings, std::span<const Bar> bars, Figure figure,
                    FigureOk figure_ok, PriceOk price_ok, Formula formula) {
  FactorSeries out;
  const PriceTable table(bars);
  for (const FundamentalPoint& f : filings) {
    const std::optional<double>& x = f.data.*figure;
    if (!x || !figure_ok(*x)) continue;
    const Bar* bar = table.at_or_after(f.filing_date);
    if (bar == nullptr || !price_ok(bar->close)) continue;
    out.push_back(FactorPoint{f.symbol, f.filing_date, formula(*x, bar->close)});
  }
  return out;
}

// (current - previous) / |previous|, the relative change used by the
// sequential growth factors; the caller guards previous != 0.
inline double relative_change(double current, double previous) {
  return (current - previous) / (previous < 0 ? -previous : previous);
}

// Sequential growth over each symbol's filings ordered by filing_date: one
// point per filing from the second on whose value and its predecessor's are
// present and whose predecessor's value is not 0.
template <class ValueFn>
FactorSeries sequential_growth(std::span<const FundamentalPoint> filings, ValueFn value_of) {
  FactorSeries out;
  for (auto& group : group_by_symbol(filings)) {
    sort_by(group, &FundamentalPoint::filing_date);
    for (std::size_t i = 1; i < group.size(); ++i) {
      const std::optional<double> prev = value_of(*group[i - 1]);
      const std::optional<double> cur = value_of(*group[i]);
      if (!prev || !cur || *prev == 0.0) continue;
      out.push_back(FactorPoint{group[i]->symbol, group[i]->filing_date, relative_change(*cur, *prev)});
    }
  }
  return out;
}

}  // namespace factors_core::utils

namespace factors_core::utils::growth {

// Year-over-year growth of one figure: within each symbol, filings ordered
// by date and split by period text; each filing is compared with its
// immediate predecessor of the same period when the two dates lie 335.25 to
// 395.25 days apart. Metrics: "revenue", "eps", "cost_and_expenses" (also
// "costAndExpenses"); any other text gives an empty result.
FactorSeries create_growth_factor(std::span<const FundamentalPoint> points, std::string_view metric);

}  // namespace factors_core::utils::growth
