// OBV divergence strategy: compares the most recent window of closes and
// on-balance volume with the window just before it. A lower low of price
// with a higher low of OBV is a buy, a higher high of price with a lower
// high of OBV is a sell.
#include <bit>
#include <cstdint>
#include <deque>

#include "indicators/volume/obv.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// Key whose unsigned order is the IEEE 754 totalOrder of doubles: -NaN <
// -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::uint64_t total_order_key(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// out[j], from j = window - 1 on, is the lowest (or highest) value of the
// `window` bars ending at j under totalOrder; earlier entries are unused.
// A monotonic deque of candidate indices keeps this linear.
indicators_core::Series window_extremes(SeriesView values, std::size_t window, bool highest) {
  indicators_core::Series out(values.size(), 0.0);
  std::deque<std::size_t> candidates;
  auto dominates = [&](std::size_t a, std::size_t b) {  // a at least as extreme as b
    const auto ka = total_order_key(values[a]);
    const auto kb = total_order_key(values[b]);
    return highest ? ka >= kb : ka <= kb;
  };
  for (std::size_t j = 0; j < values.size(); ++j) {
    while (!candidates.empty() && dominates(j, candidates.back())) candidates.pop_back();
    candidates.push_back(j);
    if (candidates.front() + window <= j) candidates.pop_front();
    if (j + 1 >= window) out[j] = values[candidates.front()];
  }
  return out;
}

struct Obv {
  using Config = configs::OBVConfig;
  static constexpr std::string_view id = "obv";
  static constexpr std::string_view name = "OBV Divergence";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals on bullish divergence (price lower low, OBV higher low) and sell signals on bearish "
      "divergence (price higher high, OBV lower high)";
  static constexpr std::string_view bounds = R"([
		{"param_name": "lookbackPeriod", "min": 10.0, "max": 50.0, "step": 1.0}
	])";

  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t lookback = *c.lookback_period;
    const SeriesView closes = input.closes;
    const SeriesView volumes = series_or_closes(input.volumes, input);
    const std::size_t n = closes.size();

    if (volumes.size() != n) return invalid("Closes and volumes must have equal length");
    if (!within(lookback, 10u, 50u)) return invalid("Lookback period must be between 10 and 50");
    const std::size_t span = 2 * std::size_t{lookback};
    if (n <= span) return insufficient("Insufficient data for OBV strategy");

    const auto obv = indicators_core::volume::obv::obv(closes, volumes);
    const std::size_t l = lookback;
    const auto close_low = window_extremes(closes, l, false);
    const auto close_high = window_extremes(closes, l, true);
    const auto obv_low = window_extremes(obv, l, false);
    const auto obv_high = window_extremes(obv, l, true);
    // Window R ends at bar i, window P at bar i - l.
    return signals_by_rule(n, [&](std::size_t i) {
      if (i < span) return 0;
      const std::size_t p = i - l;
      if (close_low[i] < close_low[p] && obv_low[i] > obv_low[p]) return 1;
      if (close_high[i] > close_high[p] && obv_high[i] < obv_high[p]) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& obv() {
  static constexpr StrategyDescriptor d = describe<Obv>();
  return d;
}

}  // namespace strategies_core::volume
