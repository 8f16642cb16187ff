#include "indicators/momentum/ultimate_oscillator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

namespace {

// The simple averages of buying pressure and true range over one window,
// as sma_internal computes them, fed one bar at a time.
struct PressureWindow {
  explicit PressureWindow(std::size_t p, std::size_t n) : period(p), active(p != 0 && p <= n), bp(p), tr(p) {}

  // Buying pressure over true range at bar i: 0 where the TR average is
  // exactly 0, NaN where either average is undefined.
  // `quiet_from` is the first bar after the last nonzero true range (0 if
  // none so far).
  double ratio(std::size_t i, double bp_i, double tr_i, const kernels::v2d* ring, std::size_t mask,
               std::size_t quiet_from) {
    // Both averages NaN: NaN / NaN, which is the first NaN.
    if (!active) return velmora_core::kNaN;
    bp.add(bp_i);
    tr.add(tr_i);
    if (i >= period) {
      const kernels::v2d leaving = ring[(i - period) & mask];
      bp.remove(leaving[0]);
      tr.remove(leaving[1]);
    }
    const double bp_avg = i + 1 >= period ? bp.mean() : velmora_core::kNaN;
    const double tr_avg = i + 1 >= period ? tr.mean() : velmora_core::kNaN;
    // A window of true ranges that are all 0 (it starts at or after
    // quiet_from) averages exactly 0, whatever rounding remainder the running
    // sum kept of the ranges that left it (a NaN range counts as nonzero; a
    // NaN average stays NaN). The tests are evaluated in full so that the
    // choice compiles to a select.
    const bool flat = (tr_avg == 0.0) | ((quiet_from + period <= i + 1) & (tr_avg == tr_avg));
    const double r = bp_avg / tr_avg;
    return flat ? 0.0 : r;
  }

  std::size_t period;
  bool active;
  kernels::RunningMean bp;
  kernels::RunningMean tr;
};

// The vectors below pass between functions that are always inlined into the
// loop of one width's target; none crosses a real call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The readings of a chunk of bars whose window sums are known: per window
// the averages sum / period (NaN before the window is full), their ratio (0
// where the range average is exactly 0 or the window holds no nonzero range)
// and (4 A1 + 2 A2 + A3) * 100 / 7, in vectors of bars side by side.
// Where the width has FMA, the divisions by a period and by 7 are exact
// quotients (kernels::exact_quotient, the very bits of the division): the
// chunk's vectors are computed so, every dividend's range watched, and in the
// rare chunk with a dividend outside it (an infinity, a tiny or huge
// magnitude) computed again with the divisions. Only the ratios divide.
struct ChunkReadings {
  // Per window: the sums of buying pressure and true range of each bar.
  const double* bp_sum[3];
  const double* tr_sum[3];
  double period[3];
  bool active[3];
  // Per bar: the first bar after the last nonzero true range.
  const double* quiet_from;
  // i + 1 of the first bar whose windows are all full (never, when one is
  // not active).
  std::size_t full_from;
  // Bar first + k is the k-th of the chunk; count bars.
  std::size_t first;
  std::size_t count;
  double* dst;
};

struct ReadingsLoop {
  // The chunk's constants as vectors of one width, made once per chunk.
  template <class V>
  struct Consts {
    explicit Consts(const ChunkReadings& r) {
      using kernels::broadcast;
      for (std::size_t l = 0; l < kernels::kLanes<V>; ++l) lane[l] = static_cast<double>(l);
      for (int w = 0; w < 3; ++w) {
        period[w] = broadcast<V>(r.period[w]);
        inverse[w] = broadcast<V>(1.0 / r.period[w]);
      }
      zero = broadcast<V>(0.0);
      nan = broadcast<V>(velmora_core::kNaN);
      four = broadcast<V>(4.0);
      two = broadcast<V>(2.0);
      hundred = broadcast<V>(100.0);
      seven = broadcast<V>(7.0);
      seventh = broadcast<V>(1.0 / 7.0);
    }
    // inverse and seventh: the rounded reciprocals of the exact quotients.
    V lane, period[3], inverse[3], zero, nan, four, two, hundred, seven, seventh;
  };

