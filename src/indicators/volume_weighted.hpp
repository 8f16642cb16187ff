// The volume-weighted moving average of a price, shared by the VWMA of the
// closes and the rolling VWAP.
#pragma once

#include <algorithm>
#include <cstddef>

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core {

// moving_sum_internal(price · volume, p) over moving_sum_internal(volume, p)
// for bars 0 .. n - 1, written chunk by chunk to `out`: 0 where the volume
// sum is 0, or where the window holds no nonzero volume and that sum is not
// NaN (what volume that has left the window leaves of the sum is settled to
// 0). price(i) is bar i's price, read again, to the same bits, when it leaves
// the window.
//
// One pass: the two moving sums side by side in the lanes of a vector, the
// same operations in each lane (the newest value added, then the one leaving
// subtracted; a leaving product formed again), and whether the window holds
// a nonzero volume (kernels::NonzeroWindow). With Checked, the
// loop notes NaN and infinite prices and volumes and answers false at the
// first chunk holding one (the writing stopped there); true otherwise.
template <bool Checked, class Writer, class Price>
bool write_volume_weighted(std::size_t n, std::size_t p, Price price, const double* volumes, Writer& out) {
  using kernels::v2d;
  const double* v = volumes;
  v2d sums = kernels::splat(0.0);  // {price·volume, volume}
  kernels::NonzeroWindow volume_seen(p);
  kernels::EqualRun price_run;  // over the bars before the chunk
  return out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    // Local copies: the state stays in registers, clear of the stores.
    v2d s = sums;
    kernels::NonzeroWindow seen = volume_seen;
    kernels::MaskOf<v2d> bad = {};
    // Whether a price equals the one before it (a window of one price may
    // then end here).
    double before = price_run.newest();
    bool repeat_seen = false;
    // Bar i entering the sums, then (reading) its value.
    const auto enter = [&](std::size_t i) {
      const double x = price(i);
      repeat_seen |= x == before;
      before = x;
      if constexpr (Checked) kernels::note_non_finite(v2d{x, v[i]}, bad);
      s += v2d{x * v[i], v[i]};
      seen.see(i, v[i]);
    };
    const auto reading = [&](std::size_t i) {
      const double den = seen.settled(i, s[1]);
      const double q = s[0] / den;
      return den == 0.0 ? 0.0 : q;
    };
    std::size_t k = 0;
    for (; k < count && first + k < p; ++k) {
      enter(first + k);
      dst[k] = reading(first + k);
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      const std::size_t j = i - p;
      enter(i);
      s -= v2d{price(j) * v[j], v[j]};
      dst[k] = reading(i);
    }
    sums = s;
    volume_seen = seen;
    // A window of one price weighs to that price, whatever the volumes, where
    // the quotient of the sums may miss it by ulps (the zero and NaN readings
    // of the volumes kept).
    if (p > 1 && count > 0 && !repeat_seen) {
      // Every run 1: only bar 0's window, of that bar alone, reads one price.
      price_run.restart(before);
      if (first == 0 && dst[0] - dst[0] == 0.0 && dst[0] != 0.0) dst[0] = price(0) + 0.0;
      return !kernels::any_lane(bad);
    }
    for (k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      price_run.see(price(i));
      if (p > 0 && price_run.covers(std::min(i + 1, p)) && dst[k] - dst[k] == 0.0 && dst[k] != 0.0) {
        dst[k] = price_run.value();
      }
    }
    return !kernels::any_lane(bad);
  });
}

}  // namespace indicators_core
