// Times the indicator library alone, without Python, on 1,000,000 bars, and
// the two steps of the Python call road that depend on the length of the
// series: copying an input series into an owned vector, and writing a result
// series through a JSON value (what dict results do).  Set against the
// Python timings of bench/compare.py this separates the cost of the
// computation from the cost of getting data in and out.
//
// Times are the CPU time of the timing thread (best of the repeats), so that
// other work on a loaded machine inflates them less than wall-clock time
// would. The "floor" rows time tight loops of a recurrence's formula alone
// (no allocation, no warm-up, the result kept in a reused buffer): what a
// call whose every bar waits for the previous one cannot beat. Each floor
// writes its lines into fresh memory, as every call must (the cost of one
// fresh line alone is the "fresh line" row). The window loops are timed at
// every vector width the processor runs.
//
// Build and run from the repository root after building build/bench:
//   bash bench/core_timing.sh
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "core/json.hpp"
#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"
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

namespace {

using indicators_core::Series;
using indicators_core::SeriesView;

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

double best_ms(int repeats, const std::function<void()>& fn) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const double t0 = thread_ms();
    fn();
    best = std::min(best, thread_ms() - t0);
  }
  return best;
}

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

// The exponential average, prev * (1 - a) + x * a.
[[gnu::noinline]] void floor_ema(const double* x, std::size_t n, std::size_t p, double* out) {
  const double a = 2.0 / (static_cast<double>(p) + 1.0);
  const double b = 1.0 - a;
  double prev = x[0];
  for (std::size_t i = 0; i < n; ++i) {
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

// The true range of bar i >= 1.
inline double true_range(const double* h, const double* l, const double* c, std::size_t i) {
  const double hl = h[i] - l[i];
  const double hc = std::max(h[i] - c[i - 1], 0.0);
  const double lc = std::max(c[i - 1] - l[i], 0.0);
  return std::max(std::max(hl, hc), lc);
}

// ATR: the true range and its Wilder average, two lines.
[[gnu::noinline]] void floor_atr(const double* h, const double* l, const double* c, std::size_t n, std::size_t p,
                                 double* tr, double* atr) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  tr[0] = atr[0] = h[0] - l[0];
  double prev = atr[0];
  for (std::size_t i = 1; i < n; ++i) {
    tr[i] = true_range(h, l, c, i);
    prev = (prev * pm1 + tr[i]) / pf;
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
    atr = (atr * pm1 + true_range(h, l, c, i)) / pf;
    ema = ema * b + c[i] * a;
    const double band = 2.0 * atr;
    middle[i] = ema;
    upper[i] = ema + band;
    lower[i] = ema - band;
  }
}

// ADX: three Wilder averages of the range and the movements, the DI lines
// and the Wilder average of DX (the true range given).
[[gnu::noinline]] void floor_adx(const double* hi, const double* lo, const double* tr, std::size_t n, std::size_t p, double* plus,
               double* minus, double* adx) {
  const double pf = static_cast<double>(p);
  const double pm1 = static_cast<double>(p - 1);
  double s_tr = 1.0, s_p = 0.0, s_m = 0.0, s_dx = 0.0;
  plus[0] = minus[0] = adx[0] = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double up = hi[i] - hi[i - 1];
    const double down = lo[i - 1] - lo[i];
    const double pdm = up > 0.0 && up > down ? up : 0.0;
    const double mdm = down > up && down > 0.0 ? down : 0.0;
    s_tr = (s_tr * pm1 + tr[i]) / pf;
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

// DEMA, TEMA and TRIX: two or three exponential averages chained in one
// pass, the same recurrence as floor_ema per stage, and the output formula.
[[gnu::noinline]] void floor_dema(const double* x, std::size_t n, std::size_t p, double* out) {
  const double a = 2.0 / (static_cast<double>(p) + 1.0);
  const double b = 1.0 - a;
  double e1 = x[0];
  double e2 = x[0];
  for (std::size_t i = 0; i < n; ++i) {
    e1 = e1 * b + x[i] * a;
    e2 = e2 * b + e1 * a;
    out[i] = (e1 + e1) - e2;
  }
}

[[gnu::noinline]] void floor_tema(const double* x, std::size_t n, std::size_t p, double* out) {
  const double a = 2.0 / (static_cast<double>(p) + 1.0);
  const double b = 1.0 - a;
  double e1 = x[0];
  double e2 = x[0];
  double e3 = x[0];
  for (std::size_t i = 0; i < n; ++i) {
    e1 = e1 * b + x[i] * a;
    e2 = e2 * b + e1 * a;
    e3 = e3 * b + e2 * a;
    out[i] = (3.0 * e1 - 3.0 * e2) + e3;
  }
}

[[gnu::noinline]] void floor_trix(const double* x, std::size_t n, std::size_t p, double* out) {
  const double a = 2.0 / (static_cast<double>(p) + 1.0);
  const double b = 1.0 - a;
  double e1 = x[0];
  double e2 = x[0];
  double e3 = x[0];
  for (std::size_t i = 0; i < n; ++i) {
    const double prev = e3;
    e1 = e1 * b + x[i] * a;
    e2 = e2 * b + e1 * a;
    e3 = e3 * b + e2 * a;
    out[i] = (e3 - prev) / prev;
  }
}

// TRIMA: a running mean of a running mean (two sums, two quotients per
// bar), the inner means waiting in a ring for the bar at which they leave.
[[gnu::noinline]] void floor_trima(const double* x, std::size_t n, std::size_t p, double* out) {
  const std::size_t p1 = p / 2 + 1;
  const std::size_t p2 = p - p / 2;
  const double pf1 = static_cast<double>(p1);
  const double pf2 = static_cast<double>(p2);
  std::vector<double> ring(p2, 0.0);
  double s1 = 0.0;
  double s2 = 0.0;
  std::size_t slot = 0;
  for (std::size_t i = p1; i < n; ++i) {
    s1 += x[i];
    s1 -= x[i - p1];
    const double m = s1 / pf1;
    s2 += m;
    s2 -= ring[slot];
    ring[slot] = m;
    if (++slot == p2) slot = 0;
    out[i] = s2 / pf2;
  }
}

void row(const char* name, double ms, std::size_t n) {
  std::printf("| %-44s | %9.2f ms | %7.1f Mbar/s |\n", name, ms, static_cast<double>(n) / ms / 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? static_cast<std::size_t>(std::stoull(argv[1])) : 1000000;
  const int repeats = argc > 2 ? std::stoi(argv[2]) : 7;
  const Bars b = make_bars(n, 20240601u);
  const SeriesView o(b.open), h(b.high), l(b.low), c(b.close), v(b.volume);
  namespace ic = indicators_core;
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

  namespace k = indicators_core::kernels;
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
  {
    const auto fresh = [n] {
      std::unique_ptr<double[]> p(new double[n]);
      ic::advise_huge_pages(p.get(), n * sizeof(double));
      return p;
    };
    const Series tr = *vol::true_range::tr(h, l, c);
    row("fresh line: one series written once", best_ms(repeats, [&] {
          auto out = fresh();
          std::fill(out.get(), out.get() + n, 1.0);
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: Wilder average (14), 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          floor_wilder(tr.data(), n, 14, out.get());
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: ATR (14), 2 lines", best_ms(repeats, [&] {
          auto o1 = fresh();
          auto o2 = fresh();
          floor_atr(h.data(), l.data(), c.data(), n, 14, o1.get(), o2.get());
          g_sink = g_sink + o2[n / 2];
        }), n);
    row("floor: Keltner (20), 3 lines", best_ms(repeats, [&] {
          auto o1 = fresh();
          auto o2 = fresh();
          auto o3 = fresh();
          floor_keltner(h.data(), l.data(), c.data(), n, 20, o1.get(), o2.get(), o3.get());
          g_sink = g_sink + o3[n / 2];
        }), n);
    row("floor: exponential average (20), 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          floor_ema(c.data(), n, 20, out.get());
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: DEMA (20), 2 chained averages, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          floor_dema(c.data(), n, 20, out.get());
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: TEMA (20), 3 chained averages, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          floor_tema(c.data(), n, 20, out.get());
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: TRIX (15), 3 chained averages, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          floor_trix(c.data(), n, 15, out.get());
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: TRIMA (20), 2 running means, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          floor_trima(c.data(), n, 20, out.get());
          g_sink = g_sink + out[n / 2];
        }), n);
    // The windows recomputed per bar: the vectorised window loops alone
    // (widest vectors), written into fresh memory as the calls write them.
    row("floor: WMA (20) windows, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          k::wma_windows(c.data(), n - 19, 20, out.get() + 19);
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: variance (20) windows + finite check, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          (void)vol::variance::variance_into(c, vol::VarianceConfig{20}, std::span<double>(out.get(), n));
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: LinReg (14) windows + finite check, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          (void)ic::trend::linreg::linreg_into(c, ic::trend::linreg::LinRegConfig{14, 13}, std::span<double>(out.get(), n));
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: Williams %R (14) window extremes, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          (void)ic::momentum::williams_r_into(h, l, c, ic::momentum::WilliamsRConfig{14}, std::span<double>(out.get(), n));
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: RSI (14) averages and reading, 1 line", best_ms(repeats, [&] {
          auto out = fresh();
          floor_rsi(c.data(), n, 14, out.get());
          g_sink = g_sink + out[n / 2];
        }), n);
    row("floor: ADX (14), 3 lines", best_ms(repeats, [&] {
          auto o1 = fresh();
          auto o2 = fresh();
          auto o3 = fresh();
          floor_adx(h.data(), l.data(), tr.data(), n, 14, o1.get(), o2.get(), o3.get());
          g_sink = g_sink + o3[n / 2];
        }), n);
  }
  return 0;
}
