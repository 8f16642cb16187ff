// Helpers shared by the volume indicators.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"

namespace indicators_core::volume::detail {

// True when every series is as long as the first. The volume indicators
// answer unequal inputs with an empty series rather than an error value.
inline bool same_lengths(std::initializer_list<SeriesView> series) {
  const std::size_t n = series.begin()->size();
  for (SeriesView s : series) {
    if (s.size() != n) return false;
  }
  return true;
}

// The length of series of one length, or 0 where they are unequal.
inline std::size_t common_length(std::initializer_list<SeriesView> series) {
  return same_lengths(series) ? series.begin()->size() : 0;
}

// The running sum from +0 of one step per bar of two series of one length
// (closes c and volumes v, n bars), written once through `out` (Lines): bar
// 0's step is 0, so its value is +0 (0 + 0), and the sum never becomes -0.
// Step::pair(c, v, i) gives the steps of bars i and i + 1 in the lanes of a
// vector (their operations side by side, no branch), Step::one(c, v, i) the
// step of bar i by the same operations; each joins the sum in bar order.
template <class Step, class Writer>
void write_running_steps(const double* c, const double* v, std::size_t n, Writer& out) {
  if (n == 0) return;
  out.push(0.0);
  double running = 0.0;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    double sum = running;
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      const kernels::v2d step = Step::pair(c, v, i);
      sum += step[0];
      dst[k] = sum;
      sum += step[1];
      dst[k + 1] = sum;
    }
    for (; k < count; ++k) {
      sum += Step::one(c, v, first + k);
      dst[k] = sum;
    }
    running = sum;
  });
}

// Bars per block of window_means: the values of a block are formed while
// the sums of the block before are added (the work of each is small enough
// for the processor to run both at once).
inline constexpr std::size_t kWindowBlock = 8;

// One chunk of sma_internal's window loop, for an average whose values are
// formed as they are needed rather than read from a series of their own:
// the means of the `count` bars that follow the first full window (or an
// earlier chunk) into dst, from the value entering the window at each bar
// (entering[k]) and the one leaving it (leaving[k], the value `period` bars
// before), with `running` holding the window before the chunk (the first
// `period` values added). form(k, m) makes entering[k .. k + m) and
// leaving[k .. k + m) ready, block after block, front to back (once each).
// The same adds, subtractions and quotients in the same order as
// sma_internal, so the same bits: while no NaN is in the window or enters it
// in this chunk (a value that leaves was in the window or entered in this
// chunk), the running mean is a plain sum; a chunk where a NaN entered is
// computed again, from the same state, through the NaN count of
// RunningMean.
template <class Form>
void window_means(kernels::RunningMean& running, const double* entering, const double* leaving, std::size_t count,
                  double* dst, Form&& form) {
  if (running.clean() && running.divisor() > 1.0) {
    // The sums first, then their quotients two at a time, off the chain of
    // the sums (the same quotient of the same stored sum). A value equal to
    // the one before it may complete a window of one number, whose mean
    // RunningMean gives: such a chunk is computed again too.
    double sum = running.sum();
    double before = running.newest();
    bool nan_seen = false;
    bool repeat_seen = false;
    for (std::size_t b = 0; b < count; b += kWindowBlock) {
      const std::size_t end = std::min(count, b + kWindowBlock);
      form(b, end - b);
      for (std::size_t k = b; k < end; ++k) {
        const double x = entering[k];
        nan_seen |= std::isnan(x);
        repeat_seen |= x == before;
        before = x;
        sum += x;
        sum -= leaving[k];
        dst[k] = sum;
      }
    }
    if (!nan_seen && !repeat_seen) {
      running.resume(sum, before);
      const kernels::v2d pf = kernels::splat(running.divisor());
      std::size_t k = 0;
      for (; k + 2 <= count; k += 2) kernels::store2(dst + k, kernels::load2(dst + k) / pf);
      if (k < count) dst[k] /= running.divisor();
      return;
    }
  } else {
    form(0, count);
  }
  // A local copy: the running state stays in registers, clear of the stores
  // to dst.
  kernels::RunningMean mean = running;
  for (std::size_t k = 0; k < count; ++k) {
    mean.add(entering[k]);
    mean.remove(leaving[k]);
    dst[k] = mean.mean();
  }
  running = mean;
}

// window_means of values that are ready (read from their series).
inline void window_means(kernels::RunningMean& running, const double* entering, const double* leaving,
                         std::size_t count, double* dst) {
  window_means(running, entering, leaving, count, dst, [](std::size_t, std::size_t) {});
}

}  // namespace indicators_core::volume::detail
