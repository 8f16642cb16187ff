// Times the indicator library alone, without Python, on 1,000,000 bars, and
// the two steps of the Python call road that depend on the length of the
// series: copying an input series into an owned vector, and writing a result
// series through a JSON value (what dict results do).  Set against the
// Python timings of bench/compare.py this separates the cost of the
// computation from the cost of getting data in and out.
//
// Build and run from the repository root after building build/bench:
//   bash bench/core_timing.sh
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "indicators/internal.hpp"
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

double best_ms(int repeats, const std::function<void()>& fn) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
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

  row("sma_internal(20)", best_ms(repeats, [&] { sink(ic::sma_internal(c, 20)); }), n);
  row("ema_internal(20)", best_ms(repeats, [&] { sink(ic::ema_internal(c, 20)); }), n);
  row("wma_internal(20)", best_ms(repeats, [&] { sink(ic::wma_internal(c, 20)); }), n);
  row("rsi(14)", best_ms(repeats, [&] { sink(ic::momentum::rsi(c, ic::momentum::RSIConfig{14})); }), n);
  row("macd(12,26,9)", best_ms(repeats, [&] { sink(ic::momentum::macd(c)->macd); }), n);
  row("stochastic_oscillator(14,3)", best_ms(repeats, [&] { sink(ic::momentum::stochastic_oscillator(h, l, c).k); }), n);
  row("williams_r(14)", best_ms(repeats, [&] { sink(*ic::momentum::williams_r(h, l, c)); }), n);
  row("adx(14)", best_ms(repeats, [&] { sink(ic::trend::adx::adx(h, l, c)->adx); }), n);
  row("aroon(25)", best_ms(repeats, [&] { sink(ic::trend::aroon::aroon(h, l)->up); }), n);
  row("cci(20)", best_ms(repeats, [&] { sink(*ic::trend::cci::cci(h, l, c)); }), n);
  row("linreg(14)", best_ms(repeats, [&] { sink(*ic::trend::linreg::linreg(c)); }), n);
  row("bollinger bands(20,2)", best_ms(repeats, [&] { sink(vol::bollinger_bands::bb(c)->upper); }), n);
  row("atr(14)", best_ms(repeats, [&] { sink(vol::average_true_range::atr(h, l, c)->atr_line); }), n);
  row("keltner_channel(20)", best_ms(repeats, [&] { sink(vol::keltner_channel::kc(h, l, c)->upper); }), n);
  row("donchian_channel(20)", best_ms(repeats, [&] { sink(vol::donchian_channel::dc(c, 20)->upper); }), n);
  row("moving_standard_deviation(20)", best_ms(repeats, [&] {
        sink(*vol::moving_standard_deviation::mstd(c, vol::MSTDConfig{20}));
      }), n);
  row("obv", best_ms(repeats, [&] { sink(ic::volume::obv::obv(c, v)); }), n);
  row("mfi(14)", best_ms(repeats, [&] { sink(ic::volume::mfi::mfi(h, l, c, v)); }), n);
  row("vwap(14)", best_ms(repeats, [&] { sink(ic::volume::vwap::vwap(h, l, c, v)); }), n);
  row("chaikin_money_flow(20)", best_ms(repeats, [&] {
        sink(ic::volume::chaikin_money_flow::chaikin_money_flow(h, l, c, v, 20));
      }), n);
  return 0;
}
