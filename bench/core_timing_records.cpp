// Floors of the indicators that answer several lines (and of the per-window
// deviation), set against the library writing the same lines the way a
// Python call does: into fresh memory, chunk by chunk, each chunk's
// non-finite values rewritten as NaN (`..._into` with CallerLines).
//
// A floor is a tight loop of the indicator's formula alone: no warm-up
// branches, no NaN rules, no chunks, its lines written once into fresh memory
// as a call must. Times are the timing thread's CPU time, best of the
// repeats, on 1,000,000 seeded random-walk bars.
//
// Build and run from the repository root after building build/bench (or any
// build directory holding the static libraries):
//   bash bench/core_timing_records.sh [build-dir] [bars] [repeats]
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <time.h>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/momentum/ultimate_oscillator.hpp"
#include "indicators/trend/adx.hpp"
#include "indicators/trend/aroon.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volume/mfi.hpp"

namespace {

namespace ic = indicators_core;
namespace k = indicators_core::kernels;
using ic::Series;

struct Bars {
  Series high, low, close, volume;
};

Bars make_bars(std::size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> step(0.0, 0.001);
  std::normal_distribution<double> wick(0.0, 0.0008);
  std::uniform_real_distribution<double> vol(1e5, 1e6);
  Bars b;
  for (auto* s : {&b.high, &b.low, &b.close, &b.volume}) s->resize(n);
  double log_price = std::log(100.0);
  double prev = 100.0;
  for (std::size_t i = 0; i < n; ++i) {
    log_price += step(rng);
    const double c = std::exp(log_price);
    b.close[i] = c;
    b.high[i] = std::max(prev, c) * (1.0 + std::fabs(wick(rng)));
    b.low[i] = std::min(prev, c) * (1.0 - std::fabs(wick(rng)));
    b.volume[i] = vol(rng);
    prev = c;
  }
  return b;
}

volatile double g_sink = 0.0;

double thread_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double best_ms(int repeats, const std::function<void()>& fn) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const double t0 = thread_ms();
    fn();
    best = std::min(best, thread_ms() - t0);
  }
  return best;
}

// K fresh lines of n values, advised for huge pages as NumPy advises its
// large arrays; freed when the timed call ends, as a dropped result is.
template <std::size_t K>
struct Fresh {
  explicit Fresh(std::size_t n) {
    for (auto& p : lines) {
      p.reset(new double[n]);
      ic::advise_huge_pages(p.get(), n * sizeof(double));
    }
  }
  std::array<double*, K> data() {
    std::array<double*, K> d{};
    for (std::size_t i = 0; i < K; ++i) d[i] = lines[i].get();
    return d;
  }
  std::array<std::unique_ptr<double[]>, K> lines;
};

// --- floors ---------------------------------------------------------------

// MACD: two exponential averages, their difference, its exponential average
// and the histogram; prev * (1 - a) + x * a each.
[[gnu::noinline]] void floor_macd(const double* x, std::size_t n, double* line, double* sig, double* hist) {
  const double af = 2.0 / 13.0, bf = 1.0 - af;
  const double as = 2.0 / 27.0, bs = 1.0 - as;
  const double ag = 2.0 / 10.0, bg = 1.0 - ag;
  double f = x[0], s = x[0], g = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    f = f * bf + x[i] * af;
    s = s * bs + x[i] * as;
    const double m = f - s;
    g = g * bg + m * ag;
    line[i] = m;
    sig[i] = g;
    hist[i] = m - g;
  }
}

// Bollinger bands: the deviation of every window (the widest window loop,
// the divisions of the running-mean update fixed by the formula), the
// running mean and the two bands.
[[gnu::noinline]] void floor_bb(const double* x, std::size_t n, std::size_t p, double* upper, double* middle,
                                double* lower) {
  k::std_dev_windows(x, n - p + 1, p, upper + p - 1);
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < p; ++i) sum += x[i];
  const double pf = static_cast<double>(p);
  for (std::size_t i = p - 1; i < n; ++i) {
    sum += x[i];
    const double mid = sum / pf;
    sum -= x[i + 1 - p];
    const double sd = upper[i];
    middle[i] = mid;
    upper[i] = sd * 2.0 + mid;
    lower[i] = mid - sd * 2.0;
  }
}

// ATR: the true range and its Wilder average, (prev * (p - 1) + tr) / p.
[[gnu::noinline]] void floor_atr(const double* h, const double* l, const double* c, std::size_t n, std::size_t p,
                                 double* tr, double* atr) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  tr[0] = atr[0] = h[0] - l[0];
  double prev = atr[0];
  for (std::size_t i = 1; i < n; ++i) {
    tr[i] = k::true_range_at(h, l, c, i);
    prev = (prev * pm1 + tr[i]) / pf;
    atr[i] = prev;
  }
}

