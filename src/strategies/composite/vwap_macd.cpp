// VWAP + MACD momentum: the close crossing the VWAP on the bar where the MACD
// line crosses its signal line the same way.
#include <algorithm>

#include "indicators/momentum/macd.hpp"
#include "indicators/volume/vwap.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

struct VwapMacd {
  using Config = configs::VwapMacdConfig;
  static constexpr std::string_view id = "vwap_macd_momentum";
  static constexpr std::string_view name = "VWAP + MACD Momentum";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "VWAP + MACD momentum";
  static constexpr std::string_view bounds =
      R"([{"param_name": "macdFastPeriod", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "macdSlowPeriod", "min": 20.0, "max": 50.0, "step": 1.0}, {"param_name": "macdSignalPeriod", "min": 5.0, "max": 20.0, "step": 1.0}])";

  // MACD fast 12, slow 26, signal 9.
  static Config defaults() { return {12, 26, 9}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace ic = indicators_core;
    const std::uint32_t slow = *c.macd_slow_period;
    const std::uint32_t signal_period = *c.macd_signal_period;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    if (differs(input.highs, n) || differs(input.lows, n) || differs(input.volumes, n)) {
      return invalid(std::string(kHighsLowsClosesVolumes));
    }
    // The MACD warm-up is slow plus signal, 26 + 9 = 35 with the defaults, or the VWAP window if
    // that is longer.
    const std::uint64_t required = std::max(std::uint64_t{slow} + signal_period, std::uint64_t{kVwapPeriod});
    if (n < required) return too_few("VWAP MACD", required, n);

    // The VWAP uses the fixed kVwapPeriod window. Its result is used without an error check.
    const auto vwap = ic::volume::vwap::vwap(series_or_closes(input.highs, input), series_or_closes(input.lows, input),
                                             closes, series_or_closes(input.volumes, input),
                                             ic::volume::VWAPConfig{kVwapPeriod, std::nullopt, std::nullopt,
                                                                    std::nullopt});
    auto lines = ic::momentum::macd(closes, ic::momentum::MACDConfig{*c.macd_fast_period, slow, signal_period});
    // A MACD failure is forwarded, and no signals are produced.
    if (!lines) return indicator_failed(std::move(lines.error()));
    // These views refer into lines, which stays alive until run returns.
    const SeriesView macd = lines->macd;
    const SeriesView signal = lines->signal;

    return signals_by_rule(n, [&](std::size_t i) {
      // Bar 0 cannot cross. The first bar tested is required - 1, which is bar 34 when the MACD
      // warm-up of 35 dominates.
      if (i == 0 || i + 1 < required) return 0;
      // Both crossings must fall on the same bar. A close crossing the VWAP one bar after the MACD
      // crosses gives nothing.
      if (crosses_above(closes, vwap, i) && crosses_above(macd, signal, i)) return 1;
      if (crosses_below(closes, vwap, i) && crosses_below(macd, signal, i)) return -1;
      return 0;
    });
  }
};

}  // namespace

// The descriptor is a compile-time constant returned by reference.
const StrategyDescriptor& vwap_macd() {
  static constexpr StrategyDescriptor d = describe<VwapMacd>();
  return d;
}

}  // namespace strategies_core::composite
