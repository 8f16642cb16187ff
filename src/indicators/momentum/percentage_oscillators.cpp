#include "indicators/momentum/percentage_oscillators.hpp"

#include <cmath>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/momentum/common.hpp"
#include "indicators/momentum/gap_lines.hpp"

namespace indicators_core::momentum {

namespace {

using velmora_core::kNaN;

struct Periods {
  std::size_t fast;
  std::size_t slow;
  std::size_t signal;
};

template <class Config>
Periods resolve(const std::optional<Config>& config) {
  return {velmora_core::setting<&Config::fast_period>(config),
          velmora_core::setting<&Config::slow_period>(config),
          velmora_core::setting<&Config::signal_period>(config)};
}

// The gap of the fast average a over the slow one b as a percentage of b, 0
// where b is 0. The price oscillator (Checked) reads NaN where either
// average is NaN; the volume oscillator takes the formula as it stands (0
// where b is 0 even with a NaN).
template <bool Checked>
double gap(double a, double b) {
  if (Checked && (std::isnan(a) || std::isnan(b))) return kNaN;
  return b == 0.0 ? 0.0 : (a - b) / b * 100.0;
}

// The gap of detail::write_gap_lines: the price oscillator's is NaN while
// either average is; the volume oscillator's is 0 where the slow average is
// 0, whatever the fast one holds.
template <bool Checked>
struct PercentGap {
  static constexpr bool kUndefinedUntilBoth = Checked;
  static double one(double a, double b) { return gap<Checked>(a, b); }
};

// The three lines in one pass, as the two averages (ema_internal), their
// gap, the signal average restarted at the first defined gap
// (signal_from_first_defined) and the histogram (difference) give them.
template <bool Checked, class Out>
void write_percentage_lines(SeriesView values, const Periods& p, Out& lines) {
  detail::write_gap_lines<PercentGap<Checked>>(values.data(), p.fast, p.slow, p.signal, lines);
}

template <class Out>
std::optional<IndicatorError> write_price_oscillator(SeriesView prices,
                                                     const std::optional<PercentagePriceOscillatorConfig>& config,
                                                     Out& lines) {
  const Periods p = resolve(config);
  if (p.fast == 0 || p.slow == 0 || p.signal == 0) return IndicatorError{InvalidPeriod{0}};
  write_percentage_lines<true>(prices, p, lines);
  return std::nullopt;
}

template <class Out>
void write_volume_oscillator(SeriesView volumes, const std::optional<PercentageVolumeOscillatorConfig>& config,
                             Out& lines) {
  const Periods p = resolve(config);
  // A zero period has no average: its stream answers NaN throughout, as
  // ema_internal does.
  write_percentage_lines<false>(volumes, p, lines);
}

}  // namespace

Result<PercentagePriceOscillatorResult> percentage_price_oscillator(
    SeriesView prices, const std::optional<PercentagePriceOscillatorConfig>& config) {
  return record_result<PercentagePriceOscillatorResult, 3>(prices.size(), [&](auto& lines) {
    return write_price_oscillator(prices, config, lines);
  });
}

std::optional<IndicatorError> percentage_price_oscillator_into(
    SeriesView prices, const std::optional<PercentagePriceOscillatorConfig>& config, Lines<InPlaceFinite, 3>& lines) {
  return write_price_oscillator(prices, config, lines);
}

PercentageVolumeOscillatorResult percentage_volume_oscillator(
    SeriesView volumes, const std::optional<PercentageVolumeOscillatorConfig>& config) {
  return record_result<PercentageVolumeOscillatorResult, 3>(volumes.size(), [&](auto& lines) {
    write_volume_oscillator(volumes, config, lines);
  });
}

void percentage_volume_oscillator_into(SeriesView volumes,
                                       const std::optional<PercentageVolumeOscillatorConfig>& config,
                                       Lines<InPlaceFinite, 3>& lines) {
  write_volume_oscillator(volumes, config, lines);
}

}  // namespace indicators_core::momentum