// ADX: Wilder averages of the range and both movements, the DI lines, DX and
// its Wilder average (four divisions of averages and three of readings).
[[gnu::noinline]] void floor_adx(const double* h, const double* l, const double* c, std::size_t n, std::size_t p,
                                 double* plus, double* minus, double* adx) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  double s_tr = 1.0, s_p = 0.0, s_m = 0.0, s_dx = 0.0;
  plus[0] = minus[0] = adx[0] = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double tr = k::true_range_at(h, l, c, i);
    const double up = h[i] - h[i - 1];
    const double down = l[i - 1] - l[i];
    // The movements as bit masks, not branches (their direction is a coin
    // toss).
    const std::uint64_t pm = std::uint64_t{0} - static_cast<std::uint64_t>((up > 0.0) & (up > down));
    const std::uint64_t mm = std::uint64_t{0} - static_cast<std::uint64_t>((down > up) & (down > 0.0));
    const double pdm = std::bit_cast<double>(std::bit_cast<std::uint64_t>(up) & pm);
    const double mdm = std::bit_cast<double>(std::bit_cast<std::uint64_t>(down) & mm);
    s_tr = (s_tr * pm1 + tr) / pf;
    s_p = (s_p * pm1 + pdm) / pf;
    s_m = (s_m * pm1 + mdm) / pf;
    const double pdi = s_p / s_tr * 100.0;
    const double mdi = s_m / s_tr * 100.0;
    const double sum = pdi + mdi;
    const double dx = sum > 0.0 ? std::fabs(pdi - mdi) / sum * 100.0 : 0.0;
    s_dx = (s_dx * pm1 + dx) / pf;
    plus[i] = pdi;
    minus[i] = mdi;
    adx[i] = s_dx;
  }
}

// Ultimate oscillator: per window (7, 14, 28) the mean buying pressure and
// the mean true range (two divisions) and their ratio (one more), then the
// weighted reading (one more): ten divisions a bar. The last 32 bars wait in
// rings for the bar at which they leave their windows.
[[gnu::noinline]] void floor_uo(const double* h, const double* l, const double* c, std::size_t n, double* out) {
  const std::size_t ps[3] = {7, 14, 28};
  double bp_sum[3] = {}, tr_sum[3] = {};
  double bp[32], tr[32];
  for (std::size_t i = 0; i < n; ++i) {
    const double close = c[i == 0 ? 0 : i - 1];
    const double true_low = close < l[i] ? close : l[i];
    const double bp_i = c[i] - true_low;
    const double tr_i = i == 0 ? h[0] - l[0] : k::true_range_at(h, l, c, i);
    double avg[3];
    for (int w = 0; w < 3; ++w) {
      bp_sum[w] += bp_i;
      tr_sum[w] += tr_i;
      if (i >= ps[w]) {
        bp_sum[w] -= bp[(i - ps[w]) & 31];
        tr_sum[w] -= tr[(i - ps[w]) & 31];
      }
      const double pf = static_cast<double>(ps[w]);
      avg[w] = (bp_sum[w] / pf) / (tr_sum[w] / pf);
    }
    bp[i & 31] = bp_i;
    tr[i & 31] = tr_i;
    out[i] = (4.0 * avg[0] + 2.0 * avg[1] + avg[2]) * 100.0 / 7.0;
  }
}

// Money flow index: typical price, raw flow split by direction, two moving
// sums (the flows of the last 16 bars in rings) and
// 100 - 100 / (1 + positive / negative).
[[gnu::noinline]] void floor_mfi(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                                 double* out) {
  constexpr std::size_t p = 14;
  double pos[16], neg[16];
  double ps = 0.0, ns = 0.0, prev_tp = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double tp = (h[i] + l[i] + c[i]) / 3.0;
    const double raw = tp * v[i];
    // The direction as a bit mask, not a branch (it is a coin toss).
    const std::uint64_t rising = std::uint64_t{0} - static_cast<std::uint64_t>((i == 0) | (tp >= prev_tp));
    prev_tp = tp;
    const double up = std::bit_cast<double>(std::bit_cast<std::uint64_t>(raw) & rising);
    const double down = std::bit_cast<double>(std::bit_cast<std::uint64_t>(raw) & ~rising);
    ps += up;
    ns += down;
    if (i >= p) {
      ps -= pos[(i - p) & 15];
      ns -= neg[(i - p) & 15];
    }
    pos[i & 15] = up;
    neg[i & 15] = down;
    out[i] = 100.0 - 100.0 / (1.0 + ps / ns);
  }
}

