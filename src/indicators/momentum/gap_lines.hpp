// The one pass shared by the oscillators of two exponential averages of one
// series and their signal: MACD and the percentage price and volume
// oscillators.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum::detail {

// The three lines (line, signal, histogram) of an oscillator on the gap of
// two averages, a chunk at a time into `lines`: the gap of the fast and the
// slow ema_internal of v, Gap::one(a, b); its signal, ema_internal restarted
// at the first defined gap (signal_from_first_defined); the histogram,
// gap - signal where neither is NaN. With Gap::kUndefinedUntilBoth
// the gap is NaN while either average is, so the bars before both averages
// can have their seeds only feed the averages. Once all three averages have
// their seeds, each is the recursion EmaStep, run on plain doubles so
// that the three chains stay in registers, two bars a step (each bar's gap
// fed to the signal at once, so that the signal's chain starts early).
// With CheckFinite each chunk of v is checked before it is read: false, the
// writing stopped, when a value is not finite (the check rides on the pass
// instead of a pass of its own); true otherwise.
template <class Gap, bool CheckFinite = false, class Out>
bool write_gap_lines(const double* v, std::size_t fast_period, std::size_t slow_period, std::size_t signal_period,
                     Out& lines) {
  using velmora_core::kNaN;
  kernels::EmaStream fast_state(fast_period);
  kernels::EmaStream slow_state(slow_period);
  kernels::ChainedEma signal_state(signal_period);
  bool seeded = false;
  double fast_value = 0.0;
  double slow_value = 0.0;
  double signal_value = 0.0;
  const kernels::EmaStep fast_step(fast_period);
  const kernels::EmaStep slow_step(slow_period);
  const kernels::EmaStep signal_step(signal_period);
  kernels::UnchangedStepMemo still_fast;
  kernels::UnchangedStepMemo still_slow;
  kernels::UnchangedStepMemo still_signal;
  kernels::SameOperandsMemo<2> still_gap;
  // The first bar at which both averages may be defined.
  const std::size_t both_from =
      Gap::kUndefinedUntilBoth ? (fast_period > slow_period ? fast_period : slow_period) - 1 : 0;
  return lines.compute_finished([&](std::size_t first, std::size_t count, double* line, double* sig, double* hist) {
    if constexpr (CheckFinite) {
      if (!chunk_finite(v + first, count)) return false;
    }
    std::size_t k = 0;
    if (!seeded) {
      // Local copies: the states stay in registers, clear of the stores.
      kernels::EmaStream fast = fast_state;
      kernels::EmaStream slow = slow_state;
      kernels::ChainedEma signal = signal_state;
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
        const double m = Gap::one(a, b);
        const double sg = signal.next(m);
        line[k] = Out::finish(m);
        sig[k] = Out::finish(sg);
        hist[k] = Out::finish(!std::isnan(m) && !std::isnan(sg) ? m - sg : kNaN);
        // Averages NaN once seeded stay NaN, and so does every later value
        // of the three lines: the signal never starts (a NaN in every seed
        // window, missing leading bars say), and the recursions take the
        // rest.
        if (fast.seeded() && slow.seeded() && (signal.seeded() || (std::isnan(a) && std::isnan(b)))) {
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
    if (kernels::below_normal(a) || kernels::below_normal(b) || kernels::below_normal(sg)) [[unlikely]] {
      // Averages decayed below the normal numbers (a run of zeros): bar by
      // bar, each average through its UnchangedStepMemo, the gap of unchanged
      // averages kept.
      for (; k < count; ++k) {
        const double x = v[first + k];
        a = kernels::step_through_memo(fast_step, still_fast, a, x);
        b = kernels::step_through_memo(slow_step, still_slow, b, x);
        const double m = still_gap.of(&Gap::one, a, b);
        sg = kernels::step_through_memo(signal_step, still_signal, sg, m);
        line[k] = Out::finish(m);
        sig[k] = Out::finish(sg);
        hist[k] = Out::finish(m - sg);
      }
    }
    // A NaN gap or signal makes the histogram NaN by itself.
    for (; k + 2 <= count; k += 2) {
      const double x0 = v[first + k];
      const double x1 = v[first + k + 1];
      a = fast_step(a, x0);
      b = slow_step(b, x0);
      const double m0 = Gap::one(a, b);
      sg = signal_step(sg, m0);
      const double sg0 = sg;
      a = fast_step(a, x1);
      b = slow_step(b, x1);
      const double m1 = Gap::one(a, b);
      sg = signal_step(sg, m1);
      const LinePair m = {m0, m1};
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
      const double m = Gap::one(a, b);
      sg = signal_step(sg, m);
      line[k] = Out::finish(m);
      sig[k] = Out::finish(sg);
      hist[k] = Out::finish(m - sg);
    }
    fast_value = a;
    slow_value = b;
    signal_value = sg;
    return true;
  });
}

}  // namespace indicators_core::momentum::detail
