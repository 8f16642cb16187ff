// The blended strategies over company filings: valuation and quality ratios
// known at each bar, confirmed by an indicator over the bars.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "factors/growth.hpp"
#include "factors/quality.hpp"
#include "factors/value.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/patterns/head_and_shoulders.hpp"
#include "indicators/trend/super_trend.hpp"
#include "indicators/volatility/donchian_channel.hpp"
#include "strategies/fundamentals/blended/strategies.hpp"

namespace strategies_core::velmoras::strategies {
namespace {

// The deviation of the zig-zag filter the pattern detector applies to highs
// and lows before it looks for swings.
constexpr double kPatternDeviation = 0.005;

// Builds the RSI config from the period alone and hands back the series itself, with no failure
// branch, so callers index it bar by bar without a check; a NaN entry fails every greater-than
// test below.
indicators_core::Series rsi_of(std::span<const double> closes, std::uint32_t period) {
  return indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{period});
}

}  // namespace

// A bar signals 1 when its close breaks above the Donchian upper band of the bars before it and
// the ROE, debt-to-equity and P/E known at its time all pass their thresholds; no filings, no bars
// or a failed channel give one 0 per bar.
SignalSeries qarp_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                           const QarpConfig& config) {
  const std::size_t n = prices.size();
  if (points.empty() || n == 0) return no_signals(n);
  const QarpConfig c = resolved(config);
  const std::size_t p = *c.donchian_period;

  const std::vector<double> closes = bar_closes(prices);
  const auto channel = indicators_core::volatility::donchian_channel::dc(closes, *c.donchian_period);
  if (!channel) return no_signals(n);
  const indicators_core::Series& upper = channel->upper;

  // Each index is built once per call and asked once per bar. With no filing known yet, ROE reads
  // 0.0 and the two below-tested ratios read the greatest double, so a bar before the first filing
  // fails unless the ROE threshold is negative.
  const AsOfIndex roe(factors_core::quality::return_on_equity(points));
  const AsOfIndex de(factors_core::quality::debt_to_equity(points));
  const AsOfIndex pe(factors_core::value::price_to_earnings(points, prices));
  const std::vector<double> times = bar_times(prices);

  // Bars skipped by the warm-up test keep this initial 0.
  SignalSeries out(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // i >= p >= 1 (a period of 0 has failed the channel): upper[i - 1] is the
    // highest close of the p bars before bar i.
    if (i < p) continue;
    // With p = 3 and closes 10, 12, 11, 13, upper[2] is 12, and 13 > 12 makes bar 3 a breakout; a
    // close equal to the band is not one.
    const bool breakout = closes[i] > upper[i - 1];
    const bool fundamentals = roe.at(times[i], kAboveFallback) > *c.roe_threshold &&
                              de.at(times[i], kBelowFallback) < *c.de_threshold &&
                              pe.at(times[i], kBelowFallback) < *c.pe_threshold;
    out[i] = breakout && fundamentals ? 1 : 0;
  }
  return out;
}

// A bar signals 1 only where three tests meet: RSI above its threshold, a fresh upward fast/slow
// SMA crossing on that very bar, and a P/E below its threshold as of the bar time. Both SMAs are
// guarded; the RSI is not, and its NaN warm-up values simply fail.
SignalSeries composite_value_momentum_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                               const CompositeValueMomentumConfig& config) {
  const std::size_t n = prices.size();
  if (points.empty() || n == 0) return no_signals(n);
  const CompositeValueMomentumConfig c = resolved(config);
  const std::size_t slow_period = *c.ma_slow_period;

  const std::vector<double> closes = bar_closes(prices);
  const indicators_core::Series rsi = rsi_of(closes, *c.rsi_period);
  const auto fast = guarded_sma(closes, *c.ma_fast_period);
  if (!fast) return no_signals(n);
  const auto slow = guarded_sma(closes, slow_period);
  if (!slow) return no_signals(n);

  const AsOfIndex pe(factors_core::value::price_to_earnings(points, prices));
  const std::vector<double> times = bar_times(prices);

  SignalSeries out(n, 0);
  for (std::size_t w = 0; w < n; ++w) {
    if (w < slow_period) continue;  // w >= 1 from here: a slow period of 0 has failed
    const bool momentum = rsi[w] > *c.rsi_threshold;
    // A fresh upward crossing: above now, at or below on the previous bar.
    const bool crossing = (*fast)[w] > (*slow)[w] && (*slow)[w - 1] >= (*fast)[w - 1];
    const bool cheap = pe.at(times[w], kBelowFallback) < *c.pe_threshold;
    out[w] = momentum && crossing && cheap ? 1 : 0;
  }
  return out;
}

// A level test rather than a crossing: every bar past the warm-up whose close is above its SMA and
// whose P/E is below the threshold signals 1, so a run of such bars gives a run of 1s.
SignalSeries velmora_value_momentum_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                             const VelmoraValueMomentumConfig& config) {
  const std::size_t n = prices.size();
  if (points.empty() || n == 0) return no_signals(n);
  const VelmoraValueMomentumConfig c = resolved(config);
  const std::size_t period = *c.sma_period;

  const std::vector<double> closes = bar_closes(prices);
  const auto sma = guarded_sma(closes, period);
  if (!sma) return no_signals(n);

  const AsOfIndex pe(factors_core::value::price_to_earnings(points, prices));
  const std::vector<double> times = bar_times(prices);

  SignalSeries out(n, 0);
  for (std::size_t m = 0; m < n; ++m) {
    if (m < period) continue;
    const bool cheap = pe.at(times[m], kBelowFallback) < *c.pe_threshold;
    // With period 20, the P/E threshold 15 and bar 20 at close 105, SMA 100 and P/E 12, the bar
    // signals 1; with P/E 18 it gives 0.
    out[m] = cheap && closes[m] > (*sma)[m] ? 1 : 0;
  }
  return out;
}

