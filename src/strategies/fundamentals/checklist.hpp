// Scoring helpers shared by the fundamental strategies.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>

#include "factors/types.hpp"
#include "strategies/framework/types.hpp"

namespace strategies_core::fundamentals {

// 1 when at least `min_met` of the criteria hold (0 makes every record pass),
// else 0.
inline std::int8_t checklist(std::initializer_list<bool> criteria, std::uint32_t min_met) {
  std::uint64_t met = 0;
  for (bool c : criteria) met += c ? 1 : 0;
  return met >= min_met ? 1 : 0;
}

// a / b when both are present and the denominator passes the guard
// (nonzero, or positive where `positive_only`); nullopt otherwise.
inline std::optional<double> ratio(std::optional<double> a, std::optional<double> b, bool positive_only = false) {
  if (!a || !b) return std::nullopt;
  if (positive_only ? !(*b > 0.0) : *b == 0.0) return std::nullopt;
  return *a / *b;
}

// One signal per filing, in input order: `signal_of(data)` judges a filing's
// figures on their own and answers a truth value or a 0/1 signal.
template <class F>
SignalSeries per_filing(std::span<const factors_core::types::data::FundamentalPoint> points, F&& signal_of) {
  using Answer = std::decay_t<decltype(signal_of(points.front().data))>;
  static_assert(std::is_same_v<Answer, bool> || std::is_same_v<Answer, std::int8_t>,
                "a filing is judged by a truth value or a 0/1 signal");
  SignalSeries out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back(signal_of(p.data) ? 1 : 0);
  return out;
}

// True when the figure (or quantity) is present and strictly above / below
// the bound; an absent one never holds, nor does NaN.
inline bool above(const std::optional<double>& x, double bound) { return x.has_value() && *x > bound; }
inline bool below(const std::optional<double>& x, double bound) { return x.has_value() && *x < bound; }

// Operating cash flow less capital expenditure; absent unless both are present.
inline std::optional<double> free_cash_flow(const factors_core::types::data::FundamentalPointData& d) {
  if (!d.operating_cash_flow || !d.capital_expenditure) return std::nullopt;
  return *d.operating_cash_flow - *d.capital_expenditure;
}

}  // namespace strategies_core::fundamentals
