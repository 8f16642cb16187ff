// OBV confirmation strategy: buy where on-balance volume crosses above its
// simple moving average, sell where it crosses below. The price period only
// lengthens the warm-up.
#include <algorithm>

#include "indicators/internal.hpp"
#include "indicators/volume/obv.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// describe<ObvConfirmation>() reads these static members to build the descriptor; run produces the
// signals.
struct ObvConfirmation {
  using Config = configs::ObvConfirmationConfig;
  static constexpr std::string_view id = "obv_confirmation";
  static constexpr std::string_view name = "OBV Confirmation";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when OBV crosses above its SMA, sell signals when OBV crosses below its SMA";
  static constexpr std::string_view bounds = R"([
		{"param_name": "obvPeriod", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "pricePeriod", "min": 5.0, "max": 50.0, "step": 1.0}
	])";

  // 10-bar periods for both values, within the 5 to 50 checks.
  static Config defaults() { return {10, 10}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t obv_period = *c.obv_period;
    const std::uint32_t price_period = *c.price_period;
    const SeriesView closes = input.closes;
    const SeriesView volumes = series_or_closes(input.volumes, input);
    const std::size_t n = closes.size();

    if (volumes.size() != n) return invalid("Closes and volumes must have equal length");
    if (!within(obv_period, 5u, 50u)) return invalid("OBV period must be between 5 and 50");
    if (!within(price_period, 5u, 50u)) return invalid("Price period must be between 5 and 50");
    // The longer of the two periods sets the warm-up: with an OBV period of 10 and a price period
    // of 20, the warm-up is 20 and at least 21 bars are needed.
    const std::size_t warmup = std::max(obv_period, price_period);
    if (n <= warmup) return insufficient("Insufficient data for OBV Confirmation strategy");

    const auto obv = indicators_core::volume::obv::obv(closes, volumes);
    // The whole OBV series is tested after it is built, so one non-finite value anywhere refuses
    // the run instead of producing signals.
    if (!all_finite_values(obv)) return non_finite_input();
    // The average runs over the OBV period only; the price period plays no part in it.
    const auto average = indicators_core::sma_internal(obv, obv_period);
    // Signals come where OBV crosses its own average, and none comes before the warm-up.
    return crossing_signals(obv, average, n, warmup);
  }
};

}  // namespace

const StrategyDescriptor& obv_confirmation() {
  static constexpr StrategyDescriptor d = describe<ObvConfirmation>();
  return d;
}

}  // namespace strategies_core::volume
