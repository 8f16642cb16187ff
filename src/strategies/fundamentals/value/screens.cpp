// Screens over factor values: a multiple inside (0, threshold), and the
// cheapest share of the positive multiples of the whole list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "strategies/fundamentals/value/value.hpp"

namespace strategies_core::fundamentals::value {

SignalSeries value_strategy(std::span<const FactorPoint> factors, const ValueConfig& config) {
  const double threshold = *resolved(config).pe_threshold;
  SignalSeries out;
  out.reserve(factors.size());
  for (const FactorPoint& f : factors) out.push_back(0.0 < f.value && f.value < threshold ? 1 : 0);
  return out;
}

namespace {

// The largest value that still passes, among the ascending positive values.
// Quartile 0 and 1 take index n / min(n, 4) (n / 4 from four values on, the
// second value for two or three), 2 and 3 take q * n / 4; the index never
// passes the last value. From 4 on every positive value passes.
double cutoff_of(const std::vector<double>& sorted, std::uint32_t quartile) {
  const std::size_t n = sorted.size();
  std::size_t index = 0;
  if (quartile <= 1) {
    index = n / std::min<std::size_t>(n, 4);
  } else if (quartile <= 3) {
    index = static_cast<std::size_t>(quartile) * n / 4;
  } else {
    return std::numeric_limits<double>::max();
  }
  return sorted[std::min(index, n - 1)];
}

}  // namespace

SignalSeries classic_value_strategy(std::span<const FactorPoint> factors, const ClassicValueConfig& config) {
  const std::uint32_t quartile = *resolved(config).quartile;
  std::vector<double> positive;
  for (const FactorPoint& f : factors) {
    if (f.value > 0.0) positive.push_back(f.value);
  }
  SignalSeries out(factors.size(), 0);
  if (positive.empty()) return out;
  std::stable_sort(positive.begin(), positive.end());
  const double cutoff = cutoff_of(positive, quartile);
  for (std::size_t i = 0; i < factors.size(); ++i) {
    const double v = factors[i].value;
    out[i] = 0.0 < v && v <= cutoff ? 1 : 0;
  }
  return out;
}

}  // namespace strategies_core::fundamentals::value