void row(const char* name, double ms) { std::printf("| %-52s | %9.2f ms |\n", name, ms); }

void pair(const char* what, double floor_ms, double call_ms) {
  std::printf("| %-28s | %9.2f ms | %9.2f ms | %5.2f |\n", what, floor_ms, call_ms, call_ms / floor_ms);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? static_cast<std::size_t>(std::stoull(argv[1])) : 1000000;
  const int repeats = argc > 2 ? std::stoi(argv[2]) : 7;
  const Bars b = make_bars(n, 20240601u);
  const double* h = b.high.data();
  const double* l = b.low.data();
  const double* c = b.close.data();
  const double* v = b.volume.data();
  namespace vol = indicators_core::volatility;
  namespace mom = indicators_core::momentum;

  const auto time_lines = [&](auto fill, auto tag) {
    constexpr std::size_t K = decltype(tag)::value;
    return best_ms(repeats, [&] {
      Fresh<K> fresh(n);
      ic::CallerLines<K> lines(fresh.data(), n);
      fill(fresh.data(), lines);
      g_sink = g_sink + fresh.lines[K - 1][n / 2];
    });
  };
  using one = std::integral_constant<std::size_t, 1>;
  using two = std::integral_constant<std::size_t, 2>;
  using three = std::integral_constant<std::size_t, 3>;

  std::printf("record lines, %zu bars, best of %d (thread CPU time)\n\n", n, repeats);
  row("fresh line: one series written once", time_lines([&](auto d, auto&) { std::fill(d[0], d[0] + n, 1.0); }, one{}));
  std::printf("\n| %-28s | %12s | %12s | %5s |\n", "indicator", "floor", "call (lines)", "ratio");
  std::printf("|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(14, '-').c_str(),
              std::string(14, '-').c_str(), std::string(7, '-').c_str());

  pair("MACD(12,26,9), 3 lines",
       time_lines([&](auto d, auto&) { floor_macd(c, n, d[0], d[1], d[2]); }, three{}),
       time_lines([&](auto, auto& lines) { (void)mom::macd_into(b.close, std::nullopt, lines); }, three{}));
  pair("Bollinger(20,2), 3 lines",
       time_lines([&](auto d, auto&) { floor_bb(c, n, 20, d[0], d[1], d[2]); }, three{}),
       time_lines([&](auto, auto& lines) { (void)vol::bollinger_bands::bb_into(b.close, std::nullopt, lines); },
                  three{}));
  pair("StdDev(20), 1 line",
       time_lines([&](auto d, auto&) { k::std_dev_windows(c, n - 19, 20, d[0] + 19); }, one{}),
       time_lines([&](auto d, auto&) {
         (void)vol::moving_standard_deviation::mstd_into(b.close, vol::MSTDConfig{20}, std::span<double>(d[0], n));
       }, one{}));
  pair("ATR(14), 2 lines",
       time_lines([&](auto d, auto&) { floor_atr(h, l, c, n, 14, d[0], d[1]); }, two{}),
       time_lines([&](auto, auto& lines) {
         (void)vol::average_true_range::atr_into(b.high, b.low, b.close, std::nullopt, lines);
       }, two{}));
  pair("ADX(14), 3 lines",
       time_lines([&](auto d, auto&) { floor_adx(h, l, c, n, 14, d[0], d[1], d[2]); }, three{}),
       time_lines([&](auto, auto& lines) { (void)ic::trend::adx::adx_into(b.high, b.low, b.close, std::nullopt, lines); },
                  three{}));
  pair("Ultimate osc(7,14,28), 1 line",
       time_lines([&](auto d, auto&) { floor_uo(h, l, c, n, d[0]); }, one{}),
       best_ms(repeats, [&] {
         const Series s = mom::ultimate_oscillator(b.high, b.low, b.close);
         g_sink = g_sink + s[n / 2];
       }));
  pair("MFI(14), 1 line",
       time_lines([&](auto d, auto&) { floor_mfi(h, l, c, v, n, d[0]); }, one{}),
       best_ms(repeats, [&] {
         const Series s = ic::volume::mfi::mfi(b.high, b.low, b.close, b.volume);
         g_sink = g_sink + s[n / 2];
       }));
  std::printf("\nno floor (one pass whose dependent operations per bar a peer also makes):\n\n");
  row("stochastic_oscillator_into(14,3), 2 lines", time_lines([&](auto, auto& lines) {
        mom::stochastic_oscillator_into(b.high, b.low, b.close, std::nullopt, lines);
      }, two{}));
  row("aroon_into(25), 2 lines", time_lines([&](auto, auto& lines) {
        (void)ic::trend::aroon::aroon_into(b.high, b.low, std::nullopt, lines);
      }, two{}));
  return 0;
}
