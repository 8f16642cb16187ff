// Times the indicator library alone, without Python, on 1,000,000 bars, and
// the two steps of the Python call road that depend on the length of the
// series: copying an input series into an owned vector, and writing a result
// series through a JSON value (what dict results do).  Set against the
// Python timings of bench/compare.py this separates the cost of the
// computation from the cost of getting data in and out.
//
// Times are the CPU time of the timing thread (best of the repeats), so that
// other work on a loaded machine inflates them less than wall-clock time
// would; the one-pass table, whose library passes run on several threads,
// takes wall-clock time. The "floor" rows time tight loops of a formula written here, with
// no call into the library (no allocation; the recurrences one bar after the
// other, the recomputed windows and window extremes in strips of windows
// side by side in the widest vectors the processor runs, finiteness checked
// where the call refuses non-finite input): each computes exactly the
// indicator's values (checked bit for bit against the call on the bars
// here, warm-up and special-case rules included), so a call cannot need less
// work. Each floor writes its lines into fresh memory, as every call must
// (the cost of one fresh line alone is the "fresh line" row). The "chain
// alone" rows time a recurrence without its warm-up rules (not floors: not
// checked against a call). The library's window loops are timed at every
// vector width the processor runs.
//
// The last section ("record lines") sets indicators against their floors,
// the library writing the same lines the way a Python call does: into fresh
// memory, chunk by chunk (`..._into`; the record lines through
// Lines<InPlaceFinite, K>, each chunk's non-finite values rewritten as NaN).
//
// The threads table (with a thread count as the fourth argument, 0 for
// none) sets what the library's computations give on T threads, each on an
// input of its own, against the same calls made one after the other on one
// thread: the computation a Python call runs without the interpreter lock,
// with nothing of the call around it (no copy of the input, no lock to take
// back), so the speedup the module's calls can reach at most on this
// machine. Two reference rows of plain arithmetic on no memory show what the
// machine's cores give at all: one dependent chain a thread, and independent
// chains in the widest vectors, which threads on cores that share their
// arithmetic units cannot speed up together.
//
// Build and run from the repository root after building build/bench (or any
// build directory holding the static libraries):
//   bash bench/core_timing.sh [build-dir] [bars] [repeats] [threads]
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <thread>
#include <time.h>
#include <vector>

#include "core/json.hpp"
#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/momentum/momentum_index.hpp"
#include "indicators/momentum/ultimate_oscillator.hpp"
#include "indicators/trend/balance_of_power.hpp"
#include "indicators/trend/dema.hpp"
#include "indicators/trend/tema.hpp"
#include "indicators/trend/tma.hpp"
#include "indicators/trend/trix.hpp"
#include "indicators/trend/typical_price.hpp"
#include "indicators/volatility/dev.hpp"
#include "indicators/volatility/true_range.hpp"
#include "indicators/volatility/variance.hpp"
#include "indicators/volatility/z_score.hpp"
#include "indicators/volume/accumulation_distribution.hpp"
#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/momentum/williams_r.hpp"
#include "indicators/trend/adx.hpp"
#include "indicators/trend/aroon.hpp"
#include "indicators/trend/cci.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/linreg.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "indicators/volatility/donchian_channel.hpp"
#include "indicators/volatility/keltner_channel.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volume/chaikin_money_flow.hpp"
#include "indicators/volume/mfi.hpp"
#include "indicators/volume/obv.hpp"
#include "indicators/volume/vwap.hpp"
#include "strategies/framework/registry.hpp"

// The floors' wide vectors (v8d) live only inside the functions compiled
// for their targets; no vector crosses a call of another target.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

namespace ic = indicators_core;
namespace k = indicators_core::kernels;
using ic::Series;
using ic::SeriesView;

struct Bars {
  Series open, high, low, close, volume;
};

Bars make_bars(std::size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> step(0.0, 0.001);
  std::normal_distribution<double> wick(0.0, 0.0008);
  std::uniform_real_distribution<double> vol(1e5, 1e6);
  Bars b;
  for (auto* s : {&b.open, &b.high, &b.low, &b.close, &b.volume}) s->resize(n);
  double log_price = std::log(100.0);
  double prev = 100.0;
  for (std::size_t i = 0; i < n; ++i) {
    log_price += step(rng);
    const double c = std::exp(log_price);
    b.open[i] = prev;
    b.close[i] = c;
    b.high[i] = std::max(prev, c) * (1.0 + std::fabs(wick(rng)));
    b.low[i] = std::min(prev, c) * (1.0 - std::fabs(wick(rng)));
    b.volume[i] = vol(rng);
    prev = c;
  }
  return b;
}

// Keeps results alive so that the optimiser cannot drop the work.
volatile double g_sink = 0.0;
void sink(const Series& s) {
  if (!s.empty()) g_sink = g_sink + s[s.size() / 2];
}

double thread_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double wall_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double best_ms(int repeats, const std::function<void()>& fn, double (*clock)() = thread_ms) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const double t0 = clock();
    fn();
    best = std::min(best, clock() - t0);
  }
  return best;
}

// K fresh lines of n values, freed when the timed call ends, as a dropped
// result is.
template <std::size_t K>
struct Fresh {
  explicit Fresh(std::size_t n) {
    for (auto& p : lines) p.reset(new double[n]);
  }
  std::array<double*, K> data() {
    std::array<double*, K> d{};
    for (std::size_t i = 0; i < K; ++i) d[i] = lines[i].get();
    return d;
  }
  std::array<std::unique_ptr<double[]>, K> lines;
};

// Times fill(lines) over K fresh lines, the memory taken inside the timed
// call as a result's is; keeps a value of the last line.
template <std::size_t K, class Fill>
double best_fresh_ms(int repeats, std::size_t n, Fill fill) {
  return best_ms(repeats, [&] {
    Fresh<K> fresh(n);
    fill(fresh.data());
    g_sink = g_sink + fresh.lines[K - 1][n / 2];
  });
}

// The true range of bar i >= 1: the largest of high - low and the gaps to
// the previous close floored at 0 (a NaN gap counts as 0, a NaN high - low
// loses to any number), every step a compare-and-select the compiler makes a
// max instruction, not a branch (the gaps go either way at random).
[[gnu::always_inline]] inline double floor_true_range(const double* h, const double* l, const double* c,
                                                      std::size_t i) {
  const double prev_close = c[i - 1];
  const double hl = h[i] - l[i];
  double hc = h[i] - prev_close;
  hc = hc > 0.0 ? hc : 0.0;
  double lc = prev_close - l[i];
  lc = lc > 0.0 ? lc : 0.0;
  const double m = hl > hc ? hl : hc;
  return m > lc ? m : lc;
}

// Two lanes (SSE2, every x86-64): two bars of the money flow index and the
// ultimate oscillator, the paired averages of ADX.
using v2f = double __attribute__((vector_size(16)));

[[gnu::always_inline]] inline v2f load2f(const double* p) {
  v2f v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline v2f splat2f(double x) { return v2f{x, x}; }

// Floors: the recurrences alone, one bar waiting for the previous one.
// Wilder's average, (prev * (p - 1) + x) / p.
[[gnu::noinline]] void floor_wilder(const double* x, std::size_t n, std::size_t p, double* out) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  double prev = x[0];
  for (std::size_t i = 0; i < n; ++i) {
    prev = (prev * pm1 + x[i]) / pf;
    out[i] = prev;
  }
}

// The exponential average: NaN for the first p - 1 bars, the mean of the
// first window (NaN if it holds a NaN), then prev * (1 - a) + x * a.
[[gnu::noinline]] void floor_ema(const double* x, std::size_t n, std::size_t p, double* out) {
  const double a = 2.0 / (static_cast<double>(p) + 1.0);
  const double b = 1.0 - a;
  double sum = 0.0;
  for (std::size_t i = 0; i < p; ++i) {
    sum += x[i];
    out[i] = std::numeric_limits<double>::quiet_NaN();
  }
  double prev = sum / static_cast<double>(p);
  out[p - 1] = prev;
  for (std::size_t i = p; i < n; ++i) {
    prev = prev * b + x[i] * a;
    out[i] = prev;
  }
}

// RSI: two averages g = g * c + gain * h, l likewise, and the reading
// 100 - 100 / (g / l + 1); two bars' readings share their divisions.
[[gnu::noinline]] void floor_rsi(const double* x, std::size_t n, std::size_t p, double* out) {
  using v2d = double __attribute__((vector_size(16)));
  const double h = 1.0 / static_cast<double>(p);
  const double c = 1.0 - h;
  double g = 0.0;
  double l = 1.0;
  out[0] = 0.0;
  std::size_t i = 1;
  const v2d zero = {0.0, 0.0};
  for (; i + 2 <= n; i += 2) {
    // The gains and losses of the two bars as selects (the moves go either
    // way at random).
    const v2d d = {x[i] - x[i - 1], x[i + 1] - x[i]};
    const v2d gain = d > zero ? d : zero;
    const v2d loss = d < zero ? -d : zero;
    const double g0 = g * c + gain[0] * h;
    const double l0 = l * c + loss[0] * h;
    g = g0 * c + gain[1] * h;
    l = l0 * c + loss[1] * h;
    const v2d gs = {g0, g};
    const v2d ls = {l0, l};
    const v2d r = ls == zero ? v2d{99.0, 99.0} : 100.0 - 100.0 / (gs / ls + 1.0);
    std::memcpy(out + i, &r, sizeof r);
  }
  for (; i < n; ++i) out[i] = out[i - 1];
}

// Wilder's average of the first p values: the running mean sum / (i + 1).
// Answers the last average.
[[gnu::always_inline]] inline double wilder_warm_up(const double* x, std::size_t count, double* out) {
  double sum = 0.0;
  double avg = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    sum += x[i];
    avg = sum / static_cast<double>(i + 1);
    out[i] = avg;
  }
  return avg;
}

// ATR: the true range (bar 0: high - low) and its Wilder average, the
// running mean of the first p ranges, then (prev * (p - 1) + tr) / p; two
// lines.
[[gnu::noinline]] void floor_atr(const double* h, const double* l, const double* c, std::size_t n, std::size_t p,
                                 double* tr, double* atr) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  const std::size_t warm = std::min(n, p);
  if (n > 0) tr[0] = h[0] - l[0];
  for (std::size_t i = 1; i < warm; ++i) tr[i] = floor_true_range(h, l, c, i);
  double prev = wilder_warm_up(tr, warm, atr);
  for (std::size_t i = warm; i < n; ++i) {
    tr[i] = floor_true_range(h, l, c, i);
    prev = (prev * pm1 + tr[i]) / pf;
    atr[i] = prev;
  }
}

