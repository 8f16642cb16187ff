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

struct AlternativeDataStrategy : fundamentals::Blended {
  static constexpr auto run = &alternative_data_strategy;
  static constexpr std::string_view function = "alternative_data_strategy";
  static constexpr std::string_view id = "alternative-data";
  static constexpr std::string_view name = "Alternative Data Strategy";
  static constexpr std::string_view description =
      "Combines exchange flow momentum with prediction odds momentum signals";
  static constexpr std::string_view bounds = R"([
    {"param_name": "exchangeThreshold", "min": 0.01, "max": 0.2, "step": 0.01},
    {"param_name": "exchangePeriod", "min": 3.0, "max": 30.0, "step": 1.0},
    {"param_name": "oddsThreshold", "min": 0.01, "max": 0.1, "step": 0.01},
    {"param_name": "oddsPeriod", "min": 1.0, "max": 10.0, "step": 1.0}
  ])";
};
const fundamentals::FundamentalDescriptor& alternative_data_strategy_declaration() {
  return fundamentals::describe<AlternativeDataStrategy>();
}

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

struct EventDrivenStrategy : fundamentals::Blended {
  static constexpr auto run = &event_driven_strategy;
  static constexpr std::string_view function = "event_driven_strategy";
  static constexpr std::string_view id = "event-driven";
  static constexpr std::string_view name = "Event Driven Strategy";
  static constexpr std::string_view description = "Enters when prediction market odds>0.7 and price is above SMA(20)";
  static constexpr std::string_view bounds = R"([
    {"param_name": "oddsThreshold", "min": 0.3, "max": 0.95, "step": 0.05},
    {"param_name": "smaPeriod", "min": 5.0, "max": 100.0, "step": 5.0}
  ])";
};
const fundamentals::FundamentalDescriptor& event_driven_strategy_declaration() {
  return fundamentals::describe<EventDrivenStrategy>();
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

struct OnChainConfirmationStrategy : fundamentals::Blended {
  static constexpr auto run = &on_chain_confirmation_strategy;
  static constexpr std::string_view function = "on_chain_confirmation_strategy";
  static constexpr std::string_view id = "on-chain-confirmation";
  static constexpr std::string_view name = "On-Chain Confirmation";
  static constexpr std::string_view description =
      "Uses EMA(12/26) crossover with exchange net outflow threshold confirmation";
  static constexpr std::string_view bounds = R"([
    {"param_name": "fastEma", "min": 5.0, "max": 50.0, "step": 1.0},
    {"param_name": "slowEma", "min": 10.0, "max": 100.0, "step": 1.0},
    {"param_name": "netflowThreshold", "min": 0.01, "max": 0.5, "step": 0.01}
  ])";
};
const fundamentals::FundamentalDescriptor& on_chain_confirmation_strategy_declaration() {
  return fundamentals::describe<OnChainConfirmationStrategy>();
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
