// MFI + OBV volume flow: the money flow index leaving an extreme zone while
// on-balance volume moves the same way on that bar.
#include "indicators/volume/mfi.hpp"
#include "indicators/volume/obv.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

struct MfiObv {
  using Config = configs::MfiObvConfig;
  static constexpr std::string_view id = "mfi_obv_volume_flow";
  static constexpr std::string_view name = "MFI + OBV Volume Flow";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Combines MFI (Money Flow Index) + OBV volume confirmation";
  static constexpr std::string_view bounds =
      R"([{"param_name": "mfiPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "oversold", "min": 10.0, "max": 30.0, "step": 5.0}, {"param_name": "overbought", "min": 70.0, "max": 90.0, "step": 5.0}])";

  // The order is period 14, then overbought 80.0, then oversold 20.0, as run reads them. This is
  // not the oversold-first order of bounds.
  static Config defaults() { return {14, 80.0, 20.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.mfi_period;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    if (differs(input.highs, n) || differs(input.lows, n) || differs(input.volumes, n)) {
      return invalid(std::string(kHighsLowsClosesVolumes));
    }
    // One bar more than the MFI period, in 64 bits. The default 14 needs 15 bars.
    const std::uint64_t required = std::uint64_t{period} + 1;
    if (n < required) return too_few("MFI + OBV", required, n);

    // The same volume series feeds both the MFI and the OBV, so both indicators weigh the same
    // bars.
    const SeriesView volumes = series_or_closes(input.volumes, input);
    const auto mfi = indicators_core::volume::mfi::mfi(
        series_or_closes(input.highs, input), series_or_closes(input.lows, input), closes, volumes,
        indicators_core::volume::MFIConfig{period, std::nullopt});
    // The OBV is built from closes and volumes only, so highs and lows affect only the MFI.
    const auto obv = indicators_core::volume::obv::obv(closes, volumes);

    return signals_by_rule(n, [&](std::size_t i) {
      // Bar 0 has no earlier OBV value to compare with.
      if (i == 0) return 0;
      // The OBV must strictly rise, so a flat OBV blocks both signals. The MFI must cross the
      // level on this very bar, not merely sit beyond it.
      if (value_at(obv, i) > value_at(obv, i - 1) && crosses_above_level(mfi, i, oversold)) return 1;
      if (value_at(obv, i) < value_at(obv, i - 1) && crosses_below_level(mfi, i, overbought)) return -1;
      return 0;
    });
  }
};

}  // namespace

// The descriptor is a compile-time constant that lives for the whole program.
const StrategyDescriptor& mfi_obv() {
  static constexpr StrategyDescriptor d = describe<MfiObv>();
  return d;
}

}  // namespace strategies_core::composite