// The same with Wilder's step from the reciprocal and FMA corrections, as the
// library computes it where the machine has FMA (kernels::wilder_step):
// q = prev * my + x * y, r = q * k - s, q - r * y.
[[gnu::noinline, gnu::target("avx2,fma")]] void floor_atr_fused(const double* h, const double* l, const double* c,
                                                               std::size_t n, std::size_t p, double* tr,
                                                               double* atr) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  const double y = 1.0 / pf;
  const double my = pm1 * y;
  const std::size_t warm = std::min(n, p);
  if (n > 0) tr[0] = h[0] - l[0];
  for (std::size_t i = 1; i < warm; ++i) tr[i] = floor_true_range(h, l, c, i);
  double prev = wilder_warm_up(tr, warm, atr);
  for (std::size_t i = warm; i < n; ++i) {
    const double x = floor_true_range(h, l, c, i);
    tr[i] = x;
    const double s = prev * pm1 + x;
    const double q = __builtin_fma(prev, my, x * y);
    const double r = __builtin_fma(q, pf, -s);
    prev = __builtin_fma(-r, y, q);
    atr[i] = prev;
  }
}

// Keltner: the exponential average of the closes and the Wilder average of
// the true ranges, and the bands, three lines.
[[gnu::noinline]] void floor_keltner(const double* h, const double* l, const double* c, std::size_t n, std::size_t p,
                                     double* upper, double* middle, double* lower) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  const double a = 2.0 / (pf + 1.0);
  const double b = 1.0 - a;
  double atr = h[0] - l[0];
  double ema = c[0];
  upper[0] = middle[0] = lower[0] = ema;
  for (std::size_t i = 1; i < n; ++i) {
    atr = (atr * pm1 + floor_true_range(h, l, c, i)) / pf;
    ema = ema * b + c[i] * a;
    const double band = 2.0 * atr;
    middle[i] = ema;
    upper[i] = ema + band;
    lower[i] = ema - band;
  }
}

// The seed of an exponential average fed one value at a time: NaN for the
// first p - 1 values, then the mean of the first p (NaN if one is NaN); a
// chained average (an average of another average) starts at its line's
// first defined value. After the seed, prev * (1 - a) + x * a.
struct EmaWarmUp {
  EmaWarmUp(std::size_t period, bool chained_line)
      : p(period), pf(static_cast<double>(period)), a(2.0 / (pf + 1.0)), b(1.0 - a), chained(chained_line) {}
  double next(double x) {
    if (fed >= p) return value = value * b + x * a;
    if (chained && fed == 0 && std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
    sum += x;
    if (++fed < p) return std::numeric_limits<double>::quiet_NaN();
    return value = sum / pf;
  }
  std::size_t p;
  double pf, a, b;
  bool chained;
  double sum = 0.0;
  std::size_t fed = 0;
  double value = std::numeric_limits<double>::quiet_NaN();
};

// Two or three exponential averages chained (the second of the first, the
// third of the second), out[i] = reading(e1, e2, e3, e3 before the bar), the
// seeds taken bar by bar, then the three recurrences alone. Answers whether
// every value was finite (the calls refuse non-finite input).
template <std::size_t Stages, class Reading>
[[gnu::always_inline]] inline bool chained_averages(const double* x, std::size_t n, std::size_t p, double* out,
                                                    Reading reading) {
  EmaWarmUp s1(p, false), s2(p, true), s3(p, true);
  const std::size_t warm = std::min(n, Stages * (p - 1) + 1);
  bool finite = true;
  double e3 = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < warm; ++i) {
    finite &= std::isfinite(x[i]);
    const double e1 = s1.next(x[i]);
    const double e2 = s2.next(e1);
    const double prev = e3;
    e3 = Stages == 3 ? s3.next(e2) : e2;
    out[i] = reading(e1, e2, e3, prev);
  }
  const double a = s1.a;
  const double b = s1.b;
  double e1 = s1.value;
  double e2 = s2.value;
  for (std::size_t i = warm; i < n; ++i) {
    finite &= std::isfinite(x[i]);
    const double prev = e3;
    e1 = e1 * b + x[i] * a;
    e2 = e2 * b + e1 * a;
    if constexpr (Stages == 3) {
      e3 = e3 * b + e2 * a;
    } else {
      e3 = e2;
    }
    out[i] = reading(e1, e2, e3, prev);
  }
  return finite;
}

// DEMA: 2 * e1 - e2, NaN until e2 is defined.
[[gnu::noinline]] bool floor_dema(const double* x, std::size_t n, std::size_t p, double* out) {
  return chained_averages<2>(x, n, p, out, [](double e1, double e2, double, double) {
    return !std::isnan(e2) ? (e1 + e1) - e2 : std::numeric_limits<double>::quiet_NaN();
  });
}

// TEMA: 3 * e1 - 3 * e2 + e3, NaN until e3 is defined.
[[gnu::noinline]] bool floor_tema(const double* x, std::size_t n, std::size_t p, double* out) {
  return chained_averages<3>(x, n, p, out, [](double e1, double e2, double e3, double) {
    return !std::isnan(e3) ? (3.0 * e1 - 3.0 * e2) + e3 : std::numeric_limits<double>::quiet_NaN();
  });
}

// TRIX: the change of e3 against the bar before, (e3 - prev) / prev, 0 where
// prev is 0, NaN until both are defined.
[[gnu::noinline]] bool floor_trix(const double* x, std::size_t n, std::size_t p, double* out) {
  return chained_averages<3>(x, n, p, out, [](double, double, double e3, double prev) {
    return !std::isnan(prev) && !std::isnan(e3) ? (prev == 0.0 ? 0.0 : (e3 - prev) / prev)
                                                : std::numeric_limits<double>::quiet_NaN();
  });
}

// TRIMA: a running mean of a running mean (window p / 2 + 1 of the values,
// then window p - p / 2 of those means; each sum adds the newest value, then
// drops the one leaving), NaN while a window is not full; the inner means
// wait in a ring for the bar at which they leave. Answers whether every
// value was finite.
[[gnu::noinline]] bool floor_trima(const double* x, std::size_t n, std::size_t p, double* out) {
  const std::size_t p1 = p / 2 + 1;
  const std::size_t p2 = p - p / 2;
  const double pf1 = static_cast<double>(p1);
  const double pf2 = static_cast<double>(p2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> ring(p2, 0.0);
  double s1 = 0.0;
  double s2 = 0.0;
  std::size_t slot = 0;
  bool finite = true;
  // Bars until both windows are full: the inner means from bar p1 - 1, the
  // outer window full of them from bar p1 + p2 - 2.
  const std::size_t warm = std::min(n, std::max({p1 + p2 - 2, p1, p2}));
  for (std::size_t i = 0; i < warm; ++i) {
    finite &= std::isfinite(x[i]);
    s1 += x[i];
    if (i >= p1) s1 -= x[i - p1];
    const double m = i + 1 >= p1 ? s1 / pf1 : 0.0;
    s2 += m;
    if (i >= p2) s2 -= ring[slot];
    ring[slot] = m;
    if (++slot == p2) slot = 0;
    out[i] = i + 2 >= p1 + p2 ? s2 / pf2 : nan;
  }
  // Then two bars a step, the two quotients of each mean from one vector
  // division (the divisions bound a loop that divides bar by bar).
  using v2 = double __attribute__((vector_size(16)));
  std::size_t i = warm;
  for (; i + 2 <= n; i += 2) {
    finite &= std::isfinite(x[i]) & std::isfinite(x[i + 1]);
    s1 += x[i];
    s1 -= x[i - p1];
    const double s1_first = s1;
    s1 += x[i + 1];
    s1 -= x[i + 1 - p1];
    const v2 m = v2{s1_first, s1} / v2{pf1, pf1};
    s2 += m[0];
    s2 -= ring[slot];
    ring[slot] = m[0];
    if (++slot == p2) slot = 0;
    const double s2_first = s2;
    s2 += m[1];
    s2 -= ring[slot];
    ring[slot] = m[1];
    if (++slot == p2) slot = 0;
    const v2 o = v2{s2_first, s2} / v2{pf2, pf2};
    std::memcpy(out + i, &o, sizeof o);
  }
  for (; i < n; ++i) {
    finite &= std::isfinite(x[i]);
    s1 += x[i];
    s1 -= x[i - p1];
    const double m = s1 / pf1;
    s2 += m;
    s2 -= ring[slot];
    ring[slot] = m;
    if (++slot == p2) slot = 0;
    out[i] = s2 / pf2;
  }
  return finite;
}

// The recomputed windows: the windows ending at bars p - 1 .. n - 1 (NaN
// before), in strips of Shape::kVectors vectors of 8 consecutive windows side
// by side, each lane the scalar loop of one window over its values oldest
// first (the strip's vectors independent, enough of them to cover the
// latency of the loop's chain); the windows a whole strip does not fill one
// at a time. The floors run at the widest vectors the processor has
// (target clones), as the calls do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
using v8d = double __attribute__((vector_size(64)));

[[gnu::always_inline]] inline v8d load8(const double* p) {
  v8d v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline v8d splat8(double x) { return v8d{} + x; }

using v8l = long long __attribute__((vector_size(64)));

// With Check, also whether every value is finite (the calls of WMA, variance
// and LinReg refuse non-finite input): x - x is +0 for a finite x and NaN
// otherwise, or-ed over each strip's newest values (every value once, while
// the strip has them in cache).
template <bool Check, class Shape>
[[gnu::always_inline]] inline bool window_floor(const double* x, std::size_t n, std::size_t p, double* out,
                                                const Shape& shape) {
  constexpr std::size_t kStrip = Shape::kVectors * 8;
  std::fill_n(out, p - 1, std::numeric_limits<double>::quiet_NaN());
  v8l bad = {};
  std::uint64_t bad_bits = 0;
  if constexpr (Check) {
    for (std::size_t i = 0; i + 1 < p; ++i) bad_bits |= std::bit_cast<std::uint64_t>(x[i] - x[i]);
  }
  std::size_t e = p - 1;
  for (; e + kStrip <= n; e += kStrip) {
    if constexpr (Check) {
#pragma GCC unroll 8
      for (std::size_t j = 0; j < Shape::kVectors; ++j) {
        const v8d v = load8(x + e + 8 * j);
        bad |= reinterpret_cast<v8l>(v - v);
      }
    }
    shape.strip(x + (e + 1 - p), p, out + e);
  }
  for (; e < n; ++e) {
    if constexpr (Check) bad_bits |= std::bit_cast<std::uint64_t>(x[e] - x[e]);
    out[e] = shape.one(x + (e + 1 - p), p);
  }
  for (std::size_t l = 0; l < 8; ++l) bad_bits |= static_cast<std::uint64_t>(bad[l]);
  return bad_bits == 0;
}

// The population standard deviation by the running-mean update (for the
// k-th value d = x - mean, mean = d / k + mean, m2 += (x - mean) * d),
// sqrt(m2 / p), NaN where the window's mean is NaN. d / k is d times the
// exact reciprocal of k where k is a power of two. This is the formula's
// plain loop, with true divisions. With Fused (AVX-512 only) every other
// d / k and m2 / p is the correctly rounded quotient from the reciprocal
// y = 1 / k and one fused correction, q = d * y, q - (q * k - d) * y, which
// is the quotient bit for bit while the dividends stay between 2^-960 and
// 2^1000 (or are 0), as they do on these bars (the values are checked
// against the call's below); the library watches that range and falls back
// to the division outside it, which this floor does not.
template <bool Fused = false>
struct StdDevWindows {
  static constexpr std::size_t kVectors = 6;
  double pf;
  // a / k, y being 1 / k.
  [[gnu::always_inline]] static v8d quotient(v8d a, v8d k, v8d y) {
    if constexpr (Fused) {
      const v8d q = a * y;
      const v8d r = __builtin_ia32_vfmsubpd512_mask(q, k, a, static_cast<__mmask8>(-1), _MM_FROUND_CUR_DIRECTION);
      return __builtin_ia32_vfnmaddpd512_mask(r, y, q, static_cast<__mmask8>(-1), _MM_FROUND_CUR_DIRECTION);
    } else {
      (void)y;
      return a / k;
    }
  }
  static double quotient(double a, double k) {
    if constexpr (Fused) {
      const double y = 1.0 / k;
      const double q = a * y;
      return std::fma(-std::fma(q, k, -a), y, q);
    } else {
      return a / k;
    }
  }
  [[gnu::always_inline]] void strip(const double* w, std::size_t p, double* o) const {
    v8d mean[kVectors], m2[kVectors];
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) mean[j] = m2[j] = splat8(0.0);
    // k counted up in a vector (exact: whole numbers).
    v8d kd = splat8(0.0);
    for (std::size_t k = 1; k <= p; ++k) {
      const double* xk = w + (k - 1);
      kd += 1.0;
      if ((k & (k - 1)) == 0) {
        const v8d inv = splat8(1.0 / static_cast<double>(k));
#pragma GCC unroll 8
        for (std::size_t j = 0; j < kVectors; ++j) {
          const v8d v = load8(xk + 8 * j);
          const v8d d = v - mean[j];
          mean[j] = d * inv + mean[j];
          m2[j] += (v - mean[j]) * d;
        }
      } else {
        const v8d y = splat8(1.0 / static_cast<double>(k));
#pragma GCC unroll 8
        for (std::size_t j = 0; j < kVectors; ++j) {
          const v8d v = load8(xk + 8 * j);
          const v8d d = v - mean[j];
          mean[j] = quotient(d, kd, y) + mean[j];
          m2[j] += (v - mean[j]) * d;
        }
      }
    }
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) {
      const v8d var = quotient(m2[j], splat8(pf), splat8(1.0 / pf));
#pragma GCC unroll 8
      for (std::size_t l = 0; l < 8; ++l)
        o[8 * j + l] = std::isnan(mean[j][l]) ? std::numeric_limits<double>::quiet_NaN() : std::sqrt(var[l]);
    }
  }
  double one(const double* w, std::size_t p) const {
    double mean = 0.0, m2 = 0.0;
    for (std::size_t k = 1; k <= p; ++k) {
      const double d = w[k - 1] - mean;
      mean = ((k & (k - 1)) == 0 ? d / static_cast<double>(k) : quotient(d, static_cast<double>(k))) + mean;
      m2 += (w[k - 1] - mean) * d;
    }
    return std::isnan(mean) ? std::numeric_limits<double>::quiet_NaN() : std::sqrt(quotient(m2, pf));
  }
};

