// RSI strategy: buy when the RSI rises back through the oversold level,
// sell when it falls back through the overbought level.
#include "core/format.hpp"
#include "indicators/momentum/rsi.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// Shares the bounds table and indicator call with Rsi2; here each limit is tested on its own so
// the message names the exact limit broken.
struct Rsi {
  using Config = configs::RSIConfig;
  static constexpr std::string_view id = "rsi";
  static constexpr std::string_view name = "RSI Momentum Strategy";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when RSI crosses above oversold level and sell signals when RSI crosses below "
      "overbought level";
  static constexpr std::string_view bounds = configs::kRsiBounds;

  static Config defaults() { return {14, 30.0, 70.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    using velmora_core::format_plain;
    const std::uint32_t period = *c.period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const std::size_t n = input.closes.size();

    // Together with the next check this accepts periods 2 through 100, the range the within calls
    // elsewhere report.
    if (period < 2) return invalid("RSI period must be at least 2");
    if (period > 100) return invalid("RSI period must be at most 100");
    // format_plain renders the limits 0 and 100 into the message text; each threshold is tested
    // against both ends separately.
    if (oversold < 0.0) return invalid("RSI oversold threshold must be at least " + format_plain(0.0));
    if (oversold > 100.0) return invalid("RSI oversold threshold must be at most " + format_plain(100.0));
    if (overbought < 0.0) return invalid("RSI overbought threshold must be at least " + format_plain(0.0));
    if (overbought > 100.0) return invalid("RSI overbought threshold must be at most " + format_plain(100.0));
    // period + 1 closes are required, 15 for the default period 14; widening to size_t keeps the
    // addition in size_t.
    if (n < std::size_t{period} + 1) return insufficient("Insufficient data for RSI strategy");

    const auto values = indicators_core::momentum::rsi(input.closes, indicators_core::momentum::RSIConfig{period});
    // The two levels are never compared with each other here, so an oversold level above the
    // overbought one reaches the helper as given.
    return rise_fall_level_signals(values, n, oversold, overbought);
  }
};

}  // namespace

const StrategyDescriptor& rsi() {
  static constexpr StrategyDescriptor d = describe<Rsi>();
  return d;
}

}  // namespace strategies_core::momentum
