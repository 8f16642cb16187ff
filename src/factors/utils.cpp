/*
 * Builds the time-sorted bar index that prices filings, and computes the year-over-year growth
 * factor. PriceTable keeps pointers to the caller's bars, so those bars must outlive it, and it
 * answers lookups by binary search over time. create_growth_factor maps the metric text to a
 * member pointer, groups filings by symbol, orders each group by date, splits it by period text
 * and compares each filing with its neighbour from about a year before.
 */
#include "factors/utils.hpp"

namespace factors_core::utils {

PriceTable::PriceTable(std::span<const Bar> bars) {
  sorted_.reserve(bars.size());
  for (const Bar& b : bars) sorted_.push_back(&b);
  sort_by(sorted_, &Bar::time);
}

const Bar* PriceTable::at_or_after(double date) const {
  // Binary search over the time-sorted pointers: with bar times 10, 20, 20, 30, a date of 20 finds
  // the first bar of time 20 in input order, and a date of 31 finds nothing.
  auto it = std::partition_point(sorted_.begin(), sorted_.end(), [date](const Bar* b) { return b->time < date; });
  return it == sorted_.end() ? nullptr : *it;
}

}  // namespace factors_core::utils

namespace factors_core::utils::growth {

namespace {

std::optional<Figure> figure_of(std::string_view metric) {
  if (metric == "revenue") return &FundamentalPointData::revenue;
  if (metric == "eps") return &FundamentalPointData::eps;
  if (metric == "cost_and_expenses" || metric == "costAndExpenses") return &FundamentalPointData::cost_and_expenses;
  return std::nullopt;
}

}  // namespace

FactorSeries create_growth_factor(std::span<const FundamentalPoint> points, std::string_view metric) {
  FactorSeries out;
  const std::optional<Figure> figure = figure_of(metric);
  if (!figure) return out;
  for (auto& symbol_group : group_by_symbol(points)) {
    sort_by(symbol_group, &FundamentalPoint::date);
    auto period_groups = group_by(std::span<const FundamentalPoint* const>(symbol_group),
                                  [](const FundamentalPoint* f) -> const std::string& { return f->period; });
    for (const auto& group : period_groups) {
      for (std::size_t i = 1; i < group.size(); ++i) {
        const FundamentalPoint& previous = **group[i - 1];
        const FundamentalPoint& current = **group[i];
        const double gap = current.date - previous.date;
        // Only the immediate same-period predecessor is tried. A filing 366 days after the one
        // before it passes, but a repeat filing 5 days after that one is compared only with it and
        // is skipped.
        if (!(gap >= kYearAgoMinMs && gap <= kYearAgoMaxMs)) continue;
        const std::optional<double>& prev = previous.data.**figure;
        const std::optional<double>& cur = current.data.**figure;
        if (!prev || !cur || *prev == 0.0) continue;
        out.push_back(FactorPoint{current.symbol, current.filing_date, relative_change(*cur, *prev)});
      }
    }
  }
  return out;
}

}  // namespace factors_core::utils::growth