// The weighted average: the sum of (k + 1) * x over the window (oldest
// value weighing 1) over the triangle number p (p + 1) / 2.
struct WmaWindows {
  static constexpr std::size_t kVectors = 6;
  double denom;
  [[gnu::always_inline]] void strip(const double* w, std::size_t p, double* o) const {
    v8d acc[kVectors];
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) acc[j] = splat8(0.0);
    // The weight k + 1 counted up in a vector (exact: whole numbers).
    v8d wk = splat8(0.0);
    for (std::size_t k = 0; k < p; ++k) {
      wk += 1.0;
#pragma GCC unroll 8
      for (std::size_t j = 0; j < kVectors; ++j) acc[j] += wk * load8(w + k + 8 * j);
    }
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) {
      const v8d r = acc[j] / splat8(denom);
      std::memcpy(o + 8 * j, &r, sizeof r);
    }
  }
  double one(const double* w, std::size_t p) const {
    double acc = 0.0;
    for (std::size_t k = 0; k < p; ++k) acc += static_cast<double>(k + 1) * w[k];
    return acc / denom;
  }
};

// Two sums over the window, oldest value first: of the values y, and of
// Reading::term(y, weight(k)) (k places after the window's first; whole
// numbers, weight(k + 1) = weight(k) + Reading::kStep); then
// Reading::value(sum, terms) is the window's value.
template <class Reading>
struct PairSumWindows {
  static constexpr std::size_t kVectors = 6;
  Reading r;
  [[gnu::always_inline]] void strip(const double* w, std::size_t p, double* o) const {
    v8d sum[kVectors], terms[kVectors];
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) sum[j] = terms[j] = splat8(0.0);
    // The weights step by Reading::kStep (exact: whole numbers).
    v8d wk = splat8(r.weight(0));
    for (std::size_t k = 0; k < p; ++k, wk += Reading::kStep) {
#pragma GCC unroll 8
      for (std::size_t j = 0; j < kVectors; ++j) {
        const v8d y = load8(w + k + 8 * j);
        sum[j] += y;
        terms[j] += Reading::term(y, wk);
      }
    }
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kVectors; ++j) {
      const v8d v = r.value(sum[j], terms[j]);
      std::memcpy(o + 8 * j, &v, sizeof v);
    }
  }
  double one(const double* w, std::size_t p) const {
    v8d sum = splat8(0.0), terms = splat8(0.0);
    for (std::size_t k = 0; k < p; ++k) {
      const v8d y = splat8(w[k]);
      sum += y;
      terms += Reading::term(y, splat8(r.weight(k)));
    }
    return r.value(sum, terms)[0];
  }
};

// The variance: E[x^2] - E[x]^2 from the sums of x and x^2.
struct VarianceReading {
  double pf;
  static double weight(std::size_t) { return 0.0; }
  static constexpr double kStep = 0.0;
  [[gnu::always_inline]] static v8d term(v8d y, v8d) { return y * y; }
  [[gnu::always_inline]] v8d value(v8d sum, v8d squares) const {
    const v8d mean = sum / splat8(pf);
    return squares / splat8(pf) - mean * mean;
  }
};

// The least-squares line of the sums of y and y * x (x = p - 1 .. 0 from the
// oldest value), read at x = at.
struct LinRegReading {
  std::size_t p;
  double pf, sx, den, at;
  double weight(std::size_t k) const { return static_cast<double>(p - 1 - k); }
  static constexpr double kStep = -1.0;
  [[gnu::always_inline]] static v8d term(v8d y, v8d x) { return y * x; }
  [[gnu::always_inline]] v8d value(v8d sy, v8d sxy) const {
    const v8d slope = (sxy * splat8(pf) - sy * splat8(sx)) / splat8(den);
    const v8d intercept = (sy - splat8(sx) * slope) / splat8(pf);
    return intercept + slope * splat8(at);
  }
};

[[gnu::noinline, gnu::target_clones("avx512f", "avx2", "default")]] void floor_std_dev(const double* x, std::size_t n,
                                                                                      std::size_t p, double* out) {
  window_floor<false>(x, n, p, out, StdDevWindows<>{static_cast<double>(p)});
}

// The same with the quotients from the reciprocal and one FMA correction.
[[gnu::noinline, gnu::target("avx512f")]] void floor_std_dev_fused(const double* x, std::size_t n, std::size_t p,
                                                                  double* out) {
  window_floor<false>(x, n, p, out, StdDevWindows<true>{static_cast<double>(p)});
}

// The moving standard deviation, WMA, variance and LinReg refuse non-finite
// input: the finite check rides along (answers whether every value was
// finite).
[[gnu::noinline, gnu::target_clones("avx512f", "avx2", "default")]] bool floor_checked_std_dev(const double* x,
                                                                                              std::size_t n,
                                                                                              std::size_t p,
                                                                                              double* out) {
  return window_floor<true>(x, n, p, out, StdDevWindows<>{static_cast<double>(p)});
}

[[gnu::noinline, gnu::target("avx512f")]] bool floor_checked_std_dev_fused(const double* x, std::size_t n,
                                                                          std::size_t p, double* out) {
  return window_floor<true>(x, n, p, out, StdDevWindows<true>{static_cast<double>(p)});
}

[[gnu::noinline, gnu::target_clones("avx512f", "avx2", "default")]] bool floor_wma(const double* x, std::size_t n,
                                                                                  std::size_t p, double* out) {
  return window_floor<true>(x, n, p, out, WmaWindows{static_cast<double>(p * (p + 1) / 2)});
}

[[gnu::noinline, gnu::target_clones("avx512f", "avx2", "default")]] bool floor_variance(const double* x, std::size_t n,
                                                                                       std::size_t p, double* out) {
  return window_floor<true>(x, n, p, out, PairSumWindows<VarianceReading>{{static_cast<double>(p)}});
}

[[gnu::noinline, gnu::target_clones("avx512f", "avx2", "default")]] bool floor_linreg(const double* x, std::size_t n,
                                                                                     std::size_t p, std::size_t offset,
                                                                                     double* out) {
  LinRegReading fit{p, static_cast<double>(p), 0.0, 0.0,
                    static_cast<double>(static_cast<std::int64_t>(p) - 1 - static_cast<std::int64_t>(offset))};
  double sxx = 0.0;
  for (std::size_t j = 0; j < p; ++j) {
    const double xj = static_cast<double>(p - 1 - j);
    fit.sx += xj;
    sxx += xj * xj;
  }
  fit.den = sxx * fit.pf - fit.sx * fit.sx;
  return window_floor<true>(x, n, p, out, PairSumWindows<LinRegReading>{fit});
}
#pragma GCC diagnostic pop

// Williams %R: the highest high and lowest low of the trailing window (the
// first p - 1 bars over the bars so far), each the bar's own value then the
// window's values oldest first taken when strictly greater (smaller), and
// (hh - close) / (hh - ll) * -100, 0 where |hh - ll| <= 1e-10 or NaN.
[[gnu::always_inline]] inline double williams_reading(double hh, double ll, double close) {
  const double range = hh - ll;
  return std::fabs(range) > 1e-10 ? (hh - close) / range * -100.0 : 0.0;
}

