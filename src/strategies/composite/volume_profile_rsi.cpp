// Volume profile + RSI: one profile over the whole input; an oversold RSI in
// a bin busier than the median bin buys, an overbought RSI in a quieter bin
// sells.
#include <algorithm>
#include <new>

#include "indicators/momentum/rsi.hpp"
#include "indicators/volume/volume_profile.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// Index of the bin holding price c. Bin j < last spans [L[j], L[j+1]); the
// last bin spans one bin width from L[last] and also takes every price no bin
// covers (NaN, below the first edge, beyond the top). Edges that do not rise
// cover nothing, so those prices fall to the last bin as well.
std::size_t bin_of(SeriesView levels, double c) {
  const std::size_t last = levels.size() - 1;
  if (!(c >= levels.front() && c < levels[last])) return last;
  // levels[0] <= c < levels[last]: the last edge at or below c opens its bin.
  const auto above = std::upper_bound(levels.begin(), levels.end(), c);
  return static_cast<std::size_t>(above - levels.begin()) - 1;
}

struct VolumeProfileRsi {
  using Config = configs::VolumeProfileRsiConfig;
  static constexpr std::string_view id = "volume_profile_rsi";
  static constexpr std::string_view name = "Volume Profile + RSI";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Volume Profile + RSI";
  static constexpr std::string_view bounds =
      R"([{"param_name": "rsiPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "rsiOversold", "min": 10.0, "max": 40.0, "step": 5.0}, {"param_name": "rsiOverbought", "min": 60.0, "max": 90.0, "step": 5.0}, {"param_name": "volumeProfileBins", "min": 20.0, "max": 100.0, "step": 5.0}])";

  static Config defaults() { return {14, 30.0, 70.0, 50}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace vol = indicators_core::volume;
    const std::uint32_t rsi_period = *c.rsi_period;
    const double oversold = *c.rsi_oversold;
    const double overbought = *c.rsi_overbought;
    const std::uint32_t bins = *c.volume_profile_bins;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    const std::uint64_t required = std::max(std::uint64_t{rsi_period} + 1, std::uint64_t{2});
    if (n < required) return too_few("Volume Profile + RSI", required, n);
    if (differs(input.highs, n) || differs(input.lows, n) || differs(input.volumes, n)) {
      return invalid(std::string(kHighsLowsClosesVolumes));
    }

    const auto rsi = indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{rsi_period});
    std::optional<indicators_core::Result<vol::VolumeProfileResult>> built;
    try {
      built.emplace(vol::volume_profile::volume_profile(series_or_closes(input.highs, input),
                                                        series_or_closes(input.lows, input),
                                                        series_or_closes(input.volumes, input), bins));
    } catch (const std::bad_alloc&) {
      return indicator_failed(indicators_core::IndicatorError{indicators_core::Computation{
          "cannot allocate a volume profile of " + std::to_string(bins) + " bins"}});
    }
    if (!*built) {
      // With every length checked above, zero bins are the only way a profile
      // of highs and lows that do not all coincide can fail.
      if (bins == 0) return invalid("Volume profile bins must be at least 1");
      return indicator_failed(std::move(built->error()));
    }
    vol::VolumeProfileResult& profile = **built;

    // A single level holds all the volume and is its own median: no bar can
    // stand above or below it.
    const std::size_t count = profile.volumes.size();
    if (count < 2 || profile.price_levels.size() != count) return SignalSeries(n, 0);

    // The volume of each close's bin, taken before the bins are sorted.
    std::vector<double> bin_volume(n);
    for (std::size_t i = 0; i < n; ++i) bin_volume[i] = profile.volumes[bin_of(profile.price_levels, closes[i])];

    // The median bin volume is the element at count / 2 of the ascending
    // order (the upper middle for an even count); NaN compares equal to all.
    std::stable_sort(profile.volumes.begin(), profile.volumes.end(), [](double a, double b) { return a < b; });
    const double median = profile.volumes[count / 2];

    return signals_by_rule(n, [&](std::size_t i) {
      if (i < required) return 0;
      const double s = value_at(rsi, i);
      if (bin_volume[i] > median && s < oversold) return 1;
      if (s > overbought && bin_volume[i] < median) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& volume_profile_rsi() {
  static constexpr StrategyDescriptor d = describe<VolumeProfileRsi>();
  return d;
}

}  // namespace strategies_core::composite
