// Reference twins of the fast indicator kernels: one plain loop per
// kernel-based primitive and indicator, written the obvious way (whole
// series at a time, one window or one recursion step after the other, the
// formula's operations in their fixed order). The tests use them as the
// oracle of the vectorised and fused loops in src/indicators: a kernel must
// give exactly the bits its twin gives (any NaN counting as NaN).
//
// Nothing here is tuned; clarity wins over speed everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/buffers.hpp"


namespace reference {

// The library's series container, so that results compare directly.
using Series = velmora_core::BufferVector<double>;

// --- Moving-window primitives ----------------------------------------------

// Simple moving average: one running sum (the entering value added, then the
// leaving one subtracted), NaN values kept out of it and counted; NaN below
// index period - 1 and while a NaN is in the window; a window of one number
// gives that number where the sum is finite.
Series sma(const Series& values, std::size_t period);
// Exponential average: the SMA at period - 1 as the seed, then
// out[i] = out[i-1] * (1 - a) + values[i] * a with a = 2 / (period + 1).
Series ema(const Series& values, std::size_t period);
// Smoothed average: the plain mean of the first window, then
// (out[i-1] * (period - 1) + values[i]) / period.
Series smma(const Series& values, std::size_t period);
// Wilder's running average: the mean of values[0..i] below period, then
// (out[i-1] * (period - 1) + values[i]) / period.
Series rma(const Series& values, std::size_t period);
// Weighted average of each window summed afresh, the oldest value weighing 1
// and the newest `period`, over period * (period + 1) / 2.
Series wma(const Series& values, std::size_t period);
// Population standard deviation of each window, recomputed by the
// running-mean update (d = x - mean; mean = d / k + mean; m2 += (x - mean) * d).
Series std_dev(const Series& values, std::size_t period);
// Running sum with partial sums at the start.
Series moving_sum(const Series& values, std::size_t period);
// Trailing extreme of values[max(0, i-p+1) .. i]: start at the newest value
// (NaN stays NaN), take a window value oldest first when strictly better.
Series trailing_extreme(const Series& values, std::size_t period, bool is_max);
// Extreme of each full window, NaN passed over, from -inf (max) or +inf
// (min); NaN before the first full window.
Series rolling_extreme(const Series& values, std::size_t window, bool is_max);
// Extreme of the trailing window (shortened at the start), NaN passed over,
// the newest of equal extremes kept; -inf (max) or +inf (min) when the window
// holds no number.
Series window_extreme(const Series& values, std::size_t period, bool is_max);
// True range: high - low at bar 0 (and where the previous close is missing),
// then the largest of high - low and the two gaps to the previous close
// floored at 0. Bars past the shorter of lows / closes + 1 stay NaN.
Series true_range(const Series& highs, const Series& lows, const Series& closes);

// --- Line helpers ----------------------------------------------------------

// a - b where neither is NaN, NaN elsewhere (over the shorter length).
Series difference(const Series& a, const Series& b);
// The EMA of `line` restarted at its first defined value, NaN before it.
Series chained_ema(const Series& line, std::size_t period);
// The moving sum of `line` restarted at its first defined value, NaN before
// it.
Series chained_moving_sum(const Series& line, std::size_t period);

// --- Indicators --------------------------------------------------------------

Series rsi(const Series& closes, std::size_t period);

struct Macd {
  Series line, signal, histogram;
};
Macd macd(const Series& closes, std::size_t fast, std::size_t slow, std::size_t signal);

struct Stochastic {
  Series k, d;
};
Stochastic stochastic(const Series& highs, const Series& lows, const Series& closes, std::size_t k_period,
                      std::size_t d_period);
Series williams_r(const Series& highs, const Series& lows, const Series& closes, std::size_t period);
Series ultimate_oscillator(const Series& highs, const Series& lows, const Series& closes, std::size_t p1,
                           std::size_t p2, std::size_t p3);
Series rate_of_change(const Series& closes, std::size_t period);

struct Aroon {
  Series up, down;
};
Aroon aroon(const Series& highs, const Series& lows, std::size_t period);

struct Adx {
  Series plus_di, minus_di, adx;
};
Adx adx(const Series& highs, const Series& lows, const Series& closes, std::size_t period);

Series cci(const Series& highs, const Series& lows, const Series& closes, std::size_t period);
Series linreg(const Series& values, std::size_t period, std::uint32_t offset);
Series typical_price(const Series& highs, const Series& lows, const Series& closes);
Series balance_of_power(const Series& opens, const Series& highs, const Series& lows, const Series& closes);
// Moving sum of close * volume over moving sum of volume; the volume sum of a
// window without any nonzero volume (NaN aside) is 0, and a volume sum of 0
// reads 0; a window of one price reads that price where the quotient is a
// finite nonzero number.
Series vwma(const Series& closes, const Series& volumes, std::size_t period);
// VWAP over `prices`: vwma above, or with sessions (session_length bars; the
// whole input for 0) the differences of the whole input's running sums of
// price * volume and of volume against their values before the session's
// first bar, 0 where the volume difference is 0; a session so far of one
// price reads that price where the quotient is a finite nonzero number.
Series vwap_sessions(const Series& prices, const Series& volumes, std::size_t session_length);
// The projection oscillator and its EMA: least-squares slopes of the highs
// and the lows over each trailing window (x = the bar index, every window
// summed afresh, oldest first; 0 where the determinant is not above 1e-10),
// the projected bands' window extremes, and the close's place between them.
struct ProjectionOscillator {
  Series po, spo;
};
ProjectionOscillator projection_oscillator(const Series& highs, const Series& lows, const Series& closes,
                                           std::size_t period, std::size_t smooth);

struct TripleEma {
  Series e1, e2, e3;
};
TripleEma triple_ema(const Series& values, std::size_t period);
Series dema(const Series& values, std::size_t period);
Series tema(const Series& values, std::size_t period);
Series trix(const Series& values, std::size_t period);
Series trima(const Series& values, std::size_t period);
Series hma(const Series& values, std::size_t period);

struct Bands {
  Series upper, middle, lower;
};
Bands bollinger(const Series& values, std::size_t period, double k);
Series variance(const Series& values, std::size_t period);
Series mean_absolute_deviation(const Series& values, std::size_t period);
Series z_score(const Series& values, std::size_t period);

struct Atr {
  Series tr, atr;
};
Atr atr(const Series& highs, const Series& lows, const Series& closes, std::size_t period);
Bands keltner(const Series& highs, const Series& lows, const Series& closes, std::size_t period);

Series obv(const Series& closes, const Series& volumes);
Series accumulation_distribution(const Series& highs, const Series& lows, const Series& closes,
                                 const Series& volumes);
Series mfi(const Series& highs, const Series& lows, const Series& closes, const Series& volumes, std::size_t period);

}  // namespace reference
