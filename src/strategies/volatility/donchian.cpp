// Donchian channel strategies on the closes: the breakout compares the close
// with the channel of the bar before (so the close is never part of its own
// level), the reversion uses the crossing tests on the channel of the bar.
#include "indicators/volatility/donchian_channel.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

namespace ind = indicators_core::volatility;

// Only the closes are passed to the channel indicator, so the channel lines come from closes and
// not from highs or lows. A failure is converted with indicator_failed, and callers forward it
// unchanged.
StrategyResult<ind::BBResult> channel_of(const StrategyInput& input, std::uint32_t period) {
  auto channel = ind::donchian_channel::dc(input.closes, period);
  if (!channel) return indicator_failed(std::move(channel.error()));
  return std::move(*channel);
}

struct DonchianBreakout {
  using Config = configs::DonchianTurtleConfig;
  static constexpr std::string_view id = "donchian_breakout";
  static constexpr std::string_view name = "Donchian Breakout Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "True Turtle Trading strategy: generates buy signals when price crosses over upper channel and sell signals "
      "when price crosses under lower channel";
  static constexpr std::string_view bounds = kPeriodBounds;

  // The default period is 20, and run accepts 2 to 100.
  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    if (!within(period, 2u, 100u)) return invalid("Donchian Breakout period must be between 2 and 100");

    auto channel = channel_of(input, period);
    if (!channel) return std::unexpected(std::move(channel.error()));
    const SeriesView closes = input.closes;
    // From bar period + 1 on, the channel of bar i - 1 spans the `period`
    // closes i - period .. i - 1, a full window before the current close.
    return signals_from(closes.size(), std::size_t{period} + 1, [&](std::size_t i) {
      // With period 3 and closes 11, 13 and 12 on bars 1 to 3, the channel of bar 3 spans 11 to
      // 13. A close of 14 on bar 4 then buys, 10 sells, and 12 gives 0.
      if (closes[i] > value_at(channel->upper, i - 1)) return 1;
      // Both tests are strict, so a close equal to the previous bar's line gives 0, as does a NaN
      // line.
      if (closes[i] < value_at(channel->lower, i - 1)) return -1;
      return 0;
    });
  }
};

struct DonchianReversion {
  using Config = configs::DonchianTurtleConfig;
  static constexpr std::string_view id = "donchian_reversion";
  static constexpr std::string_view name = "Donchian Mean Reversion Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Counter-trend strategy: generates buy signals when price crosses over lower channel and sell signals when "
      "price crosses under upper channel";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    if (!within(period, 2u, 100u)) return invalid("Donchian Reversion period must be between 2 and 100");

    auto channel = channel_of(input, period);
    if (!channel) return std::unexpected(std::move(channel.error()));
    const SeriesView closes = input.closes;
    // The lower line is passed first and the upper line second. This order makes a move up through
    // the lower line a buy and a move down through the upper line a sell, the reverse of the
    // breakout order used for Keltner.
    return crossing_signals(closes, channel->lower, channel->upper, closes.size(), period);
  }
};

}  // namespace

// A compile-time descriptor of DonchianBreakout is returned by reference and lives for the whole
// program.
const StrategyDescriptor& donchian_breakout() {
  static constexpr StrategyDescriptor d = describe<DonchianBreakout>();
  return d;
}

// This uses the same pattern, for DonchianReversion.
const StrategyDescriptor& donchian_reversion() {
  static constexpr StrategyDescriptor d = describe<DonchianReversion>();
  return d;
}

}  // namespace strategies_core::volatility
