// Volume price trend strategy: the line crossing above +threshold is a buy,
// crossing below -threshold a sell, each counted only when enough criteria
// hold on the bar (the crossing itself and a volume above the average of the
// 49 bars before it).
#include "indicators/volume/volume_price_trend.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// Bars before the first that can signal; the volume average covers the
// kAverageBars bars before the current one.
constexpr std::size_t kFirstBar = 50;
constexpr std::size_t kAverageBars = 49;

struct VolumePriceTrend {
  using Config = configs::VolumePriceTrendConfig;
  static constexpr std::string_view id = "volume_price_trend";
  static constexpr std::string_view name = "Volume Price Trend";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when VPT crosses above positive threshold with volume confirmation, sell signals when "
      "VPT crosses below negative threshold with volume confirmation";
  static constexpr std::string_view bounds = R"([
		{"param_name": "vptThreshold", "min": 0.01, "max": 0.5, "step": 0.01}
	])";

  static Config defaults() { return {1, 0.1}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t min_criteria = *c.min_criteria_met;
    const double threshold = *c.vpt_threshold;
    const SeriesView closes = input.closes;
    const SeriesView volumes = series_or_closes(input.volumes, input);
    const std::size_t n = closes.size();

    if (volumes.size() != n) return invalid("Closes and volumes must have equal length");
    if (!within(min_criteria, 1u, 2u)) return invalid("minCriteriaMet must be between 1 and 2");
    if (!within(threshold, 0.0, 1.0)) return invalid("VPT threshold must be between 0 and 1");
    if (n < kFirstBar) return insufficient("Insufficient data for VPT strategy (need at least 50 bars)");

    const auto vpt = indicators_core::volume::volume_price_trend::volume_price_trend(closes, volumes);
    return signals_by_rule(n, [&](std::size_t i) {
      if (i < kFirstBar) return 0;
      const bool up = vpt[i - 1] <= threshold && vpt[i] > threshold;
      const bool down = vpt[i - 1] >= -threshold && vpt[i] < -threshold;
      // Without a cross there is no signal, and one cross meets a single
      // criterion: only then is the volume criterion needed (both crosses
      // never hold at once, the threshold being at least 0).
      if (!up && !down) return 0;
      if (min_criteria > 1) {
        // Summed afresh in bar order, so each average is rounded the same
        // way whatever came before; an average of one volume is that volume.
        double sum = 0.0;
        bool one_volume = true;
        for (std::size_t j = i - kAverageBars; j < i; ++j) {
          sum += volumes[j];
          one_volume &= volumes[j] == volumes[i - 1];
        }
        const double average = sum / static_cast<double>(kAverageBars);
        const bool level = one_volume && average - average == 0.0;
        const bool high_volume = volumes[i] > (level ? volumes[i - 1] : average);
        const unsigned met = unsigned{up} + unsigned{down} + unsigned{high_volume};
        if (met < min_criteria) return 0;
      }
      return up ? 1 : -1;
    });
  }
};

}  // namespace

const StrategyDescriptor& volume_price_trend() {
  static constexpr StrategyDescriptor d = describe<VolumePriceTrend>();
  return d;
}

}  // namespace strategies_core::volume
