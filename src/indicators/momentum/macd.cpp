#include "indicators/momentum/macd.hpp"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"

namespace indicators_core::momentum {

namespace {

template <class Lines>
std::optional<IndicatorError> write_macd(SeriesView values, const std::optional<MACDConfig>& config, Lines& lines) {
  const std::size_t f = velmora_core::setting<&MACDConfig::fast_period>(config);
  const std::size_t s = velmora_core::setting<&MACDConfig::slow_period>(config);
  const std::size_t g = velmora_core::setting<&MACDConfig::signal_period>(config);
  if (f == 0 || s == 0 || g == 0) return IndicatorError{InvalidPeriod{0}};
  if (!all_finite_values(values)) return non_finite_error().error();

  // One pass: both averages, their difference, the signal average restarted
  // at the first defined difference, and the histogram. Once all three
  // averages have their seeds, each is the bare recursion EmaStep of
  // EmaStream, run here on plain doubles so that the three chains stay in
  // registers.
  using velmora_core::kNaN;
  kernels::EmaStream fast_state(f);
  kernels::EmaStream slow_state(s);
  kernels::ChainedEma signal_state(g);
  // Values the signal average has taken since its first defined difference.
  std::size_t signal_fed = 0;
  bool seeded = false;
  double fast_value = 0.0;
  double slow_value = 0.0;
  double signal_value = 0.0;
  const kernels::EmaStep fast_step(f);
  const kernels::EmaStep slow_step(s);
  const kernels::EmaStep signal_step(g);
  const double* v = values.data();
  lines.compute_finished(
      [&](std::size_t first, std::size_t count, double* line, double* sig, double* hist) {
        std::size_t k = 0;
        if (!seeded) {
          // Local copies: the states stay in registers, clear of the stores.
          kernels::EmaStream fast = fast_state;
          kernels::EmaStream slow = slow_state;
          kernels::ChainedEma signal = signal_state;
          // Until the longer average has its seed the difference is NaN, the
          // signal average takes nothing and every line reads NaN: the two
          // averages take the values, and nothing else runs.
          const std::size_t both_from = (f > s ? f : s) - 1;
          for (; k < count && first + k < both_from; ++k) {
            const double x = v[first + k];
            fast.next(x);
            slow.next(x);
            line[k] = kNaN;
            sig[k] = kNaN;
            hist[k] = kNaN;
          }
          for (; k < count && !seeded; ++k) {
            const double x = v[first + k];
            const double a = fast.next(x);
            const double b = slow.next(x);
            const double m = !std::isnan(a) && !std::isnan(b) ? a - b : kNaN;
            if (signal_fed > 0 || !std::isnan(m)) ++signal_fed;
            const double sg = signal.next(m);
            line[k] = Lines::finish(m);
            sig[k] = Lines::finish(sg);
            hist[k] = Lines::finish(!std::isnan(m) && !std::isnan(sg) ? m - sg : kNaN);
            if (fast.seeded() && slow.seeded() && signal_fed >= g) {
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
        // Two bars a step, their values stored (and made plain numbers) side
        // by side.
        for (; k + 2 <= count; k += 2) {
          const double x0 = v[first + k];
          const double x1 = v[first + k + 1];
          a = fast_step(a, x0);
          b = slow_step(b, x0);
          const double m0 = a - b;
          sg = signal_step(sg, m0);
          const double sg0 = sg;
          a = fast_step(a, x1);
          b = slow_step(b, x1);
          const double m1 = a - b;
          sg = signal_step(sg, m1);
          const LinePair m = {m0, m1};
          const LinePair s2 = {sg0, sg};
          const LinePair lines_m = Lines::finish2(m);
          const LinePair lines_s = Lines::finish2(s2);
          const LinePair lines_h = Lines::finish2(m - s2);
          std::memcpy(line + k, &lines_m, sizeof lines_m);
          std::memcpy(sig + k, &lines_s, sizeof lines_s);
          std::memcpy(hist + k, &lines_h, sizeof lines_h);
        }
        for (; k < count; ++k) {
          const double x = v[first + k];
          a = fast_step(a, x);
          b = slow_step(b, x);
          // Seeded on finite values, neither average is ever NaN (at worst
          // infinite), so the difference needs no test; and a NaN difference
          // or signal makes the histogram NaN by itself.
          const double m = a - b;
          sg = signal_step(sg, m);
          line[k] = Lines::finish(m);
          sig[k] = Lines::finish(sg);
          hist[k] = Lines::finish(m - sg);
        }
        fast_value = a;
        slow_value = b;
        signal_value = sg;
      });
  return std::nullopt;
}

}  // namespace

Result<MACDResult> macd(SeriesView values, const std::optional<MACDConfig>& config) {
  Lines<Grown, 3> lines(values.size());
  if (auto e = write_macd(values, config, lines)) return std::unexpected(std::move(*e));
  return MACDResult{std::move(lines.line(0)), std::move(lines.line(1)), std::move(lines.line(2))};
}

std::optional<IndicatorError> macd_into(SeriesView values, const std::optional<MACDConfig>& config,
                                        Lines<InPlaceFinite, 3>& lines) {
  return write_macd(values, config, lines);
}

}  // namespace indicators_core::momentum