// The plain window scan: strips of 32 bars (4 vectors of 8), each window
// value folded into the 32 bars' extremes side by side (vectors of the widest
// width the processor runs, enough of them to cover the latency of the
// compares).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
[[gnu::noinline, gnu::target_clones("avx512f", "avx2", "default")]] void floor_williams_r_scan(
    const double* h, const double* l, const double* c, std::size_t n, std::size_t p, double* out) {
  constexpr std::size_t kVectors = 4;
  constexpr std::size_t kStrip = 8 * kVectors;
  std::size_t i = 0;
  // Bars whose window is partial, and any bars a whole strip does not fill.
  const auto one_bar = [&](std::size_t e) {
    const std::size_t s = e + 1 > p ? e + 1 - p : 0;
    double hh = h[e];
    double ll = l[e];
    for (std::size_t j = s; j <= e; ++j) {
      hh = h[j] > hh ? h[j] : hh;
      ll = l[j] < ll ? l[j] : ll;
    }
    out[e] = williams_reading(hh, ll, c[e]);
  };
  for (; i < n && i + 1 < p; ++i) one_bar(i);
  for (; i + kStrip <= n; i += kStrip) {
    v8d hh[kVectors], ll[kVectors];
#pragma GCC unroll 8
    for (std::size_t b = 0; b < kVectors; ++b) {
      hh[b] = load8(h + i + 8 * b);
      ll[b] = load8(l + i + 8 * b);
    }
    const double* hw = h + (i + 1 - p);
    const double* lw = l + (i + 1 - p);
    for (std::size_t j = 0; j < p; ++j) {
#pragma GCC unroll 8
      for (std::size_t b = 0; b < kVectors; ++b) {
        const v8d x = load8(hw + j + 8 * b);
        const v8d y = load8(lw + j + 8 * b);
        hh[b] = x > hh[b] ? x : hh[b];
        ll[b] = y < ll[b] ? y : ll[b];
      }
    }
#pragma GCC unroll 8
    for (std::size_t b = 0; b < kVectors; ++b) {
      const v8d range = hh[b] - ll[b];
      const v8d magnitude = range < 0.0 ? -range : range;
      const v8d reading = (hh[b] - load8(c + i + 8 * b)) / range * -100.0;
      const v8d r = magnitude > 1e-10 ? reading : splat8(0.0);
      std::memcpy(out + i + 8 * b, &r, sizeof r);
    }
  }
  for (; i < n; ++i) one_bar(i);
}
#pragma GCC diagnostic pop

// The monotonic queues: indices of the window's candidates for the highest
// high and the lowest low (NaN never enters; a newer value evicts older ones
// it equals or beats, so the front is the oldest best, the fold's tie), and
// the bar's own value when it is NaN.
[[gnu::noinline]] void floor_williams_r_queue(const double* h, const double* l, const double* c, std::size_t n,
                                              std::size_t p, double* out) {
  std::vector<std::size_t> hq(n), lq(n);
  std::size_t hf = 0, hb = 0, lf = 0, lb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (h[i] == h[i]) {
      while (hb > hf && !(h[hq[hb - 1]] > h[i])) --hb;
      hq[hb++] = i;
    }
    if (l[i] == l[i]) {
      while (lb > lf && !(l[lq[lb - 1]] < l[i])) --lb;
      lq[lb++] = i;
    }
    const std::size_t s = i + 1 > p ? i + 1 - p : 0;
    while (hf < hb && hq[hf] < s) ++hf;
    while (lf < lb && lq[lf] < s) ++lf;
    const double hh = h[i] == h[i] ? h[hq[hf]] : h[i];
    const double ll = l[i] == l[i] ? l[lq[lf]] : l[i];
    out[i] = williams_reading(hh, ll, c[i]);
  }
}

// --- floors of the record section ---------------------------------------

// --- floors of the record section ---------------------------------------

// MACD: the exponential averages (12) and (26) of the values, their
// difference, its exponential average (9) from the difference's first
// defined bar and the histogram; prev * (1 - a) + x * a each once seeded.
// Answers whether every value was finite (the call refuses non-finite
// input; x - x is +0 for a finite x, NaN otherwise).
[[gnu::noinline]] bool floor_macd(const double* x, std::size_t n, double* line, double* sig, double* hist) {
  std::uint64_t bad = 0;
  EmaWarmUp fast(12, false), slow(26, false), signal(9, true);
  const std::size_t warm = std::min(n, std::size_t{26 + 9 - 1});
  for (std::size_t i = 0; i < warm; ++i) {
    bad |= std::bit_cast<std::uint64_t>(x[i] - x[i]);
    const double m = fast.next(x[i]) - slow.next(x[i]);
    const double g = signal.next(m);
    line[i] = m;
    sig[i] = g;
    hist[i] = m - g;
  }
  const double af = fast.a, bf = fast.b;
  const double as = slow.a, bs = slow.b;
  const double ag = signal.a, bg = signal.b;
  double f = fast.value, s = slow.value, g = signal.value;
  for (std::size_t i = warm; i < n; ++i) {
    bad |= std::bit_cast<std::uint64_t>(x[i] - x[i]);
    f = f * bf + x[i] * af;
    s = s * bs + x[i] * as;
    const double m = f - s;
    g = g * bg + m * ag;
    line[i] = m;
    sig[i] = g;
    hist[i] = m - g;
  }
  return bad == 0;
}

// Bollinger bands: after one check that every value is finite (the call
// refuses non-finite input), the deviation of every window (floor_std_dev,
// or floor_std_dev_fused with Fused), the running mean (the sum adds the
// newest value, then drops the one leaving) and the bands
// mean +- 2 * deviation.
template <bool Fused = false>
[[gnu::noinline]] void floor_bb(const double* x, std::size_t n, std::size_t p, double* upper, double* middle,
                                double* lower) {
  bool finite = true;
  for (std::size_t i = 0; i < n; ++i) finite &= std::isfinite(x[i]);
  if (!finite) return;
  if constexpr (Fused) {
    floor_std_dev_fused(x, n, p, upper);
  } else {
    floor_std_dev(x, n, p, upper);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < p; ++i) {
    sum += x[i];
    middle[i] = lower[i] = nan;
  }
  const double pf = static_cast<double>(p);
  const auto bands = [&](std::size_t i) {
    const double mid = sum / pf;
    const double sd = upper[i];
    middle[i] = mid;
    upper[i] = sd * 2.0 + mid;
    lower[i] = mid - sd * 2.0;
  };
  sum += x[p - 1];
  bands(p - 1);
  for (std::size_t i = p; i < n; ++i) {
    sum += x[i];
    sum -= x[i - p];
    bands(i);
  }
}

// ADX: per bar the true range and the directional movements (bar 0: high -
// low, no movement), their three Wilder averages (the running mean of the
// first p bars, then (prev * (p - 1) + x) / p), the DI lines (0 where the
// average range is not positive), DX (0 where the DI sum is not positive)
// and its Wilder average: three lines.
[[gnu::noinline]] void floor_adx_with_range(const double* h, const double* l, const double* c, std::size_t n,
                                            std::size_t p, double* plus, double* minus, double* adx) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  double s_tr = 0.0, s_p = 0.0, s_m = 0.0, s_dx = 0.0;
  double sum_tr = 0.0, sum_p = 0.0, sum_m = 0.0, sum_dx = 0.0;
  const auto movement = [&](std::size_t i, double& tr, double& pdm, double& mdm) {
    tr = floor_true_range(h, l, c, i);
    const double up = h[i] - h[i - 1];
    const double down = l[i - 1] - l[i];
    // The movements as bit masks, not branches (their direction is a coin
    // toss).
    const std::uint64_t pm = std::uint64_t{0} - static_cast<std::uint64_t>((up > 0.0) & (up > down));
    const std::uint64_t mm = std::uint64_t{0} - static_cast<std::uint64_t>((down > up) & (down > 0.0));
    pdm = std::bit_cast<double>(std::bit_cast<std::uint64_t>(up) & pm);
    mdm = std::bit_cast<double>(std::bit_cast<std::uint64_t>(down) & mm);
  };
  const auto reading = [&](std::size_t i) {
    const bool range = s_tr > 0.0;
    const double pdi = range ? s_p / s_tr * 100.0 : 0.0;
    const double mdi = range ? s_m / s_tr * 100.0 : 0.0;
    plus[i] = pdi;
    minus[i] = mdi;
    const double sum = pdi + mdi;
    return sum > 0.0 ? std::fabs(pdi - mdi) / sum * 100.0 : 0.0;
  };
  const std::size_t warm = std::min(n, p);
  for (std::size_t i = 0; i < warm; ++i) {
    double tr = h[0] - l[0], pdm = 0.0, mdm = 0.0;
    if (i > 0) movement(i, tr, pdm, mdm);
    const double bars = static_cast<double>(i + 1);
    sum_tr += tr;
    s_tr = sum_tr / bars;
    sum_p += pdm;
    s_p = sum_p / bars;
    sum_m += mdm;
    s_m = sum_m / bars;
    sum_dx += reading(i);
    s_dx = sum_dx / bars;
    adx[i] = s_dx;
  }
  // From bar p on, the two movement averages share one two-lane division
  // and the two DI lines another (the same operations in each lane).
  v2f dm = {s_p, s_m};
  for (std::size_t i = warm; i < n; ++i) {
    double tr, pdm, mdm;
    movement(i, tr, pdm, mdm);
    s_tr = (s_tr * pm1 + tr) / pf;
    dm = (dm * pm1 + v2f{pdm, mdm}) / pf;
    const v2f di = s_tr > 0.0 ? dm / s_tr * 100.0 : splat2f(0.0);
    plus[i] = di[0];
    minus[i] = di[1];
    const double sum = di[0] + di[1];
    const double dx = sum > 0.0 ? std::fabs(di[0] - di[1]) / sum * 100.0 : 0.0;
    s_dx = (s_dx * pm1 + dx) / pf;
    adx[i] = s_dx;
  }
}

