/*
 * Computes on-chain ratio and change factors from a flat list of metric samples, picking out the
 * samples of one or two named metrics. Two helpers do the work: paired_ratio matches two metrics
 * sampled at the same whole millisecond and divides them, and change_vs_previous orders one
 * metric's samples by time and compares each with the sample just before it. The public factors
 * only choose the metric names, the look-back window and the guard and formula passed to these
 * helpers. No state is kept between calls.
 */
#include "factors/onchain.hpp"

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/numeric.hpp"

namespace factors_core::onchain {

namespace {

// numerator / denominator of two metrics sampled at the same millisecond.
FactorSeries paired_ratio(std::span<const OnChainDataPoint> samples, std::string_view numerator_metric,
                          std::string_view denominator_metric) {
  // std::map keeps the numerators keyed by time, so the output loop emits ratios in ascending time
  // with no separate sort.
  std::map<std::int64_t, double> numerators;
  // Only looked up by key, never walked, so its order does not matter.
  std::unordered_map<std::int64_t, double> denominators;
  for (const OnChainDataPoint& s : samples) {
    const auto key = velmora_core::saturating_cast<std::int64_t>(s.time);
    if (s.metric == numerator_metric) {
      // Assignment lets a later sample at the same key replace an earlier one; samples of any
      // other metric are ignored.
      numerators[key] = s.value;
    } else if (s.metric == denominator_metric) {
      denominators[key] = s.value;
    }
  }
  FactorSeries out;
  for (const auto& [key, numerator] : numerators) {
    auto it = denominators.find(key);
    // Written as a negated comparison so a NaN denominator is rejected along with zero and
    // negative ones; a numerator with no matching denominator time is dropped.
    if (it == denominators.end() || !(it->second > 0)) continue;
    out.push_back(FactorPoint{"", static_cast<double>(key), numerator / it->second});
  }
  return out;
}

// Change of one metric against the previous sample when it is recent enough.
template <class Guard, class Formula>
FactorSeries change_vs_previous(std::span<const OnChainDataPoint> samples, std::string_view metric,
                                double period_days, Guard guard, Formula formula) {
  // Holds pointers into the caller's samples, so they are only valid for the duration of this
  // call.
  std::vector<const OnChainDataPoint*> selected;
  for (const OnChainDataPoint& s : samples) {
    if (s.metric == metric) selected.push_back(&s);
  }
  utils::sort_by(selected, &OnChainDataPoint::time);
  FactorSeries out;
  for (std::size_t i = 1; i < selected.size(); ++i) {
    const OnChainDataPoint& p = *selected[i - 1];
    const OnChainDataPoint& c = *selected[i];
    // Only neighbouring samples are compared; when the gap is too wide the pair is skipped, but
    // the later sample still serves as the previous one for the next pair. With the default of 30
    // days, samples at day 0 and day 31 give nothing, while a third sample at day 40 is compared
    // with day 31. A NaN gap also fails this test.
    if (!((c.time - p.time) / utils::kDayMs <= period_days)) continue;
    if (!guard(p.value)) continue;
    out.push_back(FactorPoint{"", c.time, formula(c.value, p.value)});
  }
  return out;
}

}  // namespace

FactorSeries nvt_ratio(std::span<const OnChainDataPoint> samples) {
  return paired_ratio(samples, "marketCap", "transactionVolume");
}

FactorSeries staking_ratio(std::span<const OnChainDataPoint> samples) {
  return paired_ratio(samples, "stakedSupply", "totalSupply");
}

FactorSeries active_address_growth(std::span<const OnChainDataPoint> samples, std::optional<double> period_days) {
  // A previous value of 0 or below gives no point, so the division cannot be by zero and the sign
  // of the base stays positive.
  return change_vs_previous(
      samples, "activeAddresses", period_days.value_or(kFlowDefaultPeriodDays), [](double p) { return p > 0; },
      [](double c, double p) { return (c - p) / p; });
}

FactorSeries exchange_flow_momentum(std::span<const OnChainDataPoint> samples, std::optional<double> period_days) {
  // Only an exact 0 previous value is rejected here; negative netflows are allowed.
  return change_vs_previous(
      samples, "exchangeNetflow", period_days.value_or(kFlowDefaultPeriodDays), [](double p) { return p != 0.0; },
      utils::relative_change);
}

}  // namespace factors_core::onchain
