// Helpers shared by the growth, income, solvency and suite strategy rules.
#pragma once

#include <optional>
#include <span>

#include "factors/types.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/types.hpp"
#include "strategies/fundamentals/checklist.hpp"

namespace strategies_core::fundamentals::growth::detail {

using factors_core::types::data::FactorPoint;
using factors_core::types::data::FundamentalPoint;
using factors_core::types::data::FundamentalPointData;
using Figure = std::optional<double>;

// Every unset field of `given` takes its default.
template <velmora_core::ConfigRecord C>
C resolved(const C& given) {
  return strategies_core::resolve_config<C>(given, C::defaults());
}

// One signal per filing, in input order: `signal_of(data)` judges a filing's
// figures on their own.
template <class F>
SignalSeries per_filing(std::span<const FundamentalPoint> points, F&& signal_of) {
  SignalSeries out;
  out.reserve(points.size());
  for (const FundamentalPoint& p : points) out.push_back(signal_of(p.data) ? 1 : 0);
  return out;
}

// One signal per factor value, in input order.
template <class F>
SignalSeries per_value(std::span<const FactorPoint> factors, F&& holds) {
  SignalSeries out;
  out.reserve(factors.size());
  for (const FactorPoint& f : factors) out.push_back(holds(f.value) ? 1 : 0);
  return out;
}

// True when the figure (or quantity) is present and strictly below / above
// the bound; an absent one never holds, nor does NaN.
inline bool below(const Figure& x, double bound) { return x.has_value() && *x < bound; }
inline bool above(const Figure& x, double bound) { return x.has_value() && *x > bound; }

// A figure that counts as 0.0 when absent.
inline double or_zero(const Figure& x) { return x.value_or(0.0); }

// A threshold stated in millions, as an absolute amount.
inline double millions(double threshold) { return threshold * 1000000.0; }

// a / b when the denominator passes the guard: not zero, or positive where
// `positive_only`.
using fundamentals::ratio;
using fundamentals::checklist;

}  // namespace strategies_core::fundamentals::growth::detail