// Ultimate oscillator: per bar the buying pressure (the close over the true
// low, the smaller of the low and the previous close, the bar's own close on
// bar 0, a NaN low giving way) and the true range (bar 0: high - low); per
// window (7, 14, 28) the mean pressure and the mean range (two divisions,
// NaN before the window is full) and their ratio (one more; 0 where the mean
// range is exactly 0 or the window holds no nonzero range), then the
// weighted reading (one more): ten divisions a bar. In chunks of 256 bars
// over buffers in the first-level cache, so that only the six moving sums
// (add the newest value, then drop the one leaving; the last 32 bars in
// rings) run bar after bar: the pressures and ranges, then the sums (and
// beside them the first bar after the last nonzero range, i + 1 as a
// double), then the readings; the first and last run 2 bars to a vector.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
[[gnu::noinline]] void floor_uo(const double* h, const double* l,
                                                                                 const double* c, std::size_t n,
                                                                                 double* out) {
  constexpr std::size_t kChunk = 256;
  constexpr std::size_t ps[3] = {7, 14, 28};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double bp_sum[3] = {}, tr_sum[3] = {};
  double bp_ring[32], tr_ring[32];
  double quiet_from = 0.0;
  double bp[kChunk], tr[kChunk], quiet[kChunk];
  double bps[3][kChunk], trs[3][kChunk];
  const v2f iota = {1.0, 2.0};
  for (std::size_t first = 0; first < n; first += kChunk) {
    const std::size_t count = std::min(kChunk, n - first);
    const std::size_t vec = count / 2 * 2;
    std::size_t k = first == 0 ? 1 : 0;
    if (first == 0) {
      const double true_low = std::isnan(l[0]) || c[0] < l[0] ? c[0] : l[0];
      bp[0] = c[0] - true_low;
      tr[0] = h[0] - l[0];
    }
    // From bar 1 on; the vector loop starts at the chunk's first whole group.
    for (; k < count && k % 2 != 0; ++k) {
      const std::size_t i = first + k;
      const double true_low = std::isnan(l[i]) || c[i - 1] < l[i] ? c[i - 1] : l[i];
      bp[k] = c[i] - true_low;
      tr[k] = floor_true_range(h, l, c, i);
    }
    for (; k < vec; k += 2) {
      const std::size_t i = first + k;
      const v2f hi = load2f(h + i);
      const v2f lo = load2f(l + i);
      const v2f prev_close = load2f(c + i - 1);
      const v2f true_low = (lo != lo) | (prev_close < lo) ? prev_close : lo;
      const v2f b = load2f(c + i) - true_low;
      v2f hc = hi - prev_close;
      hc = hc > 0.0 ? hc : 0.0;
      v2f lc = prev_close - lo;
      lc = lc > 0.0 ? lc : 0.0;
      const v2f hl = hi - lo;
      const v2f m = hl > hc ? hl : hc;
      const v2f t = m > lc ? m : lc;
      std::memcpy(bp + k, &b, sizeof b);
      std::memcpy(tr + k, &t, sizeof t);
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      const double true_low = std::isnan(l[i]) || c[i - 1] < l[i] ? c[i - 1] : l[i];
      bp[k] = c[i] - true_low;
      tr[k] = floor_true_range(h, l, c, i);
    }
    for (k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      // The last nonzero range's i + 1: the running maximum, as masks.
      const std::uint64_t nonzero = std::uint64_t{0} - static_cast<std::uint64_t>(tr[k] != 0.0);
      quiet_from = std::max(quiet_from,
                            std::bit_cast<double>(std::bit_cast<std::uint64_t>(static_cast<double>(i + 1)) & nonzero));
      quiet[k] = quiet_from;
#pragma GCC unroll 3
      for (std::size_t w = 0; w < 3; ++w) {
        bp_sum[w] += bp[k];
        tr_sum[w] += tr[k];
        if (i >= ps[w]) {
          bp_sum[w] -= bp_ring[(i - ps[w]) & 31];
          tr_sum[w] -= tr_ring[(i - ps[w]) & 31];
        }
        bps[w][k] = bp_sum[w];
        trs[w][k] = tr_sum[w];
      }
      bp_ring[i & 31] = bp[k];
      tr_ring[i & 31] = tr[k];
    }
    const double first_end = static_cast<double>(first);
    for (k = 0; k < vec; k += 2) {
      const v2f end = first_end + static_cast<double>(k) + iota;
      const v2f q = load2f(quiet + k);
      v2f avg[3];
#pragma GCC unroll 3
      for (std::size_t w = 0; w < 3; ++w) {
        const double pf = static_cast<double>(ps[w]);
        const auto full = end >= pf;
        const v2f bp_avg = full ? load2f(bps[w] + k) / pf : splat2f(nan);
        const v2f tr_avg = full ? load2f(trs[w] + k) / pf : splat2f(nan);
        const auto flat = (tr_avg == 0.0) | ((q + pf <= end) & (tr_avg == tr_avg));
        const v2f r = bp_avg / tr_avg;
        avg[w] = flat ? 0.0 : r;
      }
      const v2f o = (4.0 * avg[0] + 2.0 * avg[1] + avg[2]) * 100.0 / 7.0;
      std::memcpy(out + first + k, &o, sizeof o);
    }
    for (; k < count; ++k) {
      const double end = static_cast<double>(first + k + 1);
      double avg[3];
      for (std::size_t w = 0; w < 3; ++w) {
        const double pf = static_cast<double>(ps[w]);
        const bool full = end >= pf;
        const double bp_avg = full ? bps[w][k] / pf : nan;
        const double tr_avg = full ? trs[w][k] / pf : nan;
        const bool flat = (tr_avg == 0.0) | ((quiet[k] + pf <= end) & (tr_avg == tr_avg));
        const double r = bp_avg / tr_avg;
        avg[w] = flat ? 0.0 : r;
      }
      out[first + k] = (4.0 * avg[0] + 2.0 * avg[1] + avg[2]) * 100.0 / 7.0;
    }
  }
}
#pragma GCC diagnostic pop

// Money flow index: typical price, raw flow split by direction (bar 0
// counts as rising), two moving sums (add the newest flow, then drop the one
// 14 bars back), a sum whose window holds no nonzero flow (a NaN counts as
// nonzero) taken as exactly 0 (a NaN sum stays NaN), and
// 100 - 100 / (1 + positive / negative) with the ratio 0 or +inf where the
// negative sum is 0. Two bars a step: their typical prices, flows and
// readings side by side in two lanes (the directions are selects, not
// branches: they are a coin toss), only the moving sums bar after bar, so
// that the divisions of a pair overlap the chain of adds of the next.
[[gnu::noinline]] void floor_mfi(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                                 double* out) {
  constexpr std::size_t p = 14;
  const double pf = static_cast<double>(p);
  const double inf = std::numeric_limits<double>::infinity();
  double pos_ring[16], neg_ring[16];
  double ps = 0.0, ns = 0.0;
  double pos_quiet = 0.0, neg_quiet = 0.0;
  // Bar i's sums from its flows and, beside each, the first bar after its
  // last nonzero flow (i + 1 as a double; the running maximum, as masks).
  const auto sums_of_bar = [&](std::size_t i, double up, double down, double& sp, double& sn, double& qp,
                               double& qn) {
    ps += up;
    ns += down;
    if (i >= p) {
      ps -= pos_ring[(i - p) & 15];
      ns -= neg_ring[(i - p) & 15];
    }
    pos_ring[i & 15] = up;
    neg_ring[i & 15] = down;
    const double end = static_cast<double>(i + 1);
    const std::uint64_t up_mask = std::uint64_t{0} - static_cast<std::uint64_t>(up != 0.0);
    const std::uint64_t down_mask = std::uint64_t{0} - static_cast<std::uint64_t>(down != 0.0);
    pos_quiet = std::max(pos_quiet, std::bit_cast<double>(std::bit_cast<std::uint64_t>(end) & up_mask));
    neg_quiet = std::max(neg_quiet, std::bit_cast<double>(std::bit_cast<std::uint64_t>(end) & down_mask));
    sp = ps;
    sn = ns;
    qp = pos_quiet;
    qn = neg_quiet;
  };
  const auto reading = [&](double end, double sp, double sn, double qp, double qn) {
    const double start = end > pf ? end - pf : 0.0;
    const double pw = qp <= start && sp == sp ? 0.0 : sp;
    const double nw = qn <= start && sn == sn ? 0.0 : sn;
    const double ratio = nw != 0.0 ? pw / nw : (pw == 0.0 ? 0.0 : inf);
    return 100.0 - 100.0 / (1.0 + ratio);
  };
  if (n == 0) return;
  double prev_tp = (h[0] + l[0] + c[0]) / 3.0;
  {
    double sp, sn, qp, qn;
    sums_of_bar(0, prev_tp * v[0], 0.0, sp, sn, qp, qn);
    out[0] = reading(1.0, sp, sn, qp, qn);
  }
  std::size_t i = 1;
  // Bars whose window is not yet full, one at a time.
  for (; i < n && i < p; ++i) {
    const double tp = (h[i] + l[i] + c[i]) / 3.0;
    const double raw = tp * v[i];
    const bool rising = tp >= prev_tp;
    prev_tp = tp;
    double sp, sn, qp, qn;
    sums_of_bar(i, rising ? raw : 0.0, rising ? 0.0 : raw, sp, sn, qp, qn);
    out[i] = reading(static_cast<double>(i + 1), sp, sn, qp, qn);
  }
  // Every window full: two bars a step, the sums without a test (the flow
  // leaving is the ring's slot about to be overwritten), the first bar after
  // the last nonzero flow as the running maximum of the pair's i + 1 where
  // the flow is nonzero, in two lanes.
  std::size_t slot = i & 15;
  v2f up_quiet = splat2f(pos_quiet);
  v2f down_quiet = splat2f(neg_quiet);
  const auto running_max = [](v2f candidate, v2f before) {
    const v2f shifted = v2f{before[1], candidate[0]};
    const v2f m = candidate > shifted ? candidate : shifted;
    const v2f prior = splat2f(before[1]);
    return m > prior ? m : prior;
  };
  const auto full_bar = [&](double up, double down) {
    ps += up;
    ps -= pos_ring[(slot - p) & 15];
    ns += down;
    ns -= neg_ring[(slot - p) & 15];
    pos_ring[slot] = up;
    neg_ring[slot] = down;
    slot = (slot + 1) & 15;
  };
  for (; i + 2 <= n; i += 2) {
    const v2f tp = ((load2f(h + i) + load2f(l + i)) + load2f(c + i)) / 3.0;
    const v2f raw = tp * load2f(v + i);
    const auto rising = tp >= v2f{prev_tp, tp[0]};
    prev_tp = tp[1];
    const v2f up = rising ? raw : 0.0;
    const v2f down = rising ? 0.0 : raw;
    full_bar(up[0], down[0]);
    const double sp0 = ps;
    const double sn0 = ns;
    full_bar(up[1], down[1]);
    const v2f end = v2f{static_cast<double>(i + 1), static_cast<double>(i + 2)};
    up_quiet = running_max(up != 0.0 ? end : 0.0, up_quiet);
    down_quiet = running_max(down != 0.0 ? end : 0.0, down_quiet);
    const v2f start = end - pf;
    const v2f sp = {sp0, ps};
    const v2f sn = {sn0, ns};
    const v2f pw = (up_quiet <= start) & (sp == sp) ? 0.0 : sp;
    const v2f nw = (down_quiet <= start) & (sn == sn) ? 0.0 : sn;
    const v2f q = pw / nw;
    const v2f ratio = nw != 0.0 ? q : (pw == 0.0 ? splat2f(0.0) : splat2f(inf));
    const v2f r = 100.0 - 100.0 / (1.0 + ratio);
    std::memcpy(out + i, &r, sizeof r);
  }
  pos_quiet = up_quiet[1];
  neg_quiet = down_quiet[1];
  for (; i < n; ++i) {
    const double tp = (h[i] + l[i] + c[i]) / 3.0;
    const double raw = tp * v[i];
    const bool rising = tp >= prev_tp;
    prev_tp = tp;
    double sp, sn, qp, qn;
    sums_of_bar(i, rising ? raw : 0.0, rising ? 0.0 : raw, sp, sn, qp, qn);
    out[i] = reading(static_cast<double>(i + 1), sp, sn, qp, qn);
  }
}