  // a / k, lane by lane: the division, or (Exact) its exact quotient with
  // y = RN(1 / k), the dividend seen by `range` (given only then).
  template <class V, bool Exact>
  [[gnu::always_inline]] static void divide(const V& a, const V& k, const V& y, kernels::DividendRange<V>* range,
                                            V& q) {
    if constexpr (Exact) {
      range->see(a);
      kernels::exact_quotient(a, k, y, q);
    } else {
      q = a / k;
    }
  }

  // A_w of the bars of one vector: the averages (NaN before the window is
  // full) and their ratio, 0 where the range average is exactly 0 or (when
  // not NaN) the window starts at or after the quiet bar. Each choice is a
  // select of its own comparison.
  template <class V, bool Exact>
  [[gnu::always_inline]] static void ratio(const ChunkReadings& r, const Consts<V>& c, int w, std::size_t k,
                                           const V& end, const V& quiet, kernels::DividendRange<V>* range, V& out) {
    if (!r.active[w]) {
      out = c.nan;
      return;
    }
    const V pf = c.period[w];
    V bp_quotient, tr_quotient;
    divide<V, Exact>(kernels::load<V>(r.bp_sum[w] + k), pf, c.inverse[w], range, bp_quotient);
    divide<V, Exact>(kernels::load<V>(r.tr_sum[w] + k), pf, c.inverse[w], range, tr_quotient);
    const V bp_avg = end >= pf ? bp_quotient : c.nan;
    const V tr_avg = end >= pf ? tr_quotient : c.nan;
    const V a = bp_avg / tr_avg;
    const V moving = tr_avg == c.zero ? c.zero : a;
    const V settled = tr_avg == tr_avg ? c.zero : a;
    out = quiet + pf <= end ? settled : moving;
  }

  template <class V, bool Exact = false>
  [[gnu::always_inline]] static void block(const ChunkReadings& r, const Consts<V>& c, std::size_t k,
                                           kernels::DividendRange<V>* range = nullptr) {
    // i + 1 of each lane's bar (exact as a double for any series length).
    const V end = kernels::broadcast<V>(static_cast<double>(r.first + k + 1)) + c.lane;
    const V quiet = kernels::load<V>(r.quiet_from + k);
    V a1, a2, a3;
    ratio<V, Exact>(r, c, 0, k, end, quiet, range, a1);
    ratio<V, Exact>(r, c, 1, k, end, quiet, range, a2);
    ratio<V, Exact>(r, c, 2, k, end, quiet, range, a3);
    V reading;
    divide<V, Exact>((c.four * a1 + c.two * a2 + a3) * c.hundred, c.seven, c.seventh, range, reading);
    kernels::store<V>(r.dst + k, reading);
  }

