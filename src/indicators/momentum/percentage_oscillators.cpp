#include "indicators/momentum/percentage_oscillators.hpp"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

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

// gap() of two bars side by side (the same operations in each lane).
template <bool Checked>
LinePair gap2(LinePair a, LinePair b) {
  const LinePair zero = kernels::splat(0.0);
  const LinePair percent = (a - b) / b * kernels::splat(100.0);
  LinePair out = b == zero ? zero : percent;
  if constexpr (Checked) out = (a != a) | (b != b) ? kernels::splat(kNaN) : out;
  return out;
}

// The three lines in one pass, as the two averages (ema_internal), their
// gap, the signal average restarted at the first defined gap
// (signal_from_first_defined) and the histogram (difference) give them.
// Once all three averages have their seeds, each is the bare recursion
// EmaStep, run on plain doubles so that the chains stay in registers, two
// bars a step.
template <bool Checked, class Out>
void write_percentage_lines(SeriesView values, const Periods& p, Out& lines) {
  kernels::EmaStream fast_state(p.fast);
  kernels::EmaStream slow_state(p.slow);
  kernels::ChainedEma signal_state(p.signal);
  bool seeded = false;
  double fast_value = 0.0;
  double slow_value = 0.0;
  double signal_value = 0.0;
  const kernels::EmaStep fast_step(p.fast);
  const kernels::EmaStep slow_step(p.slow);
  const kernels::EmaStep signal_step(p.signal);
  const double* v = values.data();
  lines.compute_finished([&](std::size_t first, std::size_t count, double* line, double* sig, double* hist) {
    std::size_t k = 0;
    if (!seeded) {
      // Local copies: the states stay in registers, clear of the stores.
      kernels::EmaStream fast = fast_state;
      kernels::EmaStream slow = slow_state;
      kernels::ChainedEma signal = signal_state;
      for (; k < count && !seeded; ++k) {
        const double x = v[first + k];
        const double a = fast.next(x);
        const double b = slow.next(x);
        const double m = gap<Checked>(a, b);
        const double sg = signal.next(m);
        line[k] = Out::finish(m);
        sig[k] = Out::finish(sg);
        hist[k] = Out::finish(!std::isnan(m) && !std::isnan(sg) ? m - sg : kNaN);
        if (fast.seeded() && slow.seeded() && signal.seeded()) {
          seeded = true;
          fast_value = a;
          slow_value = b;
          signal_value = sg;
        }
      }
      fast_state = fast;
      slow_state = slow;
      signal_state = signal;
    }
    double a = fast_value;
    double b = slow_value;
    double sg = signal_value;
    // A NaN gap or signal makes the histogram NaN by itself.
    for (; k + 2 <= count; k += 2) {
      const double x0 = v[first + k];
      const double x1 = v[first + k + 1];
      a = fast_step(a, x0);
      b = slow_step(b, x0);
      const double a0 = a;
      const double b0 = b;
      a = fast_step(a, x1);
      b = slow_step(b, x1);
      const LinePair m = gap2<Checked>(LinePair{a0, a}, LinePair{b0, b});
      sg = signal_step(sg, m[0]);
      const double sg0 = sg;
      sg = signal_step(sg, m[1]);
      const LinePair s2 = {sg0, sg};
      const LinePair lines_m = Out::finish2(m);
      const LinePair lines_s = Out::finish2(s2);
      const LinePair lines_h = Out::finish2(m - s2);
      std::memcpy(line + k, &lines_m, sizeof lines_m);
      std::memcpy(sig + k, &lines_s, sizeof lines_s);
      std::memcpy(hist + k, &lines_h, sizeof lines_h);
    }
    for (; k < count; ++k) {
      const double x = v[first + k];
      a = fast_step(a, x);
      b = slow_step(b, x);
      const double m = gap<Checked>(a, b);
      sg = signal_step(sg, m);
      line[k] = Out::finish(m);
      sig[k] = Out::finish(sg);
      hist[k] = Out::finish(m - sg);
    }
    fast_value = a;
    slow_value = b;
    signal_value = sg;
  });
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
  Lines<Grown, 3> lines(prices.size());
  if (auto e = write_price_oscillator(prices, config, lines)) return std::unexpected(std::move(*e));
  return PercentagePriceOscillatorResult{std::move(lines.line(0)), std::move(lines.line(1)),
                                         std::move(lines.line(2))};
}

std::optional<IndicatorError> percentage_price_oscillator_into(
    SeriesView prices, const std::optional<PercentagePriceOscillatorConfig>& config, Lines<InPlaceFinite, 3>& lines) {
  return write_price_oscillator(prices, config, lines);
}

PercentageVolumeOscillatorResult percentage_volume_oscillator(
    SeriesView volumes, const std::optional<PercentageVolumeOscillatorConfig>& config) {
  Lines<Grown, 3> lines(volumes.size());
  write_volume_oscillator(volumes, config, lines);
  return PercentageVolumeOscillatorResult{std::move(lines.line(0)), std::move(lines.line(1)),
                                          std::move(lines.line(2))};
}

void percentage_volume_oscillator_into(SeriesView volumes,
                                       const std::optional<PercentageVolumeOscillatorConfig>& config,
                                       Lines<InPlaceFinite, 3>& lines) {
  write_volume_oscillator(volumes, config, lines);
}

}  // namespace indicators_core::momentum