// The rows of the first table (time and throughput), of the record section
// (time alone) and its floor/call pairs.
void row(const char* name, double ms, std::size_t n) {
  std::printf("| %-44s | %9.2f ms | %7.1f Mbar/s |\n", name, ms, static_cast<double>(n) / ms / 1e3);
}

void time_row(const char* name, double ms) { std::printf("| %-52s | %9.2f ms |\n", name, ms); }

void pair(const char* what, double floor_ms, double call_ms) {
  std::printf("| %-28s | %9.2f ms | %9.2f ms | %5.2f |\n", what, floor_ms, call_ms, call_ms / floor_ms);
}

// Wall-clock ms of `rounds` calls of call(i) for every input i < threads:
// on the calling thread one after the other (threads == 1 below), or each
// input's calls on a thread of its own, all started together.
double rounds_ms(int threads, int inputs, int rounds, const std::function<void(int)>& call) {
  const double t0 = wall_ms();
  if (threads == 1) {
    for (int r = 0; r < rounds; ++r) {
      for (int i = 0; i < inputs; ++i) call(i);
    }
  } else {
    std::vector<std::thread> pool;
    for (int i = 0; i < inputs; ++i) {
      pool.emplace_back([&, i] {
        for (int r = 0; r < rounds; ++r) call(i);
      });
    }
    for (auto& t : pool) t.join();
  }
  return wall_ms() - t0;
}

// One row of the threads table: the best of `repeats` of one thread and of
// T threads, for one round of calls and for a stream of four.
void thread_row(const char* name, int threads, int repeats, const std::function<void(int)>& call) {
  constexpr int kStream = 4;
  for (int i = 0; i < threads; ++i) call(i);  // the memory of every input and result mapped
  double speedup[2] = {};
  double one_ms = 0.0;
  for (int s = 0; s < 2; ++s) {
    const int rounds = s == 0 ? 1 : kStream;
    double one = 1e300, many = 1e300;
    for (int r = 0; r < repeats; ++r) {
      one = std::min(one, rounds_ms(1, threads, rounds, call));
      many = std::min(many, rounds_ms(threads, threads, rounds, call));
    }
    speedup[s] = one / many;
    if (s == 0) one_ms = one / threads;
  }
  std::printf("| %-40s | %9.2f ms | %10.2f | %7.2f |\n", name, one_ms, speedup[0], speedup[1]);
}

