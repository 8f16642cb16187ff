// Hull moving average strategies: the direction of the HMA on every bar, and
// the distance of an ALMA from the HMA beyond a threshold on every bar.
#include "indicators/trend/alma.hpp"
#include "indicators/trend/hma.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// Signals every bar by the direction of the HMA rather than by a crossing. After the warm-up, a
// rising HMA buys, a falling one sells and a flat one gives 0.
struct HmaTrend {
  using Config = configs::HmaTrendConfig;
  static constexpr std::string_view id = "hma_trend";
  static constexpr std::string_view name = "HMA Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when HMA is rising and sell signals when HMA is falling";
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 10.0, "max": 50.0, "step": 1.0}
	])";

  static Config defaults() { return {21}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const SeriesView closes = input.closes;

    if (!within(period, 2u, 200u)) return invalid("HMA period must be between 2 and 200");
    const std::size_t n = closes.size();
    // One bar more than the period is needed, because the first bar judged is bar period and it is
    // compared with bar period - 1. Period 21 needs at least 22 closes.
    if (n <= period) return insufficient("Insufficient data for HMA Trend strategy");

    auto h = indicators_core::trend::hma::hma(closes, period);
    if (!h) return indicator_failed(std::move(h.error()));
    const SeriesView hma = *h;
    return signals_by_rule(n, [&](std::size_t i) {
      // Bars before period give 0. Comparisons with NaN are false both ways, so a NaN in the HMA
      // also gives 0.
      if (i < period) return 0;
      if (hma[i] > hma[i - 1]) return 1;
      if (hma[i] < hma[i - 1]) return -1;
      return 0;
    });
  }
};

// Compares an ALMA of fastPeriod with an HMA of slowPeriod on each bar and signals whenever their
// gap exceeds the threshold. The signal repeats on every bar the gap lasts, not only on the bar
// where it opens.
struct AlmaHmaDivergence {
  using Config = configs::AlmahmaDivergenceConfig;
  static constexpr std::string_view id = "alma_hma_divergence";
  static constexpr std::string_view name = "ALMA HMA Divergence Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when ALMA diverges above HMA by threshold and sell signals when ALMA diverges below HMA "
      "by threshold";
  static constexpr std::string_view bounds = R"([
		{"param_name": "fastPeriod", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "slowPeriod", "min": 10.0, "max": 50.0, "step": 1.0},
		{"param_name": "offset", "min": 0.5, "max": 1.0, "step": 0.05},
		{"param_name": "divergenceThreshold", "min": 0.001, "max": 0.1, "step": 0.001}
	])";

  static Config defaults() { return {9, 21, 0.85, 0.01}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t fast = *c.fast_period;
    const std::uint32_t slow = *c.slow_period;
    const double offset = *c.offset;
    const double threshold = *c.divergence_threshold;
    const SeriesView closes = input.closes;

    if (!within(fast, 2u, 50u)) return invalid("ALMA fast period must be between 2 and 50");
    if (!within(slow, 2u, 100u)) return invalid("HMA slow period must be between 2 and 100");
    if (!within(offset, 0.0, 1.0)) return invalid("ALMA offset must be between 0 and 1");
    // A threshold of 0 is refused; with it, any nonzero gap on any bar would signal.
    if (threshold <= 0.0) return invalid("Divergence threshold must be positive");
    const std::size_t n = closes.size();
    // Only slow sets the length needed. An n equal to slow passes, but the rule then signals on no
    // bar, since the first bar it can judge is bar slow.
    if (n < slow) return insufficient("Insufficient data for ALMA HMA Divergence strategy");

    // The ALMA's sigma is fixed at 6.0; only its window and offset come from the config.
    auto a = indicators_core::trend::alma::alma(closes, indicators_core::trend::alma::ALMAConfig{fast, offset, 6.0});
    if (!a) return indicator_failed(std::move(a.error()));
    auto h = indicators_core::trend::hma::hma(closes, slow);
    if (!h) return indicator_failed(std::move(h.error()));
    return signals_by_rule(n, [&](std::size_t i) {
      if (i < slow) return 0;
      // An absolute price difference; NaN compares false both ways.
      const double d = (*a)[i] - (*h)[i];
      if (d > threshold) return 1;
      if (d < -threshold) return -1;
      return 0;
    });
  }
};

}  // namespace

// Same compile-time static pattern as the other descriptors: one object, returned by reference on
// every call.
const StrategyDescriptor& hma_trend() {
  static constexpr StrategyDescriptor d = describe<HmaTrend>();
  return d;
}

const StrategyDescriptor& alma_hma_divergence() {
  static constexpr StrategyDescriptor d = describe<AlmaHmaDivergence>();
  return d;
}

}  // namespace strategies_core::trend
