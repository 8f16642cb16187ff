#include "strategies/fundamentals/blended/portfolio.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>

#include "core/numeric.hpp"

namespace strategies_core::velmoras::portfolio {

std::vector<double> z_score_normalize(std::span<const double> values) {
  std::vector<double> out(values.size(), 0.0);
  std::size_t m = 0;
  double sum = 0.0;
  for (double x : values) {
    if (!std::isfinite(x)) continue;
    sum += x;
    ++m;
  }
  if (m < 2) return out;
  const double mean = sum / static_cast<double>(m);
  double squares = 0.0;
  for (double x : values) {
    if (!std::isfinite(x)) continue;
    const double d = x - mean;
    squares += d * d;
  }
  const double variance = squares / static_cast<double>(m - 1);
  if (variance == 0.0) return out;
  const double sd = std::sqrt(variance);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isfinite(values[i])) out[i] = (values[i] - mean) / sd;
  }
  return out;
}

std::expected<std::vector<double>, std::string> multi_factor_strategy(
    std::span<const FactorPoint> value_factors, std::span<const FactorPoint> quality_factors,
    std::span<const FactorPoint> momentum_factors, std::span<const Bar> prices, const MultiFactorConfig& config) {
  const std::size_t n = value_factors.size();
  if (quality_factors.size() != n || momentum_factors.size() != n || prices.size() != n) {
    return std::unexpected("value_factors, quality_factors, momentum_factors and prices must have the same length (got " +
                           std::to_string(n) + ", " + std::to_string(quality_factors.size()) + ", " +
                           std::to_string(momentum_factors.size()) + ", " + std::to_string(prices.size()) + ")");
  }
  if (n == 0) return std::vector<double>{};
  const MultiFactorConfig c = resolved(config);

  const auto z_scores = [](std::span<const FactorPoint> factors) {
    std::vector<double> values;
    values.reserve(factors.size());
    for (const FactorPoint& f : factors) values.push_back(f.value);
    return z_score_normalize(values);
  };
  const std::vector<double> zv = z_scores(value_factors);
  const std::vector<double> zq = z_scores(quality_factors);
  const std::vector<double> zm = z_scores(momentum_factors);

  std::vector<double> score(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double vq = *c.value_weight * zv[i] + *c.quality_weight * zq[i];
    score[i] = vq + *c.momentum_weight * zm[i];
  }

  // Highest score first; equal scores keep their input order. A NaN score
  // (possible only when weighted z-scores overflow) is never greater than
  // another and ranks after every number.
  std::vector<std::size_t> ranking(n);
  std::iota(ranking.begin(), ranking.end(), std::size_t{0});
  std::stable_sort(ranking.begin(), ranking.end(), [&](std::size_t a, std::size_t b) {
    const double sa = score[a], sb = score[b];
    if (std::isnan(sb)) return !std::isnan(sa);
    return sa > sb;
  });

  // k = floor(topPercentile * n), at least 1; the divisor is k even when it
  // exceeds the number of assets.
  std::uint64_t k = velmora_core::saturating_cast<std::uint64_t>(std::floor(*c.top_percentile * static_cast<double>(n)));
  if (k == 0) k = 1;
  const double weight = 1.0 / static_cast<double>(k);
  std::vector<double> out(n, 0.0);
  const std::size_t selected = static_cast<std::size_t>(std::min<std::uint64_t>(k, n));
  for (std::size_t r = 0; r < selected; ++r) out[ranking[r]] = weight;
  return out;
}

namespace {

// Population standard deviation of the simple returns at the last `period`
// positions of the row (a return over a previous price of exactly 0 is
// skipped); 0 when the row is not longer than the period or fewer than two
// returns remain.
double volatility(const std::vector<double>& row, std::size_t period) {
  const std::size_t length = row.size();
  if (length <= period) return 0.0;
  std::vector<double> returns;
  returns.reserve(period);
  for (std::size_t j = length - period; j < length; ++j) {
    const double prev = row[j - 1];
    if (prev == 0.0) continue;
    returns.push_back((row[j] - prev) / prev);
  }
  if (returns.size() < 2) return 0.0;
  const double count = static_cast<double>(returns.size());
  double sum = 0.0;
  for (double r : returns) sum += r;
  const double mean = sum / count;
  double squares = 0.0;
  for (double r : returns) {
    const double d = r - mean;
    squares += d * d;
  }
  return std::sqrt(squares / count);
}

}  // namespace

std::vector<double> risk_parity_strategy(PriceRows closes, const RiskParityConfig& config) {
  const RiskParityConfig c = resolved(config);
  const std::size_t period = *c.volatility_period;
  std::vector<double> vols;
  vols.reserve(closes.size());
  for (const std::vector<double>& row : closes) vols.push_back(volatility(row, period));

  // Rows without a positive volatility (NaN included) take no part.
  double inverse_sum = 0.0;
  bool any = false;
  for (double v : vols) {
    if (v > 0.0) {
      inverse_sum += 1.0 / v;
      any = true;
    }
  }
  std::vector<double> out(closes.size(), 0.0);
  if (!any) return out;
  for (std::size_t i = 0; i < vols.size(); ++i) {
    if (vols[i] > 0.0) out[i] = (1.0 / vols[i]) / inverse_sum;
  }
  return out;
}

std::vector<double> dual_momentum_strategy(PriceRows closes, const DualMomentumConfig& config) {
  const DualMomentumConfig c = resolved(config);
  const std::size_t period = *c.momentum_period;

  // The first row with the strictly greatest momentum. A row takes part when
  // it is longer than the look-back and its reference price is not exactly
  // 0; a NaN momentum cannot be ranked and never wins.
  std::optional<std::size_t> best;
  double best_momentum = 0.0;
  for (std::size_t i = 0; i < closes.size(); ++i) {
    const std::vector<double>& row = closes[i];
    const std::size_t length = row.size();
    if (length <= period) continue;
    const double past = row[length - 1 - period];
    if (past == 0.0) continue;
    const double momentum = (row[length - 1] - past) / past;
    if (std::isnan(momentum)) continue;
    if (!best || momentum > best_momentum) {
      best = i;
      best_momentum = momentum;
    }
  }
  std::vector<double> out(closes.size(), 0.0);
  // The absolute-momentum hurdle is 0, whatever the risk-free rate says.
  if (best && best_momentum > 0.0) out[*best] = 1.0;
  return out;
}

}  // namespace strategies_core::velmoras::portfolio