// References for the threads table: plain arithmetic on no memory, one
// dependent chain, or independent chains in 8-lane vectors (the windows'
// kind of work).
volatile double g_start = 0.5;  // read at run time: no loop the compiler can fold
[[gnu::noinline]] double chain_arithmetic(std::size_t steps) {
  double x = g_start;
  for (std::size_t i = 0; i < steps; ++i) x = x * 0.999999 + 1e-6;
  return x;
}
[[gnu::noinline, gnu::target("avx512f")]] double wide_arithmetic(std::size_t steps) {
  constexpr std::size_t kChains = 8;
  v8d x[kChains];
  for (std::size_t j = 0; j < kChains; ++j) x[j] = splat8(g_start + static_cast<double>(j) * 1e-9);
  const v8d m = splat8(0.999999), a = splat8(1e-6);
  for (std::size_t i = 0; i < steps; ++i) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < kChains; ++j) x[j] = x[j] * m + a;
  }
  double sum = 0.0;
  for (std::size_t j = 0; j < kChains; ++j) sum += x[j][0];
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? static_cast<std::size_t>(std::stoull(argv[1])) : 1000000;
  const int repeats = argc > 2 ? std::stoi(argv[2]) : 7;
  const int threads = argc > 3 ? std::stoi(argv[3]) : 0;
  const Bars b = make_bars(n, 20240601u);
  const SeriesView o(b.open), h(b.high), l(b.low), c(b.close), v(b.volume);
  namespace vol = indicators_core::volatility;

  std::printf("indicator library alone, %zu bars, best of %d\n\n", n, repeats);
  std::printf("| %-44s | %12s | %14s |\n", "step", "time", "throughput");
  std::printf("|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(14, '-').c_str(), std::string(16, '-').c_str());

  // Steps of the Python road that scale with the series length.
  row("road: copy one input series into a vector", best_ms(repeats, [&] {
        Series copy(c.size());
        std::memcpy(copy.data(), c.data(), c.size_bytes());
        sink(copy);
      }), n);
  row("road: one result series as a JSON value", best_ms(repeats, [&] {
        velmora_core::JsonValue j(c);
        velmora_core::JsonObject obj;
        obj.insert_or_assign(std::string("x"), j);  // the copy record_out makes
        g_sink = g_sink + static_cast<double>(obj.size());
      }), n);

  row("sma_internal(20)", best_ms(repeats, [&] { sink(ic::sma_internal(c, 20)); }), n);
  row("ema_internal(20)", best_ms(repeats, [&] { sink(ic::ema_internal(c, 20)); }), n);
  row("rma_internal(14)", best_ms(repeats, [&] { sink(ic::rma_internal(c, 14)); }), n);
  row("rsi(14)", best_ms(repeats, [&] { sink(ic::momentum::rsi(c, ic::momentum::RSIConfig{14})); }), n);
  row("macd(12,26,9)", best_ms(repeats, [&] { sink(ic::momentum::macd(c)->macd); }), n);
  row("stochastic_oscillator(14,3)", best_ms(repeats, [&] { sink(ic::momentum::stochastic_oscillator(h, l, c).k); }), n);
  row("williams_r(14)", best_ms(repeats, [&] { sink(*ic::momentum::williams_r(h, l, c)); }), n);
  row("ultimate_oscillator(7,14,28)", best_ms(repeats, [&] { sink(ic::momentum::ultimate_oscillator(h, l, c)); }), n);
  row("price_rate_of_change(10)", best_ms(repeats, [&] {
        sink(*ic::momentum::price_rate_of_change(c, ic::momentum::PriceRateOfChangeConfig{10}));
      }), n);
  row("adx(14)", best_ms(repeats, [&] { sink(ic::trend::adx::adx(h, l, c)->adx); }), n);
  row("aroon(25)", best_ms(repeats, [&] { sink(ic::trend::aroon::aroon(h, l)->up); }), n);
  row("cci(20)", best_ms(repeats, [&] { sink(*ic::trend::cci::cci(h, l, c)); }), n);
  row("linreg(14)", best_ms(repeats, [&] { sink(*ic::trend::linreg::linreg(c)); }), n);
  row("typical_price", best_ms(repeats, [&] { sink(*ic::trend::typical_price::typical_price(h, l, c)); }), n);
  row("balance_of_power", best_ms(repeats, [&] { sink(*ic::trend::balance_of_power::balance_of_power(o, h, l, c)); }), n);
  row("dema(20)", best_ms(repeats, [&] { sink(*ic::trend::dema::dema(c, 20)); }), n);
  row("tema(20)", best_ms(repeats, [&] { sink(*ic::trend::tema::tema(c, 20)); }), n);
  row("tma(20)", best_ms(repeats, [&] { sink(*ic::trend::tma::tma(c, 20)); }), n);
  row("trix(15)", best_ms(repeats, [&] { sink(*ic::trend::trix::trix(c, 15)); }), n);
  row("bollinger bands(20,2)", best_ms(repeats, [&] { sink(vol::bollinger_bands::bb(c)->upper); }), n);
  row("true_range", best_ms(repeats, [&] { sink(*vol::true_range::tr(h, l, c)); }), n);
  row("atr(14)", best_ms(repeats, [&] { sink(vol::average_true_range::atr(h, l, c)->atr_line); }), n);
  row("keltner_channel(20)", best_ms(repeats, [&] { sink(vol::keltner_channel::kc(h, l, c)->upper); }), n);
  row("donchian_channel(20)", best_ms(repeats, [&] { sink(vol::donchian_channel::dc(c, 20)->upper); }), n);
  row("obv", best_ms(repeats, [&] { sink(ic::volume::obv::obv(c, v)); }), n);
  row("accumulation_distribution", best_ms(repeats, [&] { sink(ic::volume::accumulation_distribution(h, l, c, v)); }), n);
  row("mfi(14)", best_ms(repeats, [&] { sink(ic::volume::mfi::mfi(h, l, c, v)); }), n);
  row("vwap(14)", best_ms(repeats, [&] { sink(ic::volume::vwap::vwap(h, l, c, v)); }), n);
  row("chaikin_money_flow(20)", best_ms(repeats, [&] {
        sink(ic::volume::chaikin_money_flow::chaikin_money_flow(h, l, c, v, 20));
      }), n);

  // The window loops at every vector width.
  for (k::Width w : k::supported_widths()) {
    k::force_width(w);
    const std::string at = std::string(" @ ") + k::width_name(w);
    row(("wma_internal(20)" + at).c_str(), best_ms(repeats, [&] { sink(ic::wma_internal(c, 20)); }), n);
    row(("std_dev_internal(20)" + at).c_str(), best_ms(repeats, [&] { sink(ic::std_dev_internal(c, 20)); }), n);
    row(("moving_standard_deviation(20)" + at).c_str(), best_ms(repeats, [&] {
          sink(*vol::moving_standard_deviation::mstd(c, vol::MSTDConfig{20}));
        }), n);
    row(("variance(20)" + at).c_str(), best_ms(repeats, [&] {
          sink(*vol::variance::variance(c, vol::VarianceConfig{20}));
        }), n);
    row(("mean absolute deviation(20)" + at).c_str(), best_ms(repeats, [&] {
          sink(*vol::dev::dev(c, vol::MeanAbsoluteDeviationConfig{20}));
        }), n);
    row(("z_score(20)" + at).c_str(), best_ms(repeats, [&] { sink(*vol::z_score::z_score(c, vol::ZScoreConfig{20})); }), n);
  }
  k::force_width(k::widest_width());

  // Floors of the recurrences, each line written once into fresh memory.
  const auto floor_row = [&]<std::size_t K>(const char* name, auto fill) {
    row(name, best_fresh_ms<K>(repeats, n, fill), n);
  };
  const Series tr = *vol::true_range::tr(h, l, c);
  floor_row.operator()<1>("fresh line: one series written once", [&](auto d) { std::fill(d[0], d[0] + n, 1.0); });
  floor_row.operator()<1>("chain alone: Wilder average (14), 1 line", [&](auto d) { floor_wilder(tr.data(), n, 14, d[0]); });
  floor_row.operator()<2>("floor: ATR (14), 2 lines",
                          [&](auto d) { floor_atr(h.data(), l.data(), c.data(), n, 14, d[0], d[1]); });
  floor_row.operator()<3>("chain alone: Keltner (20), 3 lines",
                          [&](auto d) { floor_keltner(h.data(), l.data(), c.data(), n, 20, d[0], d[1], d[2]); });
  floor_row.operator()<1>("floor: exponential average (20), 1 line", [&](auto d) { floor_ema(c.data(), n, 20, d[0]); });
  floor_row.operator()<1>("floor: DEMA (20), 2 chained averages, 1 line",
                          [&](auto d) { floor_dema(c.data(), n, 20, d[0]); });
  floor_row.operator()<1>("floor: TEMA (20), 3 chained averages, 1 line",
                          [&](auto d) { floor_tema(c.data(), n, 20, d[0]); });
  floor_row.operator()<1>("floor: TRIX (15), 3 chained averages, 1 line",
                          [&](auto d) { floor_trix(c.data(), n, 15, d[0]); });
  floor_row.operator()<1>("floor: TRIMA (20), 2 running means, 1 line",
                          [&](auto d) { floor_trima(c.data(), n, 20, d[0]); });
  // The windows recomputed per bar: one finite check (the calls refuse
  // non-finite input) and the vectorised window loop over the whole series
  // (widest vectors), written into fresh memory as the calls write them.
  floor_row.operator()<1>("floor: WMA (20) windows, 1 line", [&](auto d) { floor_wma(c.data(), n, 20, d[0]); });
  floor_row.operator()<1>("floor: variance (20) windows + finite check, 1 line",
                          [&](auto d) { floor_variance(c.data(), n, 20, d[0]); });
  floor_row.operator()<1>("floor: LinReg (14) windows + finite check, 1 line",
                          [&](auto d) { floor_linreg(c.data(), n, 14, 13, d[0]); });
  // Williams %R: the faster of the two natural loops is the floor.
  const double wr_scan = best_fresh_ms<1>(repeats, n, [&](auto d) {
    floor_williams_r_scan(h.data(), l.data(), c.data(), n, 14, d[0]);
  });
  const double wr_queue = best_fresh_ms<1>(repeats, n, [&](auto d) {
    floor_williams_r_queue(h.data(), l.data(), c.data(), n, 14, d[0]);
  });
  row("Williams %R (14): window scan, 1 line", wr_scan, n);
  row("Williams %R (14): monotonic queues, 1 line", wr_queue, n);
  row("floor: Williams %R (14) window extremes, 1 line", std::min(wr_scan, wr_queue), n);
  floor_row.operator()<1>("chain alone: RSI (14) averages and reading, 1 line", [&](auto d) { floor_rsi(c.data(), n, 14, d[0]); });

  // Record lines: the floors against the calls writing through Lines<InPlaceFinite, K>.
  namespace mom = indicators_core::momentum;
  const double* hp = h.data();
  const double* lp = l.data();
  const double* cp = c.data();
  const double* vp = v.data();
  const auto time_lines = [&]<std::size_t K>(auto fill) {
    return best_fresh_ms<K>(repeats, n, [&](std::array<double*, K> d) {
      ic::Lines<ic::InPlaceFinite, K> lines(d, n);
      fill(d, lines);
    });
  };

  // The floors with quotients from the reciprocal run where AVX-512 does;
  // Wilder's fused step where FMA does.
  const bool fused_floors = __builtin_cpu_supports("avx512f");
  const bool fused_steps = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");

  // The floors against the calls' values, bit for bit (NaN as NaN), every
  // line: a floor that computed less than the formula would show here.
  std::printf("\nfloors against the calls' values (%zu bars):\n\n", n);
  const auto differing = [&](const Series& want, const Series& got) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const bool both_nan = std::isnan(want[i]) && std::isnan(got[i]);
      differ += !both_nan && std::bit_cast<std::uint64_t>(want[i]) != std::bit_cast<std::uint64_t>(got[i]);
    }
    return differ;
  };
  const auto report = [](const char* what, std::size_t differ) {
    std::printf("| %-28s | %s |\n", what, differ == 0 ? "same bits" : ("DIFFERS at " + std::to_string(differ)).c_str());
  };
  const auto check = [&](const char* what, auto floor, auto call) {
    Series want(n, -1.0);
    Series got(n, -2.0);
    floor(want.data());
    call(std::span<double>(got));
    report(what, differing(want, got));
  };
  // K lines: floor(std::array<double*, K>) against call(Lines<InPlaceFinite, K>&).
  const auto check_lines = [&]<std::size_t K>(const char* what, auto floor, auto call) {
    std::array<Series, K> want, got;
    std::array<double*, K> wd{}, gd{};
    for (std::size_t j = 0; j < K; ++j) {
      want[j].assign(n, -1.0);
      got[j].assign(n, -2.0);
      wd[j] = want[j].data();
      gd[j] = got[j].data();
    }
    floor(wd);
    ic::Lines<ic::InPlaceFinite, K> lines(gd, n);
    call(lines);
    std::size_t differ = 0;
    for (std::size_t j = 0; j < K; ++j) differ += differing(want[j], got[j]);
    report(what, differ);
  };
  check("EMA(20)", [&](double* d) { floor_ema(cp, n, 20, d); },
        [&](std::span<double> o) { ic::ema_into(b.close, 20, o); });
  check("DEMA(20)", [&](double* d) { floor_dema(cp, n, 20, d); },
        [&](std::span<double> o) { (void)ic::trend::dema::dema_into(b.close, 20, o); });
  check("TEMA(20)", [&](double* d) { floor_tema(cp, n, 20, d); },
        [&](std::span<double> o) { (void)ic::trend::tema::tema_into(b.close, 20, o); });
  check("TRIX(15)", [&](double* d) { floor_trix(cp, n, 15, d); },
        [&](std::span<double> o) { (void)ic::trend::trix::trix_into(b.close, 15, o); });
  check("TRIMA(20)", [&](double* d) { floor_trima(cp, n, 20, d); },
        [&](std::span<double> o) { (void)ic::trend::tma::tma_into(b.close, 20, o); });
  check("Williams %R(14), scan", [&](double* d) { floor_williams_r_scan(hp, lp, cp, n, 14, d); },
        [&](std::span<double> o) {
          (void)mom::williams_r_into(b.high, b.low, b.close, mom::WilliamsRConfig{14}, o);
        });
  check("Williams %R(14), queues", [&](double* d) { floor_williams_r_queue(hp, lp, cp, n, 14, d); },
        [&](std::span<double> o) {
          (void)mom::williams_r_into(b.high, b.low, b.close, mom::WilliamsRConfig{14}, o);
        });
  check("StdDev(20)", [&](double* d) { floor_checked_std_dev(cp, n, 20, d); }, [&](std::span<double> o) {
    (void)vol::moving_standard_deviation::mstd_into(b.close, vol::MSTDConfig{20}, o);
  });
  check_lines.operator()<3>("MACD(12,26,9)", [&](auto d) { floor_macd(cp, n, d[0], d[1], d[2]); },
                            [&](auto& lines) { (void)mom::macd_into(b.close, std::nullopt, lines); });
  check_lines.operator()<3>("Bollinger(20,2)", [&](auto d) { floor_bb(cp, n, 20, d[0], d[1], d[2]); },
                            [&](auto& lines) { (void)vol::bollinger_bands::bb_into(b.close, std::nullopt, lines); });
  if (fused_floors) {
    check("StdDev(20), recip. + FMA", [&](double* d) { floor_checked_std_dev_fused(cp, n, 20, d); },
          [&](std::span<double> o) {
            (void)vol::moving_standard_deviation::mstd_into(b.close, vol::MSTDConfig{20}, o);
          });
    check_lines.operator()<3>(
        "Bollinger(20,2), recip. + FMA", [&](auto d) { floor_bb<true>(cp, n, 20, d[0], d[1], d[2]); },
        [&](auto& lines) { (void)vol::bollinger_bands::bb_into(b.close, std::nullopt, lines); });
  }
  check_lines.operator()<2>("ATR(14)", [&](auto d) { floor_atr(hp, lp, cp, n, 14, d[0], d[1]); }, [&](auto& lines) {
    (void)vol::average_true_range::atr_into(b.high, b.low, b.close, std::nullopt, lines);
  });
  if (fused_steps) {
    check_lines.operator()<2>(
        "ATR(14), recip. + FMA", [&](auto d) { floor_atr_fused(hp, lp, cp, n, 14, d[0], d[1]); },
        [&](auto& lines) { (void)vol::average_true_range::atr_into(b.high, b.low, b.close, std::nullopt, lines); });
  }
  check_lines.operator()<3>(
      "ADX(14)", [&](auto d) { floor_adx_with_range(hp, lp, cp, n, 14, d[0], d[1], d[2]); },
      [&](auto& lines) { (void)ic::trend::adx::adx_into(b.high, b.low, b.close, std::nullopt, lines); });
  check("MFI(14)", [&](double* d) { floor_mfi(hp, lp, cp, vp, n, d); },
        [&](std::span<double> o) { ic::volume::mfi::mfi_into(b.high, b.low, b.close, b.volume, std::nullopt, o); });
  check("Ultimate osc(7,14,28)", [&](double* d) { floor_uo(hp, lp, cp, n, d); },
        [&](std::span<double> o) { mom::ultimate_oscillator_into(b.high, b.low, b.close, std::nullopt, o); });
  check("Variance(20)", [&](double* d) { floor_variance(cp, n, 20, d); },
        [&](std::span<double> o) { (void)vol::variance::variance_into(b.close, vol::VarianceConfig{20}, o); });
  check("LinReg(14)", [&](double* d) { floor_linreg(cp, n, 14, 13, d); }, [&](std::span<double> o) {
    (void)ic::trend::linreg::linreg_into(b.close, ic::trend::linreg::LinRegConfig{14, 13}, o);
  });
  check("WMA(20)", [&](double* d) { floor_wma(cp, n, 20, d); },
        [&](std::span<double> o) { (void)ic::trend::detail::checked_wma_into(b.close, 20, o); });

  std::printf("\nrecord lines, %zu bars, best of %d (thread CPU time)\n\n", n, repeats);
  time_row("fresh line: one series written once",
           time_lines.operator()<1>([&](auto d, auto&) { std::fill(d[0], d[0] + n, 1.0); }));
  std::printf("\n| %-28s | %12s | %12s | %5s |\n", "indicator", "floor", "call (lines)", "ratio");
  std::printf("|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(14, '-').c_str(),
              std::string(14, '-').c_str(), std::string(7, '-').c_str());
  pair("MACD(12,26,9), 3 lines",
       time_lines.operator()<3>([&](auto d, auto&) { floor_macd(cp, n, d[0], d[1], d[2]); }),
       time_lines.operator()<3>([&](auto, auto& lines) { (void)mom::macd_into(b.close, std::nullopt, lines); }));
  // The calls are timed once, against both floors below.
  const double bb_call = time_lines.operator()<3>(
      [&](auto, auto& lines) { (void)vol::bollinger_bands::bb_into(b.close, std::nullopt, lines); });
  const double mstd_call = time_lines.operator()<1>([&](auto d, auto&) {
    (void)vol::moving_standard_deviation::mstd_into(b.close, vol::MSTDConfig{20}, std::span<double>(d[0], n));
  });
  pair("Bollinger(20,2), 3 lines",
       time_lines.operator()<3>([&](auto d, auto&) { floor_bb(cp, n, 20, d[0], d[1], d[2]); }), bb_call);
  pair("StdDev(20), 1 line",
       time_lines.operator()<1>([&](auto d, auto&) { floor_checked_std_dev(cp, n, 20, d[0]); }), mstd_call);
  if (fused_floors) {
    // The floors with the quotients from the reciprocal and one FMA
    // correction, as the library's AVX2 / AVX-512 window loops compute them.
    pair("Bollinger(20,2), recip. + FMA",
         time_lines.operator()<3>([&](auto d, auto&) { floor_bb<true>(cp, n, 20, d[0], d[1], d[2]); }), bb_call);
    pair("StdDev(20), recip. + FMA",
         time_lines.operator()<1>([&](auto d, auto&) { floor_checked_std_dev_fused(cp, n, 20, d[0]); }),
         mstd_call);
  }
  pair("Variance(20), 1 line",
       time_lines.operator()<1>([&](auto d, auto&) { floor_variance(cp, n, 20, d[0]); }),
       time_lines.operator()<1>([&](auto d, auto&) {
         (void)vol::variance::variance_into(b.close, vol::VarianceConfig{20}, std::span<double>(d[0], n));
       }));
  pair("LinReg(14), 1 line",
       time_lines.operator()<1>([&](auto d, auto&) { floor_linreg(cp, n, 14, 13, d[0]); }),
       time_lines.operator()<1>([&](auto d, auto&) {
         (void)ic::trend::linreg::linreg_into(b.close, ic::trend::linreg::LinRegConfig{14, 13},
                                              std::span<double>(d[0], n));
       }));
  pair("WMA(20), 1 line",
       time_lines.operator()<1>([&](auto d, auto&) { floor_wma(cp, n, 20, d[0]); }),
       time_lines.operator()<1>([&](auto d, auto&) {
         (void)ic::trend::detail::checked_wma_into(b.close, 20, std::span<double>(d[0], n));
       }));
  const double atr_call = time_lines.operator()<2>([&](auto, auto& lines) {
    (void)vol::average_true_range::atr_into(b.high, b.low, b.close, std::nullopt, lines);
  });
  pair("ATR(14), 2 lines",
       time_lines.operator()<2>([&](auto d, auto&) { floor_atr(hp, lp, cp, n, 14, d[0], d[1]); }), atr_call);
  if (fused_steps) {
    pair("ATR(14), recip. + FMA",
         time_lines.operator()<2>([&](auto d, auto&) { floor_atr_fused(hp, lp, cp, n, 14, d[0], d[1]); }),
         atr_call);
  }
  pair("ADX(14), 3 lines",
       time_lines.operator()<3>([&](auto d, auto&) { floor_adx_with_range(hp, lp, cp, n, 14, d[0], d[1], d[2]); }),
       time_lines.operator()<3>(
           [&](auto, auto& lines) { (void)ic::trend::adx::adx_into(b.high, b.low, b.close, std::nullopt, lines); }));
  pair("Ultimate osc(7,14,28), 1 line",
       time_lines.operator()<1>([&](auto d, auto&) { floor_uo(hp, lp, cp, n, d[0]); }),
       time_lines.operator()<1>([&](auto d, auto&) {
         mom::ultimate_oscillator_into(b.high, b.low, b.close, std::nullopt, std::span<double>(d[0], n));
       }));
  pair("MFI(14), 1 line",
       time_lines.operator()<1>([&](auto d, auto&) { floor_mfi(hp, lp, cp, vp, n, d[0]); }),
       time_lines.operator()<1>([&](auto d, auto&) {
         ic::volume::mfi::mfi_into(b.high, b.low, b.close, b.volume, std::nullopt, std::span<double>(d[0], n));
       }));
  std::printf("\nno floor (one pass whose dependent operations per bar a peer also makes):\n\n");
  time_row("stochastic_oscillator_into(14,3), 2 lines", time_lines.operator()<2>([&](auto, auto& lines) {
             mom::stochastic_oscillator_into(b.high, b.low, b.close, std::nullopt, lines);
           }));
  time_row("aroon_into(25), 2 lines", time_lines.operator()<2>([&](auto, auto& lines) {
             (void)ic::trend::aroon::aroon_into(b.high, b.low, std::nullopt, lines);
           }));

  // The lines that read each input once and write their result once, set
  // against the memory bandwidth: each written into the same line again and
  // again (its pages mapped, as the result buffers of the module are), with
  // the bytes read and written per call. Wall-clock time: the library cuts
  // these passes into ranges that up to four threads compute
  // (Lines::computed_apart), the plain loops run on one.
  std::printf("\none pass, into a line already mapped, %zu bars, best of %d (wall-clock time)\n\n", n, repeats);
  std::printf("| %-44s | %12s | %10s |\n", "pass", "time", "GB/s");
  std::printf("|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(14, '-').c_str(), std::string(12, '-').c_str());
  Series warm(n, 0.0);
  const auto bandwidth_row = [&](const char* name, std::size_t series_moved, const std::function<void()>& pass) {
    pass();
    const double ms = best_ms(repeats, pass, wall_ms);
    const double bytes = static_cast<double>(series_moved * n * sizeof(double));
    std::printf("| %-44s | %9.2f ms | %10.1f |\n", name, ms, bytes / (ms * 1e-3) / 1e9);
    sink(warm);
  };
  bandwidth_row("memcpy of one series (1 read, 1 write)", 2,
                [&] { std::memcpy(warm.data(), c.data(), c.size_bytes()); });
  bandwidth_row("plain (h + l + c) / 3 (3 reads, 1 write)", 4, [&] {
    // Two bars a step (the compiler at -O2 leaves a loop of unknown length
    // scalar, and then its divisions bound it).
    double* d = warm.data();
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
      k::store2(d + i, (k::load2(&h[i]) + k::load2(&l[i]) + k::load2(&c[i])) / k::splat(3.0));
    }
    for (; i < n; ++i) d[i] = (h[i] + l[i] + c[i]) / 3.0;
  });
  bandwidth_row("typical_price_into (3 reads, 1 write)", 4,
                [&] { (void)ic::trend::typical_price::typical_price_into(h, l, c, warm); });
  bandwidth_row("tr_into (3 reads, 1 write)", 4, [&] {
    ic::Lines<ic::InPlaceFinite> line(warm);
    (void)vol::true_range::tr_into(h, l, c, line);
  });
  bandwidth_row("balance_of_power_into (4 reads, 1 write)", 5,
                [&] { (void)ic::trend::balance_of_power::balance_of_power_into(o, h, l, c, warm); });
  bandwidth_row("accumulation_distribution_into (4 r., 1 w.)", 5,
                [&] { ic::volume::accumulation_distribution_into(h, l, c, v, warm); });

  if (threads > 1) {
    std::printf("\nthreads: %d threads, each on its own %zu bars, against the same calls on one thread, best of %d "
                "(wall-clock time)\n\n",
                threads, n, repeats);
    std::printf("| %-40s | %12s | %10s | %7s |\n", "computation", "1 thread", "one round", "stream");
    std::printf("|%s|%s|%s|%s|\n", std::string(42, '-').c_str(), std::string(14, '-').c_str(),
                std::string(12, '-').c_str(), std::string(9, '-').c_str());
    std::vector<Bars> inputs;
    std::vector<strategies_core::StrategyInput> strategy_inputs;
    for (int i = 0; i < threads; ++i) {
      inputs.push_back(make_bars(n, 20240601u + static_cast<unsigned>(i)));
      const Bars& in = inputs.back();
      const auto values = [](const Series& s) { return strategies_core::SeriesValues(s.begin(), s.end()); };
      strategy_inputs.push_back({values(in.close), values(in.open), values(in.high), values(in.low),
                                 values(in.volume), std::nullopt});
    }
    const std::size_t steps = std::max<std::size_t>(n, 1) * 2;
    thread_row("reference: one dependent chain", threads, repeats,
               [&](int) { g_sink = g_sink + chain_arithmetic(steps); });
    if (__builtin_cpu_supports("avx512f")) {
      thread_row("reference: 8-lane chains side by side", threads, repeats,
                 [&](int) { g_sink = g_sink + wide_arithmetic(steps / 8); });
    }
    thread_row("bollinger_bands(20,2)", threads, repeats,
               [&](int i) { sink(vol::bollinger_bands::bb(inputs[static_cast<std::size_t>(i)].close)->upper); });
    thread_row("moving_standard_deviation(20)", threads, repeats, [&](int i) {
      sink(*vol::moving_standard_deviation::mstd(inputs[static_cast<std::size_t>(i)].close, vol::MSTDConfig{20}));
    });
    for (const char* id : {"rsi", "bollinger_bands", "triangle_breakout"}) {
      const strategies_core::StrategyDescriptor* d = strategies_core::strategy_run_map().find(id);
      if (d == nullptr) continue;
      const std::string name = std::string("strategy ") + id;
      thread_row(name.c_str(), threads, repeats, [&](int i) {
        const auto signals = d->run(strategy_inputs[static_cast<std::size_t>(i)], std::nullopt);
        if (signals && !signals->empty()) g_sink = g_sink + (*signals)[signals->size() / 2];
      });
    }
  }
  return 0;
}
