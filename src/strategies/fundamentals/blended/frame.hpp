// Pieces shared by the blended strategies: dated values looked up as of a bar
// time, the guarded moving averages, and the bar series.
//
// A blended strategy turns filings (or other dated records) into dated value
// series, computes its indicators once over the closes, and then tests every
// bar against the values known at its time. An indicator that fails makes the
// whole answer one 0 per bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "factors/types.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "strategies/framework/types.hpp"

namespace strategies_core::velmoras::strategies {

using factors_core::types::data::Bar;
using factors_core::types::data::FactorPoint;
using factors_core::types::data::FundamentalPoint;
using factors_core::types::data::OnChainDataPoint;
using factors_core::types::data::PredictionMarketPoint;

// Fallback of a value tested "below" a threshold when nothing is known yet:
// the greatest finite double, which fails every such test.
inline constexpr double kBelowFallback = 1.7976931348623157e308;
// Fallback of a value tested "above" a threshold.
inline constexpr double kAboveFallback = 0.0;

// The value of the element with the greatest date at or before t (the last
// such element in the series among equal dates; -0.0 ranks below +0.0), or
// `fallback` when there is none. An element with a NaN date never applies;
// a NaN t finds nothing. One scan over the whole series.
double value_as_of(std::span<const FactorPoint> series, double t, double fallback);

// The same lookup answered by binary search over a copy of the series
// ordered once by date: build it once per call, ask it once per bar.
class AsOfIndex {
 public:
  explicit AsOfIndex(std::span<const FactorPoint> series);
  double at(double t, double fallback) const;

 private:
  std::vector<double> dates_;   // ascending; equal dates keep series order
  std::vector<double> values_;
};

// sma_internal / ema_internal over the values, refusing a period of 0
// (InvalidPeriod) and any NaN or infinite value (Computation).
indicators_core::Result<indicators_core::Series> guarded_sma(std::span<const double> values, std::size_t period);
indicators_core::Result<indicators_core::Series> guarded_ema(std::span<const double> values, std::size_t period);

// Bar series in the order of the bars.
std::vector<double> bar_times(std::span<const Bar> bars);
std::vector<double> bar_closes(std::span<const Bar> bars);

// n signals of 0: the answer when an indicator fails.
inline SignalSeries no_signals(std::size_t n) { return SignalSeries(n, 0); }

}  // namespace strategies_core::velmoras::strategies
