// Helpers shared by the growth, income, solvency and suite strategy rules.
#pragma once

#include <optional>
#include <span>

#include "factors/types.hpp"
#include "strategies/framework/types.hpp"
#include "strategies/fundamentals/checklist.hpp"
#include "strategies/fundamentals/descriptor.hpp"

namespace strategies_core::fundamentals::growth::detail {

using factors_core::types::data::FactorPoint;
using factors_core::types::data::FundamentalPoint;
using factors_core::types::data::FundamentalPointData;
using Figure = std::optional<double>;

// One signal per factor value, in input order.
template <class F>
SignalSeries per_value(std::span<const FactorPoint> factors, F&& holds) {
  SignalSeries out;
  out.reserve(factors.size());
  for (const FactorPoint& f : factors) out.push_back(holds(f.value) ? 1 : 0);
  return out;
}

// A figure that counts as 0.0 when absent.
inline double or_zero(const Figure& x) { return x.value_or(0.0); }

// A threshold stated in millions, as an absolute amount.
inline double millions(double threshold) { return threshold * 1000000.0; }

// The scoring helpers every fundamental family shares.
using fundamentals::above;
using fundamentals::below;
using fundamentals::checklist;
using fundamentals::per_filing;
using fundamentals::ratio;

}  // namespace strategies_core::fundamentals::growth::detail