  template <class V>
  [[gnu::always_inline]] static void run(const ChunkReadings* readings) {
    constexpr std::size_t W = kernels::kLanes<V>;
    const ChunkReadings r = *readings;
    std::size_t k = 0;
    if (r.count >= W) {
      const Consts<V> c(r);
      // Vectors of bars none of which has a full (active) window of every
      // length read NaN: no division needed.
      for (; r.count - k >= W && r.first + k + W < r.full_from; k += W) kernels::store<V>(r.dst + k, c.nan);
      const std::size_t from = k;
      const std::size_t to = from + (r.count - from) / W * W;
      bool done = false;
      if constexpr (kernels::kHasExactQuotient<V>) {
        kernels::DividendRange<V> range;
        for (k = from; k < to; k += W) block<V, true>(r, c, k, &range);
        done = range.inside();
      }
      if (!done) {
        for (k = from; k < to; k += W) block<V>(r, c, k);
      }
      k = to;
    }
    if constexpr (W > 2) {
      const Consts<kernels::v2d> c(r);
      for (; r.count - k >= 2; k += 2) block<kernels::v2d>(r, c, k);
    }
    const Consts<kernels::v1d> c(r);
    for (; k < r.count; ++k) block<kernels::v1d>(r, c, k);
  }
};

#pragma GCC diagnostic pop

// The readings of bars of equal length (at least one), written to `out`.
template <class Out>
void write_ultimate(SeriesView highs, SeriesView lows, SeriesView closes,
                    const std::optional<UltimateOscillatorConfig>& config, Out& out) {
  const std::size_t n = highs.size();
  const std::size_t p1 = velmora_core::setting<&UltimateOscillatorConfig::period1>(config);
  const std::size_t p2 = velmora_core::setting<&UltimateOscillatorConfig::period2>(config);
  const std::size_t p3 = velmora_core::setting<&UltimateOscillatorConfig::period3>(config);

  // Buying pressure and true range of the last bars, in rings long enough
  // for the longest window that fits in the series.
  std::size_t longest = 0;
  for (std::size_t p : {p1, p2, p3}) {
    if (p <= n) longest = std::max(longest, p);
  }
  const std::size_t slots = std::bit_ceil(longest + 1);
  const std::size_t mask = slots - 1;
  // {buying pressure, true range} of each bar. The ring starts as zeros: a
  // bar whose window is not yet full finds in the slot of the bar "leaving"
  // it a zero no bar has written yet (the slots < slots ahead of the bars
  // written), and subtracting +0 leaves every sum as it is.
  const auto ring = std::make_unique<kernels::v2d[]>(slots);
  PressureWindow w1_state(p1, n);
  PressureWindow w2_state(p2, n);
  PressureWindow w3_state(p3, n);
  std::size_t quiet_from_state = 0;
  // The runs of equal buying pressures and of equal true ranges, which every
  // window reads alike: an average over a window of one number is that
  // number (as RunningMean::mean gives it on the NaN-counting path).
  kernels::EqualRun bp_run;
  kernels::EqualRun tr_run;

  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const std::size_t periods[3] = {p1, p2, p3};
  out.compute([&](std::size_t first, std::size_t count, double* dst) {
    // The buying pressure and true range of the chunk's bars, first, two
    // bars to a vector (the choices are selects: the gaps go either way
    // at random). True low: the smaller of this bar's low and the
    // previous close (the same bar's close on the first bar); a NaN low
    // gives way to the close. True range as tr_internal computes it.
    alignas(64) double bp_at[kChunkValues];
    alignas(64) double tr_at[kChunkValues];
    std::size_t k = 0;
    if (first == 0) {
      const double true_low = std::isnan(l[0]) || c[0] < l[0] ? c[0] : l[0];
      bp_at[0] = c[0] - true_low;
      tr_at[0] = h[0] - l[0];
      k = 1;
    }
    using kernels::v2d;
    // A non-finite value among them, as set bits: x - x is +0 for a finite
    // x and NaN otherwise. (An infinity, which the windows would sum like
    // any number, sends the chunk down the NaN-counting path too: the same
    // results, computed more slowly.)
    kernels::v2m bad = {0, 0};
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      const v2d close = kernels::load2(c + i - 1);
      const v2d low = kernels::load2(l + i);
      const v2d high = kernels::load2(h + i);
      const v2d true_low = (low != low) | (close < low) ? close : low;
      const v2d bp = kernels::load2(c + i) - true_low;
      v2d tr;
      kernels::true_range_of(high, low, close, tr);
      kernels::store2(bp_at + k, bp);
      kernels::store2(tr_at + k, tr);
      bad |= reinterpret_cast<kernels::v2m>(bp - bp) | reinterpret_cast<kernels::v2m>(tr - tr);
    }
    bool non_finite = (bad[0] | bad[1]) != 0;
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      const double close = c[i - 1];
      const double true_low = std::isnan(l[i]) || close < l[i] ? close : l[i];
      bp_at[k] = c[i] - true_low;
      tr_at[k] = kernels::true_range_at(h, l, c, i);
      non_finite = non_finite || !std::isfinite(bp_at[k]) || !std::isfinite(tr_at[k]);
    }

    PressureWindow* const windows[3] = {&w1_state, &w2_state, &w3_state};
    bool clean = !non_finite;
    for (const PressureWindow* w : windows) clean = clean && w->bp.clean() && w->tr.clean();
    if (!clean) [[unlikely]] {
      // A NaN (or infinity) in sight: the windows keep count of the NaNs,
      // one bar at a time.
      PressureWindow w1 = w1_state;
      PressureWindow w2 = w2_state;
      PressureWindow w3 = w3_state;
      std::size_t quiet_from = quiet_from_state;
      for (k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        const double bp = bp_at[k];
        const double tr = tr_at[k];
        bp_run.see(bp);
        tr_run.see(tr);
        ring[i & mask] = kernels::v2d{bp, tr};
        // A NaN range counts as nonzero.
        quiet_from = tr != 0.0 ? i + 1 : quiet_from;
        const double a1 = w1.ratio(i, bp, tr, ring.get(), mask, quiet_from);
        const double a2 = w2.ratio(i, bp, tr, ring.get(), mask, quiet_from);
        const double a3 = w3.ratio(i, bp, tr, ring.get(), mask, quiet_from);
        dst[k] = (4.0 * a1 + 2.0 * a2 + a3) * 100.0 / 7.0;
      }
      w1_state = w1;
      w2_state = w2;
      w3_state = w3;
      quiet_from_state = quiet_from;
      return;
    }

    // No NaN in the windows: the running sums bar after bar (the plain
    // add and subtract of RunningMean), then the divisions, which do not
    // depend on the previous bar, in vectors of bars side by side.
    alignas(64) double sums[3][2][kChunkValues];
    alignas(64) double quiet_at[kChunkValues];
    double bp_s[3];
    double tr_s[3];
    bool active[3];
    std::size_t back[3];
    for (int w = 0; w < 3; ++w) {
      bp_s[w] = windows[w]->bp.sum();
      tr_s[w] = windows[w]->tr.sum();
      active[w] = windows[w]->active;
      back[w] = periods[w];
    }
    kernels::v2d* const pairs = ring.get();
    const std::size_t m = mask;
    std::size_t quiet_from = quiet_from_state;
    // Any bar: each active window adds the bar and, once full, drops the
    // bar leaving it.
    const auto any_bar = [&](std::size_t k) {
      const std::size_t i = first + k;
      const double bp = bp_at[k];
      const double tr = tr_at[k];
      pairs[i & m] = kernels::v2d{bp, tr};
      quiet_from = tr != 0.0 ? i + 1 : quiet_from;
      quiet_at[k] = static_cast<double>(quiet_from);
      for (int w = 0; w < 3; ++w) {
        if (!active[w]) continue;
        bp_s[w] += bp;
        tr_s[w] += tr;
        if (i >= back[w]) {
          const kernels::v2d leaving = pairs[(i - back[w]) & m];
          bp_s[w] -= leaving[0];
          tr_s[w] -= leaving[1];
        }
        sums[w][0][k] = bp_s[w];
        sums[w][1][k] = tr_s[w];
      }
    };
    // With every window active, the same without a test from bar 0 on
    // (until a window is full, the value leaving it is a zero of the ring).
    const bool all_active = active[0] && active[1] && active[2];
    const std::size_t steady_from = all_active ? 0 : static_cast<std::size_t>(-1);
    k = 0;
    for (; k < count && first + k < steady_from; ++k) any_bar(k);
    if (k < count) {
      // The sums of each window side by side, {buying pressure, true range}:
      // each lane the add and subtract of its RunningMean.
      const std::size_t b0 = back[0], b1 = back[1], b2 = back[2];
      kernels::v2d s0 = {bp_s[0], tr_s[0]};
      kernels::v2d s1 = {bp_s[1], tr_s[1]};
      kernels::v2d s2 = {bp_s[2], tr_s[2]};
      for (; k < count; ++k) {
        const std::size_t i = first + k;
        const double tr = tr_at[k];
        const kernels::v2d x = {bp_at[k], tr};
        pairs[i & m] = x;
        quiet_from = tr != 0.0 ? i + 1 : quiet_from;
        quiet_at[k] = static_cast<double>(quiet_from);
        s0 += x;
        s0 -= pairs[(i - b0) & m];
        s1 += x;
        s1 -= pairs[(i - b1) & m];
        s2 += x;
        s2 -= pairs[(i - b2) & m];
        sums[0][0][k] = s0[0];
        sums[0][1][k] = s0[1];
        sums[1][0][k] = s1[0];
        sums[1][1][k] = s1[1];
        sums[2][0][k] = s2[0];
        sums[2][1][k] = s2[1];
      }
      bp_s[0] = s0[0], bp_s[1] = s1[0], bp_s[2] = s2[0];
      tr_s[0] = s0[1], tr_s[1] = s1[1], tr_s[2] = s2[1];
    }
    quiet_from_state = quiet_from;
    // The runs over the chunk: where none covers a window (no value equals
    // the one before it, every period above 1) the readings stand as the
    // sums give them.
    const std::size_t shortest = std::min({periods[0], periods[1], periods[2]});
    const auto bp_of = [&](std::size_t i) { return bp_at[i - first]; };
    const auto tr_of = [&](std::size_t i) { return tr_at[i - first]; };
    const bool bp_plain = shortest > 1 && bp_run.passed_without_repeats(bp_of, first, count);
    const bool tr_plain = shortest > 1 && tr_run.passed_without_repeats(tr_of, first, count);
    ChunkReadings r{};
    for (int w = 0; w < 3; ++w) {
      r.bp_sum[w] = sums[w][0];
      r.tr_sum[w] = sums[w][1];
      r.period[w] = static_cast<double>(periods[w]);
      r.active[w] = active[w];
    }
    r.quiet_from = quiet_at;
    r.full_from = all_active ? std::max({back[0], back[1], back[2]}) : static_cast<std::size_t>(-1);
    r.first = first;
    r.count = count;
    r.dst = dst;
    kernels::run_widest<ReadingsLoop>(static_cast<const ChunkReadings*>(&r));
    if (!bp_plain || !tr_plain) {
      // The bars where a window reads one number, read again with it (the
      // other averages the same quotients, the same rule and sum).
      for (k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        if (!bp_plain) bp_run.see(bp_at[k]);
        if (!tr_plain) tr_run.see(tr_at[k]);
        bool level = false;
        double a[3];
        for (int w = 0; w < 3; ++w) {
          const std::size_t p = periods[w];
          if (!active[w] || i + 1 < p) {
            a[w] = velmora_core::kNaN;
            continue;
          }
          const double pf = static_cast<double>(p);
          const double bp_q = sums[w][0][k] / pf;
          const double tr_q = sums[w][1][k] / pf;
          const bool bp_level = !bp_plain && bp_run.covers(p) && bp_q - bp_q == 0.0;
          const bool tr_level = !tr_plain && tr_run.covers(p) && tr_q - tr_q == 0.0;
          level |= bp_level || tr_level;
          const double bp_avg = bp_level ? bp_run.value() : bp_q;
          const double tr_avg = tr_level ? tr_run.value() : tr_q;
          const bool flat = (tr_avg == 0.0) | ((static_cast<std::size_t>(quiet_at[k]) + p <= i + 1) & (tr_avg == tr_avg));
          a[w] = flat ? 0.0 : bp_avg / tr_avg;
        }
        if (level) dst[k] = (4.0 * a[0] + 2.0 * a[1] + a[2]) * 100.0 / 7.0;
      }
    }
    for (int w = 0; w < 3; ++w) {
      windows[w]->bp.resume(bp_s[w], bp_run.newest(), bp_run.run());
      windows[w]->tr.resume(tr_s[w], tr_run.newest(), tr_run.run());
    }
  });
}

}  // namespace

Series ultimate_oscillator(SeriesView highs, SeriesView lows, SeriesView closes,
                           const std::optional<UltimateOscillatorConfig>& config) {
  const std::size_t n = highs.size();
  if (lows.size() != n || closes.size() != n || n == 0) return {};
  return series_result(n, [&](Lines<IntoVectors>& out) { write_ultimate(highs, lows, closes, config, out); });
}

void ultimate_oscillator_into(SeriesView highs, SeriesView lows, SeriesView closes,
                              const std::optional<UltimateOscillatorConfig>& config, std::span<double> out) {
  if (out.empty()) return;
  Lines<InPlace> writer(out);
  write_ultimate(highs, lows, closes, config, writer);
}

}  // namespace indicators_core::momentum
