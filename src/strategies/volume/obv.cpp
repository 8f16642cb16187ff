// OBV divergence strategy: compares the most recent window of closes and
// on-balance volume with the window just before it. A lower low of price
// with a higher low of OBV is a buy, a higher high of price with a lower
// high of OBV is a sell.
#include <bit>
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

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

// The double whose total_order_key is `key`.
double from_total_order_key(std::uint64_t key) {
  return std::bit_cast<double>((key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key);
}

// out[j], from j = window - 1 on, is the lowest (or highest) value of the
// `window` bars ending at j under totalOrder; earlier entries are unused.
// Equal keys are equal bits, so the extreme key gives the value. Linear and
// branch-free: the bars are cut into blocks of `window`, and a window ending
// at j is the tail of the block before j's (its extremes from each position
// to the block's end, taken backwards) joined to the head of j's block (its
// running extreme). A window that is a whole block joins the head to the
// extreme of nothing (tails[window]: the key no other key is worse than).
template <bool Highest>
indicators_core::Series window_extremes(SeriesView values, std::size_t window) {
  const std::size_t n = values.size();
  indicators_core::Series out(n, 0.0);
  if (n == 0 || window == 0) return out;
  const auto better = [](std::uint64_t a, std::uint64_t b) { return Highest ? std::max(a, b) : std::min(a, b); };
  constexpr std::uint64_t kWorst = Highest ? 0 : ~std::uint64_t{0};
  // Of the block before, of this block.
  std::vector<std::uint64_t> tails(window + 1, kWorst), next_tails(window + 1, kWorst);
  for (std::size_t b = 0; b < n; b += window) {
    const std::size_t end = std::min(n, b + window);
    std::uint64_t acc = total_order_key(values[end - 1]);
    next_tails[end - 1 - b] = acc;
    for (std::size_t t = end - 1; t-- > b;) next_tails[t - b] = acc = better(total_order_key(values[t]), acc);
    std::uint64_t head = total_order_key(values[b]);
    if (b == 0) {
      // Only the window of bar window - 1 ends in the first block.
      for (std::size_t j = 1; j < end; ++j) head = better(head, total_order_key(values[j]));
      if (end == window) out[end - 1] = from_total_order_key(head);
    } else {
      // The window ending at j starts at j + 1 - window, at index j + 1 - b
      // of the block before.
      for (std::size_t j = b; j < end; ++j) {
        head = better(head, total_order_key(values[j]));
        out[j] = from_total_order_key(better(tails[j + 1 - b], head));
      }
    }
    std::swap(tails, next_tails);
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
    const auto close_low = window_extremes<false>(closes, l);
    const auto close_high = window_extremes<true>(closes, l);
    const auto obv_low = window_extremes<false>(obv, l);
    const auto obv_high = window_extremes<true>(obv, l);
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
