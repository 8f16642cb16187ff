// Keltner channel strategies (EMA of the closes +/- twice the ATR): breakout
// and re-entry crossings, and the contrarian level rule.
#include "indicators/volatility/keltner_channel.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

namespace ind = indicators_core::volatility;

// The channel over highs, lows and closes (absent highs and lows replaced by
// the closes); the channel's errors are passed up unchanged.
StrategyResult<ind::BBResult> keltner_of(const StrategyInput& input, std::uint32_t period) {
  auto channel = ind::keltner_channel::kc(series_or_closes(input.highs, input), series_or_closes(input.lows, input),
                                          input.closes, period);
  if (!channel) return indicator_failed(std::move(channel.error()));
  return std::move(*channel);
}

// Closes crossing the channel lines: a breakout buys over the upper line and
// sells under the lower one, a reversion buys over the lower line and sells
// under the upper one.
StrategyResult<SignalSeries> channel_crossing(const StrategyInput& input, const configs::KeltnerChannelConfig& c,
                                              bool breakout) {
  const std::uint32_t period = *c.period;
  if (!within(period, 2u, 100u)) return invalid("Keltner Channel period must be between 2 and 100");

  auto channel = keltner_of(input, period);
  if (!channel) return std::unexpected(std::move(channel.error()));
  const SeriesView closes = input.closes;
  return breakout ? crossing_signals(closes, channel->upper, channel->lower, closes.size(), period)
                  : crossing_signals(closes, channel->lower, channel->upper, closes.size(), period);
}

struct KeltnerChannelBreakout {
  using Config = configs::KeltnerChannelConfig;
  static constexpr std::string_view id = "keltner_channel_breakout";
  static constexpr std::string_view name = "Keltner Channel Breakout Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses over upper Keltner channel and sell signals when price crosses under "
      "lower channel";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    return channel_crossing(input, c, /*breakout=*/true);
  }
};

struct KeltnerChannelReversion {
  using Config = configs::KeltnerChannelConfig;
  static constexpr std::string_view id = "keltner_channel_reversion";
  static constexpr std::string_view name = "Keltner Channel Mean Reversion Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when price crosses over lower Keltner channel and sell signals when price crosses under "
      "upper channel";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    return channel_crossing(input, c, /*breakout=*/false);
  }
};

// A close outside the channel of its own bar is faded: above the upper line
// sells, below the lower line buys, on every such bar.
struct KeltnerVolatilityBreakout {
  using Config = configs::KeltnerVolatilityBreakoutConfig;
  static constexpr std::string_view id = "keltner_volatility_breakout";
  static constexpr std::string_view name = "Keltner Volatility Breakout Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates sell signals when close exceeds upper channel and buy signals when close falls below lower channel";
  static constexpr std::string_view bounds = kPeriodBounds;

  static Config defaults() { return {20}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    if (!within(period, 2u, 100u)) return invalid("Keltner Volatility Breakout period must be between 2 and 100");

    auto channel = keltner_of(input, period);
    if (!channel) return std::unexpected(std::move(channel.error()));
    const SeriesView closes = input.closes;
    return signals_from(closes.size(), period, [&](std::size_t i) {
      if (closes[i] > value_at(channel->upper, i)) return -1;
      if (closes[i] < value_at(channel->lower, i)) return 1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& keltner_channel_breakout() {
  static constexpr StrategyDescriptor d = describe<KeltnerChannelBreakout>();
  return d;
}

const StrategyDescriptor& keltner_channel_reversion() {
  static constexpr StrategyDescriptor d = describe<KeltnerChannelReversion>();
  return d;
}

const StrategyDescriptor& keltner_volatility_breakout() {
  static constexpr StrategyDescriptor d = describe<KeltnerVolatilityBreakout>();
  return d;
}

}  // namespace strategies_core::volatility
