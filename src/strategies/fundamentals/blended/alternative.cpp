// The blended strategies over alternative data: on-chain exchange flows and
// prediction-market odds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "factors/onchain.hpp"
#include "factors/prediction.hpp"
#include "strategies/fundamentals/blended/strategies.hpp"

namespace strategies_core::velmoras::strategies {
namespace {

constexpr std::string_view kNetflowMetric = "exchangeNetflow";

// The highest prediction-market price recorded at or before a time, over all
// markets: the records ordered by time once, with the running maximum of
// their prices.
class HighestPriceSoFar {
 public:
  explicit HighestPriceSoFar(std::span<const PredictionMarketPoint> records) {
    std::vector<const PredictionMarketPoint*> kept;
    kept.reserve(records.size());
    for (const PredictionMarketPoint& r : records) {
      if (!std::isnan(r.time)) kept.push_back(&r);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const PredictionMarketPoint* a, const PredictionMarketPoint* b) { return a->time < b->time; });
    times_.reserve(kept.size());
    highest_.reserve(kept.size());
    std::optional<double> best;
    for (const PredictionMarketPoint* r : kept) {
      // A NaN price is never the greatest; it stands only while nothing
      // else has been seen.
      if (!best || std::isnan(*best) || r->price > *best) best = r->price;
      times_.push_back(r->time);
      highest_.push_back(*best);
    }
  }

  // 0.0 when no record lies at or before t (also for a NaN t).
  double at(double t) const {
    const auto end = std::partition_point(times_.begin(), times_.end(), [t](double time) { return time <= t; });
    if (end == times_.begin()) return 0.0;
    return highest_[static_cast<std::size_t>(end - times_.begin()) - 1];
  }

 private:
  std::vector<double> times_;    // ascending
  std::vector<double> highest_;  // highest price among the records up to here
};

}  // namespace

SignalSeries alternative_data_strategy(std::span<const OnChainDataPoint> on_chain_data,
                                       std::span<const PredictionMarketPoint> prediction_data,
                                       const AlternativeDataConfig& config) {
  const AlternativeDataConfig c = resolved(config);
  const std::vector<FactorPoint> flow =
      factors_core::onchain::exchange_flow_momentum(on_chain_data, static_cast<double>(*c.exchange_period));
  const std::vector<FactorPoint> odds = factors_core::prediction::odds_momentum(prediction_data, *c.odds_period);

  // The two series are paired by position, not by date; positions beyond the
  // shorter one are 0.
  const std::size_t m = std::max(flow.size(), odds.size());
  const std::size_t paired = std::min(flow.size(), odds.size());
  SignalSeries out(m, 0);
  for (std::size_t i = 0; i < paired; ++i) {
    out[i] = flow[i].value > *c.exchange_threshold && odds[i].value > *c.odds_threshold ? 1 : 0;
  }
  return out;
}

SignalSeries event_driven_strategy(std::span<const PredictionMarketPoint> prediction_data,
                                   std::span<const Bar> prices, const EventDrivenConfig& config) {
  const std::size_t n = prices.size();
  if (n == 0) return {};
  const EventDrivenConfig c = resolved(config);
  const std::size_t period = *c.sma_period;

  const std::vector<double> closes = bar_closes(prices);
  const auto sma = guarded_sma(closes, period);
  if (!sma) return no_signals(n);

  const HighestPriceSoFar odds(prediction_data);
  SignalSeries out(n, 0);
  for (std::size_t k = period; k < n; ++k) {
    out[k] = closes[k] > (*sma)[k] && odds.at(prices[k].time) > *c.odds_threshold ? 1 : 0;
  }
  return out;
}

SignalSeries on_chain_confirmation_strategy(std::span<const OnChainDataPoint> on_chain_data,
                                            std::span<const Bar> prices,
                                            const OnChainConfirmationConfig& config) {
  const std::size_t n = prices.size();
  if (n == 0) return {};
  const OnChainConfirmationConfig c = resolved(config);
  const std::size_t slow_period = *c.slow_ema;

  const std::vector<double> closes = bar_closes(prices);
  const auto fast = guarded_ema(closes, *c.fast_ema);
  if (!fast) return no_signals(n);
  const auto slow = guarded_ema(closes, slow_period);
  if (!slow) return no_signals(n);

  // The netflow records in input order, as dated values.
  std::vector<FactorPoint> netflow;
  for (const OnChainDataPoint& r : on_chain_data) {
    if (r.metric == kNetflowMetric) netflow.push_back(FactorPoint{"", r.time, r.value});
  }
  const AsOfIndex flow(netflow);

  SignalSeries out(n, 0);
  // l >= slow_period >= 1: a slow period of 0 has failed above, so every bar
  // tested has a previous bar.
  for (std::size_t l = slow_period; l < n; ++l) {
    const bool cross = (*fast)[l] > (*slow)[l] && (*slow)[l - 1] >= (*fast)[l - 1];
    // Coins leaving exchanges: the netflow lies below the negative threshold.
    // Before the first record the netflow counts as 0.0.
    out[l] = cross && flow.at(prices[l].time, 0.0) < -*c.netflow_threshold ? 1 : 0;
  }
  return out;
}

}  // namespace strategies_core::velmoras::strategies
