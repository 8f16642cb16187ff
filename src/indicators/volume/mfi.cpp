#include "indicators/volume/mfi.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::mfi {

namespace {

// The readings of bars of equal length (at least one), written to `out`.
template <class Out>
void write_mfi(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
               const std::optional<MFIConfig>& config, Out& out) {
  const std::size_t n = highs.size();
  const std::uint32_t period = velmora_core::setting<&MFIConfig::period>(config);

  // Each chunk over small buffers in the first-level cache, so that only the
  // moving sums run bar after bar and everything else, the divisions above
  // all, runs two bars to a vector:
  //   1. typical price, raw flow and the flows of rising and falling bars
  //      (chosen by masks rather than branches since the price goes up or
  //      down at random);
  //   2. bar after bar, the moving sums of the two flows
  //      (moving_sum_internal: add the newest, then subtract the one `period`
  //      bars back, if any; the flows of the last `period` bars wait in rings
  //      for the bar at which they leave the window);
  //   3. beside each sum the first bar after its last nonzero flow (a NaN
  //      counts as nonzero); the sums of the windows that start at or after
  //      it, which hold no nonzero flow, taken as exactly 0 (whatever
  //      rounding remainder the running sum kept of the flows that left it;
  //      a NaN sum stays NaN); the ratio of the sums and the reading.
  // Once every window is full, 3 reads each pair of bars right after 2 has
  // summed it; before, 2 runs over the chunk and 3 follows.
  using kernels::v2d;
  using kernels::v2m;
  const std::size_t window = std::min<std::size_t>(period, n);
  // Rings of the rising and falling flows, one after the other.
  const auto ring = std::make_unique_for_overwrite<double[]>(2 * std::max<std::size_t>(window, 1));
  std::size_t slot = 0;

  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const double* v = volumes.data();
  double prev_tp_state = 0.0;
  double sums_state[2] = {0.0, 0.0};
  double quiet_state[2] = {0.0, 0.0};
  const double pf = period;
  out.compute([&](std::size_t first, std::size_t count, double* dst) {
    // Per bar, the flows and the window sums; [0] rising, [1] falling.
    alignas(16) double flow[2][kChunkValues];
    alignas(16) double sum[2][kChunkValues];
    const v2d zero = kernels::splat(0.0);
    const v2d two = kernels::splat(2.0);

    // i + 1 of the vector's bars, as doubles (exact for any length).
    const v2d first_ends = {static_cast<double>(first) + 1.0, static_cast<double>(first) + 2.0};
    // Typical price, raw flow and the two flows of bars k and k + 1 (to the
    // flow buffers), two bars to a vector; `prev` holds the previous typical
    // price in its second lane.
    v2d prev = kernels::splat(prev_tp_state);
    const auto flows_of_pair = [&](std::size_t at_k) {
      const std::size_t i = first + at_k;
      kernels::fetch_ahead<2>(at_k, h + i, l + i, c + i, v + i);
      const v2d tp = ((kernels::load2(h + i) + kernels::load2(l + i)) + kernels::load2(c + i)) / kernels::splat(3.0);
      const v2d raw = tp * kernels::load2(v + i);
      const v2m rising = tp >= __builtin_shufflevector(prev, tp, 1, 2);
      prev = tp;
      kernels::store2(flow[0] + at_k, rising ? raw : zero);
      kernels::store2(flow[1] + at_k, rising ? zero : raw);
    };
    // The same for one bar.
    const auto flows_of_bar = [&](std::size_t at_k) {
      const std::size_t i = first + at_k;
      const double tp = (h[i] + l[i] + c[i]) / 3.0;
      const double raw = tp * v[i];
      const bool rising = tp >= prev[1];
      prev = kernels::splat(tp);
      flow[0][at_k] = rising ? raw : 0.0;
      flow[1][at_k] = rising ? 0.0 : raw;
    };

    // The reading of two bars from their sums. Beside each sum, the first
    // bar after its last nonzero flow (a NaN counts as nonzero): the
    // running maximum of i + 1 over the bars whose flow is nonzero. Then
    // r = P / N, or 0 / +inf when N is 0 (P 0 / otherwise).
    const v2d inf = kernels::splat(std::numeric_limits<double>::infinity());
    const v2d one = kernels::splat(1.0);
    const v2d hundred = kernels::splat(100.0);
    const v2d period_v = kernels::splat(pf);
    v2d up_quiet = kernels::splat(quiet_state[0]);
    v2d down_quiet = kernels::splat(quiet_state[1]);
    // Bar k + 1 is quiet from {.., ..}[1] of the running maximum so far.
    const auto running_max = [](v2d nonzero, v2d before) {
      const v2d a = __builtin_shufflevector(before, nonzero, 1, 2);
      const v2d b = nonzero > a ? nonzero : a;
      const v2d c = kernels::splat(before[1]);
      return b > c ? b : c;
    };
    v2d ends = first_ends;
    const auto read_pair = [&](std::size_t at_k, v2d p_sum, v2d n_sum) {
      // Each window's first bar (i + 1 for an empty window).
      const v2d start = ends > period_v ? ends - period_v : zero;
      up_quiet = running_max(kernels::load2(flow[0] + at_k) != zero ? ends : zero, up_quiet);
      down_quiet = running_max(kernels::load2(flow[1] + at_k) != zero ? ends : zero, down_quiet);
      ends += two;
      p_sum = (up_quiet <= start) & (p_sum == p_sum) ? zero : p_sum;
      n_sum = (down_quiet <= start) & (n_sum == n_sum) ? zero : n_sum;
      const v2d q = p_sum / n_sum;
      const v2d ratio = n_sum != zero ? q : (p_sum == zero ? zero : inf);
      kernels::store2(dst + at_k, hundred - hundred / (one + ratio));
    };

    // Local copies: the state stays in registers, clear of the stores.
    // The two sides run in one loop, so that their chains overlap.
    const std::size_t p = period;
    const std::size_t wrap = window;
    double* const up_slots = ring.get();
    double* const down_slots = ring.get() + std::max<std::size_t>(window, 1);
    double up_sum = sums_state[0];
    double down_sum = sums_state[1];
    std::size_t at = slot;
    // A bar of full windows: add the newest flows, drop the leaving ones.
    const auto full_bar = [&](std::size_t at_k) {
      up_sum += flow[0][at_k];
      up_sum -= up_slots[at];
      down_sum += flow[1][at_k];
      down_sum -= down_slots[at];
      up_slots[at] = flow[0][at_k];
      down_slots[at] = flow[1][at_k];
      if (++at == wrap) at = 0;
    };
    std::size_t k = 0;
    if (p != 0 && p < n && first >= p) {
      // Every window full: the flows, sums and readings of each pair of
      // bars in one loop, so that the divisions and loads of a pair overlap
      // the chain of adds of the next.
      for (; k + 2 <= count; k += 2) {
        flows_of_pair(k);
        full_bar(k);
        const double p0 = up_sum;
        const double n0 = down_sum;
        full_bar(k + 1);
        read_pair(k, v2d{p0, up_sum}, v2d{n0, down_sum});
      }
      if (k < count) {
        // The odd bar left: read below.
        flows_of_bar(k);
        full_bar(k);
        sum[0][k] = up_sum;
        sum[1][k] = down_sum;
      }
    } else {
      for (; k + 2 <= count; k += 2) flows_of_pair(k);
      for (; k < count; ++k) flows_of_bar(k);
      if (first == 0) {
        // Bar 0 counts as rising.
        flow[0][0] = (h[0] + l[0] + c[0]) / 3.0 * v[0];
        flow[1][0] = 0.0;
      }
      k = 0;
      const auto record = [&](std::size_t at_k) {
        sum[0][at_k] = up_sum;
        sum[1][at_k] = down_sum;
      };
      if (p == 0) {
        // The value leaving the window is the newest one.
        for (; k < count; ++k) {
          up_sum += flow[0][k];
          up_sum -= flow[0][k];
          down_sum += flow[1][k];
          down_sum -= flow[1][k];
          record(k);
        }
      } else if (p >= n) {
        // No value ever leaves the window.
        for (; k < count; ++k) {
          up_sum += flow[0][k];
          down_sum += flow[1][k];
          record(k);
        }
      } else {
        // Bars before the first full window: nothing leaves yet.
        for (; k < count && first + k < p; ++k) {
          up_sum += flow[0][k];
          down_sum += flow[1][k];
          up_slots[at] = flow[0][k];
          down_slots[at] = flow[1][k];
          if (++at == wrap) at = 0;
          record(k);
        }
        for (; k < count; ++k) {
          full_bar(k);
          record(k);
        }
      }
      for (k = 0; k + 2 <= count; k += 2) read_pair(k, kernels::load2(sum[0] + k), kernels::load2(sum[1] + k));
    }
    prev_tp_state = prev[1];
    slot = at;
    sums_state[0] = up_sum;
    sums_state[1] = down_sum;

    double up_from = up_quiet[1];
    double down_from = down_quiet[1];
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      const double end = static_cast<double>(i + 1);
      const double start = i + 1 > period ? end - pf : 0.0;
      if (flow[0][k] != 0.0) up_from = end;
      if (flow[1][k] != 0.0) down_from = end;
      double p_sum = sum[0][k];
      double n_sum = sum[1][k];
      if (up_from <= start && p_sum == p_sum) p_sum = 0.0;
      if (down_from <= start && n_sum == n_sum) n_sum = 0.0;
      double ratio;
      if (n_sum != 0.0) {
        ratio = p_sum / n_sum;
      } else {
        ratio = p_sum == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
      }
      dst[k] = 100.0 - 100.0 / (1.0 + ratio);
    }
    quiet_state[0] = up_from;
    quiet_state[1] = down_from;
  });
}

}  // namespace

Series mfi(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
           const std::optional<MFIConfig>& config) {
  if (!detail::same_lengths({highs, lows, closes, volumes}) || highs.empty()) return {};
  return series_result(highs.size(), [&](Lines<IntoVectors>& out) { write_mfi(highs, lows, closes, volumes, config, out); });
}

void mfi_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
              const std::optional<MFIConfig>& config, std::span<double> out) {
  if (out.empty()) return;
  Lines<InPlace> writer(out);
  write_mfi(highs, lows, closes, volumes, config, writer);
}

}  // namespace indicators_core::volume::mfi
