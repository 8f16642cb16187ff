// OBV + RSI volume confirmation: an oversold RSI while on-balance volume
// rises buys, an overbought RSI while it falls sells, on every such bar.
#include "indicators/momentum/rsi.hpp"
#include "indicators/volume/obv.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::composite {

namespace {

struct ObvRsi {
  using Config = configs::RSIConfig;
  static constexpr std::string_view id = "obv_rsi_volume_confirmation";
  static constexpr std::string_view name = "OBV + RSI Volume Confirmation";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Combine OBV + RSI confirmation";
  // The parameter ranges and the Config are shared with the momentum RSI strategy, so changing
  // either changes both strategies.
  static constexpr std::string_view bounds = configs::kRsiBounds;

  // Period 14, oversold 30.0, overbought 70.0.
  static Config defaults() { return {14, 30.0, 70.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    if (differs(input.volumes, n)) return invalid(std::string(kClosesVolumes));
    // Computed in 64 bits. The default period of 14 needs 15 bars.
    const std::uint64_t required = std::uint64_t{period} + 1;
    if (n < required) return too_few("OBV + RSI", required, n);

    const auto rsi = indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{period});
    const auto obv = indicators_core::volume::obv::obv(closes, series_or_closes(input.volumes, input));

    return signals_by_rule(n, [&](std::size_t i) {
      // The OBV comparison needs bar i - 1.
      if (i == 0) return 0;
      // These are level tests, not crossings, and both bounds are inclusive. Every consecutive bar
      // with the RSI at or below oversold and a rising OBV buys again.
      if (value_at(rsi, i) <= oversold && value_at(obv, i - 1) < value_at(obv, i)) return 1;
      if (value_at(rsi, i) >= overbought && value_at(obv, i) < value_at(obv, i - 1)) return -1;
      return 0;
    });
  }
};

}  // namespace

// The descriptor is a compile-time constant returned by reference.
const StrategyDescriptor& obv_rsi() {
  static constexpr StrategyDescriptor d = describe<ObvRsi>();
  return d;
}

}  // namespace strategies_core::composite
