// Buy on the first bar and hold: the reference strategy of the framework.
#include <array>

#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"

namespace strategies_core {

namespace configs {

// Emits a buy signal on the first close and 0 on every later bar, as a strategy with no
// parameters. The config declares zero fields and defaults returns it empty. buy_and_hold builds
// the descriptor from BuyAndHold's static members once and returns the same reference on every
// call.
struct BuyAndHoldConfig {
  static constexpr std::string_view name = "BuyAndHoldConfig";
  static constexpr std::string_view doc = "Buy and Hold Strategy configuration";
  static constexpr auto fields() { return std::array<velmora_core::Field<BuyAndHoldConfig>, 0>{}; }
};

}  // namespace configs

namespace {

struct BuyAndHold {
  using Config = configs::BuyAndHoldConfig;
  static constexpr std::string_view id = "buy_and_hold";
  static constexpr std::string_view name = "Buy and Hold";
  static constexpr std::string_view category = "special";
  static constexpr SeriesSet reads = series::closes;
  static constexpr std::array<std::string_view, 3> timeframes{"1d", "1w", "1M"};
  static constexpr std::string_view description = "Buy on first bar and hold position forever";

  static Config defaults() { return {}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config&) {
    // Empty closes are rejected because out[0] below needs at least one element.
    if (input.closes.empty()) return std::unexpected(StrategyError::validation("Input arrays cannot be empty"));
    SignalSeries out(input.closes.size(), 0);
    // For example, three closes give signals 1, 0, 0.
    out[0] = 1;
    return out;
  }
};

}  // namespace

const StrategyDescriptor& buy_and_hold() {
  // The descriptor is constexpr and static, so describe runs at compile time and every call shares
  // one object.
  static constexpr StrategyDescriptor d = describe<BuyAndHold>();
  return d;
}

}  // namespace strategies_core
