#include "strategies/fundamentals/blended/frame.hpp"

#include <algorithm>
#include <cmath>

namespace strategies_core::velmoras::strategies {
namespace {

// a >= b in IEEE 754 total order, for values that are not NaN: the same as
// ordinary comparison except that -0.0 ranks below +0.0.
bool total_order_ge(double a, double b) {
  if (a != b) return a > b;
  return !(std::signbit(a) && !std::signbit(b));
}

// a < b in total order, for values that are not NaN.
bool total_order_lt(double a, double b) { return !total_order_ge(a, b); }

indicators_core::Result<indicators_core::Series> guard(std::span<const double> values, std::size_t period) {
  if (period == 0) return indicators_core::fail(indicators_core::InvalidPeriod{0});
  for (double v : values) {
    if (!std::isfinite(v)) return indicators_core::computation_error("Input contains a non-finite value (NaN or Infinity)");
  }
  return indicators_core::Series{};
}

}  // namespace

double value_as_of(std::span<const FactorPoint> series, double t, double fallback) {
  const FactorPoint* best = nullptr;
  for (const FactorPoint& p : series) {
    if (!(t >= p.date)) continue;
    if (best == nullptr || total_order_ge(p.date, best->date)) best = &p;
  }
  return best != nullptr ? best->value : fallback;
}

AsOfIndex::AsOfIndex(std::span<const FactorPoint> series) {
  std::vector<std::size_t> order;
  order.reserve(series.size());
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (!std::isnan(series[i].date)) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return total_order_lt(series[a].date, series[b].date); });
  dates_.reserve(order.size());
  values_.reserve(order.size());
  for (std::size_t i : order) {
    dates_.push_back(series[i].date);
    values_.push_back(series[i].value);
  }
}

double AsOfIndex::at(double t, double fallback) const {
  // The dates at or before t form a prefix of the ordered dates (also around
  // signed zeros, which compare equal); its last element is the answer.
  const auto end = std::partition_point(dates_.begin(), dates_.end(), [t](double d) { return d <= t; });
  if (end == dates_.begin()) return fallback;
  return values_[static_cast<std::size_t>(end - dates_.begin()) - 1];
}

indicators_core::Result<indicators_core::Series> guarded_sma(std::span<const double> values, std::size_t period) {
  if (auto g = guard(values, period); !g) return g;
  return indicators_core::sma_internal(values, period);
}

indicators_core::Result<indicators_core::Series> guarded_ema(std::span<const double> values, std::size_t period) {
  if (auto g = guard(values, period); !g) return g;
  return indicators_core::ema_internal(values, period);
}

std::vector<double> bar_times(std::span<const Bar> bars) {
  std::vector<double> out;
  out.reserve(bars.size());
  for (const Bar& b : bars) out.push_back(b.time);
  return out;
}

std::vector<double> bar_closes(std::span<const Bar> bars) {
  std::vector<double> out;
  out.reserve(bars.size());
  for (const Bar& b : bars) out.push_back(b.close);
  return out;
}

}  // namespace strategies_core::velmoras::strategies