// Needs EPS growth and ROE above their minimums and RSI above its minimum on the same bar; only
// the filings and the RSI decide, no price trend.
SignalSeries growth_quality_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                     const GrowthQualityConfig& config) {
  const std::size_t n = prices.size();
  if (points.empty() || n == 0) return no_signals(n);
  const GrowthQualityConfig c = resolved(config);

  const AsOfIndex growth(factors_core::growth::eps_growth_qo_q(points));
  const AsOfIndex roe(factors_core::quality::return_on_equity(points));
  const std::vector<double> times = bar_times(prices);
  const std::vector<double> closes = bar_closes(prices);
  // No warm-up guard of its own: the RSI is NaN before index rsiPeriod - 1.
  const indicators_core::Series rsi = rsi_of(closes, *c.rsi_period);

  SignalSeries out(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    // With no filing yet both values read 0.0, so a bar passes these tests only when the minimums
    // are negative.
    const bool growing = growth.at(times[k], kAboveFallback) > *c.min_eps_growth;
    const bool profitable = roe.at(times[k], kAboveFallback) > *c.min_roe;
    out[k] = growing && profitable && rsi[k] > *c.min_rsi ? 1 : 0;
  }
  return out;
}

// A bar signals 1 when the pattern detector marks +1.0 there and the price to free cash flow known
// at the bar time is below its threshold; a detector failure gives one 0 per bar.
SignalSeries value_momentum_pattern_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                             const ValueMomentumPatternConfig& config) {
  const std::size_t n = prices.size();
  if (points.empty() || n == 0) return no_signals(n);
  const ValueMomentumPatternConfig c = resolved(config);

  std::vector<double> opens, highs, lows, closes;
  opens.reserve(n);
  highs.reserve(n);
  lows.reserve(n);
  closes.reserve(n);
  for (const Bar& b : prices) {
    opens.push_back(b.open);
    highs.push_back(b.high);
    lows.push_back(b.low);
    closes.push_back(b.close);
  }
  // The pattern counts from the bar at which its second shoulder is known.
  const auto pattern = indicators_core::patterns::head_and_shoulders::detect(
      indicators_core::patterns::common::Swings::known, opens, highs, lows, closes, *c.pattern_min_distance,
      *c.pattern_tolerance, kPatternDeviation);
  if (!pattern) return no_signals(n);

  // Built from the filings alone, unlike the P/E index, which also takes the bars.
  const AsOfIndex pfcf(factors_core::value::price_to_free_cash_flow(points));

  SignalSeries out(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // Only +1.0, the bar on which the highs break above the neckline of an
    // inverse head and shoulders, passes.
    const bool breakout = std::fabs((*pattern)[i] - 1.0) < 0.5;
    out[i] = breakout && pfcf.at(prices[i].time, kBelowFallback) < *c.pfcf_threshold ? 1 : 0;
  }
  return out;
}

// A bar past the super-trend warm-up with a positive direction signals 1 when enough of three
// valuation ratios, each as of the bar time, are below their thresholds.
SignalSeries multi_factor_value_strategy(std::span<const FundamentalPoint> points, std::span<const Bar> prices,
                                         const MultiFactorValueConfig& config) {
  const std::size_t n = prices.size();
  if (points.empty() || n == 0) return no_signals(n);
  const MultiFactorValueConfig c = resolved(config);
  const std::size_t period = *c.super_trend_period;

  std::vector<double> highs, lows, closes;
  highs.reserve(n);
  lows.reserve(n);
  closes.reserve(n);
  for (const Bar& b : prices) {
    highs.push_back(b.high);
    lows.push_back(b.low);
    closes.push_back(b.close);
  }
  // A period of 0 has no window: the super trend refuses it, and the answer
  // is that of any failing indicator.
  const auto trend = indicators_core::trend::super_trend::super_trend(highs, lows, closes, *c.super_trend_period,
                                                                      *c.super_trend_multiplier);
  if (!trend) return no_signals(n);
  const std::vector<std::int32_t>& direction = trend->direction;

  const AsOfIndex pfcf(factors_core::value::price_to_free_cash_flow(points));
  const AsOfIndex pe(factors_core::value::price_to_earnings(points, prices));
  const AsOfIndex pb(factors_core::value::price_to_book(points));

  SignalSeries out(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // Bars inside the first period and bars whose direction is 0 or negative stay 0 without any
    // filing lookup.
    if (i < period || direction[i] <= 0) continue;
    const double t = prices[i].time;
    std::uint64_t count = 0;
    count += pfcf.at(t, kBelowFallback) < *c.pfcf_threshold ? 1 : 0;
    count += pe.at(t, kBelowFallback) < *c.pe_threshold ? 1 : 0;
    count += pb.at(t, kBelowFallback) < *c.pb_threshold ? 1 : 0;
    // With two required, P/FCF 8 below 10, P/E 20 not below 15 and P/B 1.2 below 1.5 give a count
    // of 2 and a 1; a requirement of 0 lets every bar in an uptrend pass, one above 3 is never
    // met.
    out[i] = count >= *c.required_factors ? 1 : 0;
  }
  return out;
}

}  // namespace strategies_core::velmoras::strategies
