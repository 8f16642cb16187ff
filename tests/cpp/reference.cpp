/*
 * Computes technical-analysis series over vectors of doubles, with NaN marking bars that have no
 * reading. Window primitives (simple, exponential, smoothed, weighted and running averages,
 * deviations, moving sums, window extremes and the true range) are the building blocks, and every
 * indicator below composes them. chained_ema and chained_moving_sum restart a primitive at a
 * derived line's first defined bar, so its leading NaNs do not spoil the whole result. Several
 * functions then correct their output so that a window of one repeated value returns exactly that
 * value (adding +0.0 turns -0 into +0), and an all-zero window sums to exactly 0 rather than to
 * rounding residue. Every function is pure: it reads its inputs by const reference, keeps no state
 * between calls and returns new series.
 */
#include "reference.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace reference {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Runs fn over `line` from its first defined value on; NaN before it.
template <class Fn>
Series from_first_defined(const Series& line, std::size_t period, Fn fn) {
  Series out(line.size(), NaN);
  // Skip the leading NaNs; j ends at the first defined index, or at size() when there is none.
  std::size_t j = 0;
  while (j < line.size() && std::isnan(line[j])) ++j;
  // An all-NaN line comes back as all NaN, and fn is never called.
  if (j == line.size()) return out;
  // fn sees only the tail, so its warm-up starts at j. With the first defined value at index 5 and
  // an EMA period of 3, the first output lands at 5 + 2 = 7.
  const Series tail = fn(Series(line.begin() + static_cast<std::ptrdiff_t>(j), line.end()), period);
  // The tail result is written back at offset j, so fn must return a series as long as its input;
  // ema and moving_sum both do.
  for (std::size_t k = 0; k < tail.size(); ++k) out[j + k] = tail[k];
  return out;
}

// ((close - low) - (high - close)) / range, 0 for a flat (or NaN) range.
double money_flow_multiplier(double high, double low, double close) {
  const double range = high - low;
  // The negated test also catches a NaN range. For example, high 10, low 8 and close 9.5 give (1.5
  // - 0.5) / 2 = 0.5.
  if (!(std::fabs(range) > 1e-10)) return 0.0;
  return ((close - low) - (high - close)) / range;
}

// (p - held) / p * 100, held counting the bars the extreme kept its value.
Series held_line(const Series& extreme, double p) {
  Series out(extreme.size());
  double held = 0.0;
  for (std::size_t i = 0; i < extreme.size(); ++i) {
    // held restarts at 0 whenever the extreme changes; a NaN extreme never equals its predecessor,
    // so it also restarts. For p = 5, extremes 7, 7, 7, 8 give held 0, 1, 2, 0 and readings 100,
    // 80, 60, 100.
    if (i > 0) held = extreme[i] == extreme[i - 1] ? held + 1.0 : 0.0;
    out[i] = (p - held) / p * 100.0;
  }
  return out;
}

}  // namespace

// --- Moving-window primitives ----------------------------------------------

Series sma(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  // A period of 0, or one longer than the series, leaves every bar NaN.
  if (period == 0 || period > n) return out;
  const double p = static_cast<double>(period);
  double sum = 0.0;
  std::size_t nan_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // nan_count tracks the NaNs inside the window, so any window holding a NaN stays NaN while the
    // sum holds only the defined values.
    if (std::isnan(values[i])) {
      ++nan_count;
    } else {
      sum += values[i];
    }
    // Take out the value that has just left the window, keeping sum and nan_count in step with the
    // last `period` bars.
    if (i >= period) {
      const double leaving = values[i - period];
      if (std::isnan(leaving)) {
        --nan_count;
      } else {
        sum -= leaving;
      }
    }
    // The first reading is at bar period - 1, once a full window exists.
    if (i + 1 >= period && nan_count == 0) out[i] = sum / p;
  }
  // A window of one number averages to that number (+0 for zeros), where the
  // sum is finite.
  std::size_t run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // run counts the equal values ending at i. Once run reaches period, the whole window is one
    // number, so the running sum's rounding residue is replaced by that value; an overflowed,
    // non-finite result is left as it is.
    run = i > 0 && values[i] == values[i - 1] ? run + 1 : 1;
    if (run >= period && std::isfinite(out[i])) out[i] = values[i] + 0.0;
  }
  return out;
}

Series ema(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  // An empty input gives an empty series; a period of 0 gives all NaN.
  if (n == 0) return {};
  if (period == 0) return Series(n, NaN);
  Series out(n, NaN);
  // Of the SMA values, only the one at bar period - 1 survives as the seed, because the loop below
  // overwrites every later bar.
  const Series seed = sma(values, period);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(seed[i])) out[i] = seed[i];
  }
  if (n > period) {
    // The smoothing factor: period 9 gives a = 0.2 and b = 0.8.
    const double a = 2.0 / (static_cast<double>(period) + 1.0);
    const double b = 1.0 - a;
    // A value equal to the average keeps it.
    for (std::size_t i = period - 1; i + 1 < n; ++i) {
      const double kept = out[i] * b;
      const double added = values[i + 1] * a;
      // Writes bar i + 1 from bar i, so a NaN seed or a NaN value carries forward to every later
      // bar.
      out[i + 1] = values[i + 1] == out[i] ? out[i] : kept + added;
    }
  }
  return out;
}

Series smma(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  // A period of 0, or fewer bars than one window, gives all NaN.
  if (period == 0 || n < period) return out;
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  double sum = 0.0;
  bool one_number = true;
  for (std::size_t i = 0; i < period; ++i) {
    sum += values[i];
    // one_number stays true only while every seed value equals the first one.
    one_number = one_number && values[i] == values[0];
  }
  // The mean of one number repeated is that number (a sum that overflowed
  // kept); a value equal to the average keeps it.
  const double mean = sum / p;
  out[period - 1] = one_number && std::isfinite(mean) ? values[period - 1] + 0.0 : mean;
  for (std::size_t i = period; i < n; ++i) {
    // Recursive smoothing: for p = 14, a previous value of 10 and a new value of 24 give (130 +
    // 24) / 14 = 11.
    out[i] = values[i] == out[i - 1] ? out[i - 1] : (out[i - 1] * p_minus_1 + values[i]) / p;
  }
  return out;
}

Series rma(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  // Unlike smma, rma fills the warm-up bars with the running mean instead of NaN. For period 3 and
  // values 2, 4, 6 it gives 2, 3, 4, then (4 * 2 + v) / 3 from then on.
  if (period == 0) return Series(n, NaN);
  Series out(n);
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  double sum = 0.0;
  bool one_number = true;
  for (std::size_t i = 0; i < n; ++i) {
    if (i < period) {
      // The running mean, the number itself while every value so far is
      // one number (a sum that overflowed kept).
      sum += values[i];
      one_number = one_number && values[i] == values[0];
      const double mean = sum / static_cast<double>(i + 1);
      out[i] = one_number && std::isfinite(mean) ? values[i] + 0.0 : mean;
    } else {
      // A value equal to the average keeps it.
      out[i] = values[i] == out[i - 1] ? out[i - 1] : (out[i - 1] * p_minus_1 + values[i]) / p;
    }
  }
  return out;
}

Series wma(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  if (period == 0 || period > n) return out;
  // The sum of the weights 1 to period: period 4 gives 10.
  const double denom = static_cast<double>(period * (period + 1) / 2);
  for (std::size_t e = period - 1; e < n; ++e) {
    const std::size_t start = e + 1 - period;
    double sum = 0.0;
    // The oldest value weighs 1 and the newest weighs period. For window 1, 2, 3 that is (1 + 4 +
    // 9) / 6. Each window is summed afresh, so a NaN affects only the windows that hold it.
    for (std::size_t k = 0; k < period; ++k) sum += static_cast<double>(k + 1) * values[start + k];
    out[e] = sum / denom;
  }
  return out;
}

Series std_dev(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  if (period == 0 || period > n) return out;
  const double p = static_cast<double>(period);
  // Each window uses a fresh Welford pass and divides by period, which gives the population
  // deviation. For the window 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5 and m2 is 32, so the result is
  // sqrt(4) = 2.
  for (std::size_t e = period - 1; e < n; ++e) {
    const std::size_t start = e + 1 - period;
    double mean = 0.0;
    double m2 = 0.0;
    for (std::size_t k = 1; k <= period; ++k) {
      const double x = values[start + k - 1];
      const double d = x - mean;
      mean = d / static_cast<double>(k) + mean;
      m2 += (x - mean) * d;
    }
    // A NaN anywhere in the window makes the mean NaN, and the bar stays NaN.
    if (!std::isnan(mean)) out[e] = std::sqrt(m2 / p);
  }
  return out;
}

// There is no warm-up: the first period - 1 bars hold partial sums. Period 3 over 1, 2, 3, 4 gives
// 1, 3, 6, 9. A NaN, once added, keeps the sum NaN for the rest of the series, because subtracting
// it later cannot clear it.
Series moving_sum(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += values[i];
    if (i >= period) sum -= values[i - period];
    out[i] = sum;
  }
  return out;
}

namespace {

// True where the window of `period` values ending at i (fewer at the start)
// holds no nonzero value; a NaN counts as nonzero.
std::vector<bool> zero_windows(const Series& values, std::size_t period) {
  std::vector<bool> out(values.size());
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // NaN != 0.0 is true, so a NaN counts as nonzero, both when it enters and when it leaves.
    if (values[i] != 0.0) ++nonzero;
    if (i >= period && values[i - period] != 0.0) --nonzero;
    out[i] = nonzero == 0;
  }
  return out;
}

}  // namespace

Series trailing_extreme(const Series& values, std::size_t period, bool is_max) {
  Series out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The window is partial at the start; it covers bars s to i.
    const std::size_t s = i >= period ? i + 1 - period : 0;
    // Starting from the bar's own value makes a NaN bar read NaN. NaNs elsewhere fail both
    // comparisons, so they are skipped. A period of 0 returns the values unchanged.
    double acc = values[i];
    if (!std::isnan(acc)) {
      for (std::size_t j = s; j <= i && period > 0; ++j) {
        if (is_max ? values[j] > acc : values[j] < acc) acc = values[j];
      }
    }
    out[i] = acc;
  }
  return out;
}

Series rolling_extreme(const Series& values, std::size_t window, bool is_max) {
  Series out(values.size(), NaN);
  // Only full windows are read, so the first period - 1 bars stay NaN. A window made entirely of
  // NaNs reads -inf for a maximum and +inf for a minimum.
  if (window == 0 || window > values.size()) return out;
  for (std::size_t s = 0; s + window <= values.size(); ++s) {
    double acc = is_max ? -inf : inf;
    for (std::size_t j = s; j < s + window; ++j) {
      if (!std::isnan(values[j]) && (is_max ? values[j] > acc : values[j] < acc)) acc = values[j];
    }
    out[s + window - 1] = acc;
  }
  return out;
}

Series window_extreme(const Series& values, std::size_t period, bool is_max) {
  // Bars with no defined value in their window, and every bar when period is 0, keep the infinite
  // starting value.
  Series out(values.size(), is_max ? -inf : inf);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t first = period >= i + 1 ? 0 : i + 1 - period;
    bool any = false;
    double acc = 0.0;
    for (std::size_t j = first; j <= i && period > 0; ++j) {
      if (std::isnan(values[j])) continue;
      // The negated test also takes a value equal to acc, so among equal values the later one
      // wins; this matters only for -0 and +0.
      if (!any || (is_max ? !(acc > values[j]) : !(acc < values[j]))) acc = values[j];
      any = true;
    }
    if (any) out[i] = acc;
  }
  return out;
}

Series true_range(const Series& highs, const Series& lows, const Series& closes) {
  const std::size_t n = highs.size();
  Series out(n, NaN);
  if (n == 0 || lows.empty()) return out;
  // Bar 0 has no previous close, so its true range is its high-low span.
  out[0] = highs[0] - lows[0];
  for (std::size_t i = 1; i < n; ++i) {
    // Stops at the shorter of the lows or the previous closes; the bars after that stay NaN.
    if (i >= lows.size() || i - 1 >= closes.size()) break;
    const double c = closes[i - 1];
    const double hl = highs[i] - lows[i];
    double hc = highs[i] - c;
    // Gaps that are negative or NaN are clamped to 0. High 12, low 10 and previous close 8 give hl
    // 2, hc 4 and lc 0, so the true range is 4.
    if (!(hc > 0.0)) hc = 0.0;
    double lc = c - lows[i];
    if (!(lc > 0.0)) lc = 0.0;
    // A NaN hl fails the comparison, so the gap value is used instead.
    const double m = hl > hc ? hl : hc;
    out[i] = m > lc ? m : lc;
  }
  return out;
}

// --- Line helpers ----------------------------------------------------------

Series difference(const Series& a, const Series& b) {
  // The result is as long as the shorter input, and a NaN on either side leaves that bar NaN.
  const std::size_t n = std::min(a.size(), b.size());
  Series out(n, NaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(a[i]) && !std::isnan(b[i])) out[i] = a[i] - b[i];
  }
  return out;
}

Series chained_ema(const Series& line, std::size_t period) {
  return from_first_defined(line, period, [](const Series& t, std::size_t p) { return ema(t, p); });
}

Series chained_moving_sum(const Series& line, std::size_t period) {
  return from_first_defined(line, period, [](const Series& t, std::size_t p) { return moving_sum(t, p); });
}

// --- Indicators --------------------------------------------------------------

Series rsi(const Series& closes, std::size_t p) {
  const std::size_t n = closes.size();
  Series out(n, NaN);
  // Needs p of at least 2 and more than p closes; otherwise every bar is NaN.
  if (p < 2 || n <= p) return out;
  // A NaN change is neither gain nor loss.
  Series gain(n, 0.0);
  Series loss(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    // A NaN change fails both tests, so it leaves gain and loss at 0; bar 0 has no change at all.
    const double d = closes[i] - closes[i - 1];
    if (d > 0.0) gain[i] = d;
    if (d < 0.0) loss[i] = -d;
  }
  const double pf = static_cast<double>(p);
  double g = 0.0;
  double l = 0.0;
  // The seed averages the gains and losses of changes 1 to p.
  for (std::size_t i = 1; i <= p; ++i) g += gain[i];
  for (std::size_t i = 1; i <= p; ++i) l += loss[i];
  g /= pf;
  l /= pf;
  // The smoothing already applies at the first reading, bar p - 1.
  const double h = 1.0 / pf;
  const double c = 1.0 - h;
  for (std::size_t i = p - 1; i < n; ++i) {
    g = g * c + gain[i] * h;
    l = l * c + loss[i] * h;
    // With no average loss the reading is a fixed value. Otherwise g = 2 and l = 1 give 100 - 100
    // / 3 = 66.67.
    out[i] = l == 0.0 ? 99.00990099009901 : 100.0 - 100.0 / (g / l + 1.0);
  }
  return out;
}

Macd macd(const Series& closes, std::size_t fast, std::size_t slow, std::size_t signal) {
  Macd out;
  // The line is NaN until the slow EMA is defined. With fast 12, slow 26 and signal 9, the line
  // starts at bar 25 and the restarted signal starts at bar 33.
  out.line = difference(ema(closes, fast), ema(closes, slow));
  out.signal = chained_ema(out.line, signal);
  out.histogram = difference(out.line, out.signal);
  return out;
}

Stochastic stochastic(const Series& highs, const Series& lows, const Series& closes, std::size_t kp,
                      std::size_t dp) {
  const std::size_t n = highs.size();
  // Only full kp windows are read, so %K is NaN before bar kp - 1.
  const Series hh = rolling_extreme(highs, kp, true);
  const Series ll = rolling_extreme(lows, kp, false);
  Stochastic out;
  out.k.assign(n, NaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(hh[i]) || std::isnan(ll[i])) continue;
    const double range = hh[i] - ll[i];
    // A range of 1e-10 or less, or a NaN range, leaves %K NaN, and every %D window holding that
    // bar is NaN too.
    if (range > 1e-10) out.k[i] = (closes[i] - ll[i]) / range * 100.0;
  }
  // %D: the SMA of %K from its first bar, kp - 1, on.
  out.d.assign(n, NaN);
  if (kp <= n) {
    // %D restarts at bar kp - 1. With kp 14 and dp 3, the first %D is at bar 15.
    const Series d = sma(Series(out.k.begin() + static_cast<std::ptrdiff_t>(kp - 1), out.k.end()), dp);
    for (std::size_t j = 0; j < d.size(); ++j) out.d[kp - 1 + j] = d[j];
  }
  return out;
}

Series williams_r(const Series& highs, const Series& lows, const Series& closes, std::size_t p) {
  // Trailing extremes use partial windows, so readings start at bar 0.
  const Series hh = trailing_extreme(highs, p, true);
  const Series ll = trailing_extreme(lows, p, false);
  Series out(highs.size(), 0.0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double range = hh[i] - ll[i];
    // A flat range reads 0. Otherwise hh 20, ll 10 and close 12 give -80; a close inside the range
    // reads between -100 and 0.
    if (std::fabs(range) > 1e-10) out[i] = (hh[i] - closes[i]) / range * -100.0;
  }
  return out;
}

Series ultimate_oscillator(const Series& highs, const Series& lows, const Series& closes, std::size_t p1,
                           std::size_t p2, std::size_t p3) {
  const std::size_t n = highs.size();
  // Buying pressure: the close over the true low (the smaller of the low and
  // the previous close; the same bar's close on bar 0; a NaN low gives way).
  Series bp(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double low = lows[i];
    // Uses the previous close; bar 0 uses its own close.
    const double close = closes[i == 0 ? 0 : i - 1];
    // A NaN close fails the comparison, so the low is kept.
    const double true_low = std::isnan(low) || close < low ? close : low;
    bp[i] = closes[i] - true_low;
  }
  const Series tr = true_range(highs, lows, closes);
  const auto ratio = [&](std::size_t p) {
    // Both averages are NaN for the first p - 1 bars, and so is the ratio there.
    const Series b = sma(bp, p);
    Series t = sma(tr, p);
    // A window of true ranges that are all 0 averages exactly 0.
    const std::vector<bool> flat = zero_windows(tr, p);
    for (std::size_t i = 0; i < n; ++i) {
      if (flat[i] && !std::isnan(t[i])) t[i] = 0.0;
    }
    Series out(n);
    // A zero average true range reads 0 instead of dividing.
    for (std::size_t i = 0; i < n; ++i) out[i] = t[i] == 0.0 ? 0.0 : b[i] / t[i];
    return out;
  };
  const Series a1 = ratio(p1);
  const Series a2 = ratio(p2);
  const Series a3 = ratio(p3);
  Series out(n);
  // Weights 4, 2 and 1 over 7: ratios 0.5, 0.6 and 0.7 give (2 + 1.2 + 0.7) * 100 / 7 = 55.71.
  for (std::size_t i = 0; i < n; ++i) out[i] = (4.0 * a1[i] + 2.0 * a2[i] + a3[i]) * 100.0 / 7.0;
  return out;
}

Series rate_of_change(const Series& closes, std::size_t p) {
  Series out(closes.size(), 0.0);
  // The first p bars stay 0. A close of 110 against 100 p bars back gives 10.
  for (std::size_t i = p; i < closes.size(); ++i) out[i] = (closes[i] / closes[i - p] + (-1.0)) * 100.0;
  return out;
}

Aroon aroon(const Series& highs, const Series& lows, std::size_t period) {
  const double pf = static_cast<double>(period);
  // The first line is built from the highs and the second from the lows, each from trailing
  // extremes with partial windows.
  return {held_line(trailing_extreme(highs, period, true), pf), held_line(trailing_extreme(lows, period, false), pf)};
}

namespace {

// Wilder's average as the directional index smooths its three series: the
// running mean over the first `period` values, then (previous * (period - 1)
// + value) / period at every bar (no value kept as rma keeps it: those
// series are 0 on a flat series, where the quotient is exact already).
Series wilder_smoothing(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n);
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i < period) {
      sum += values[i];
      out[i] = sum / static_cast<double>(i + 1);
    } else {
      out[i] = (out[i - 1] * p_minus_1 + values[i]) / p;
    }
  }
  return out;
}

}  // namespace

Adx adx(const Series& highs, const Series& lows, const Series& closes, std::size_t p) {
  const std::size_t n = highs.size();
  Series tr(n);
  Series plus_dm(n, 0.0);
  Series minus_dm(n, 0.0);
  tr[0] = highs[0] - lows[0];
  for (std::size_t i = 1; i < n; ++i) {
    const double prev_close = closes[i - 1];
    // fmax returns the other operand when one is NaN.
    tr[i] = std::fmax(std::fmax(highs[i] - lows[i], std::fabs(highs[i] - prev_close)), std::fabs(lows[i] - prev_close));
    const double up = highs[i] - highs[i - 1];
    const double down = lows[i - 1] - lows[i];
    // Only the larger of the two moves counts, and a tie sets neither. A high rising 3 while the
    // low falls 1 gives +DM 3.
    if (up > 0.0 && up > down) {
      plus_dm[i] = up;
    } else if (down > up && down > 0.0) {
      minus_dm[i] = down;
    }
  }
  const Series s_tr = wilder_smoothing(tr, p);
  const Series s_plus = wilder_smoothing(plus_dm, p);
  const Series s_minus = wilder_smoothing(minus_dm, p);
  Adx out{Series(n, 0.0), Series(n, 0.0), {}};
  Series dx(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    // A smoothed true range of 0 leaves both DI lines at 0, and then dx also stays 0.
    if (s_tr[i] > 0.0) {
      out.plus_di[i] = s_plus[i] / s_tr[i] * 100.0;
      out.minus_di[i] = s_minus[i] / s_tr[i] * 100.0;
    }
    const double sum = out.plus_di[i] + out.minus_di[i];
    // DX is the DI spread over their sum: +DI 30 and -DI 10 give 50.
    if (sum > 0.0) dx[i] = std::fabs(out.plus_di[i] - out.minus_di[i]) / sum * 100.0;
  }
  // The ADX is the smoothed DX, with a running-mean warm-up from bar 0.
  out.adx = wilder_smoothing(dx, p);
  return out;
}

Series typical_price(const Series& highs, const Series& lows, const Series& closes) {
  Series out(highs.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double sum = highs[i] + lows[i] + closes[i];
    // A bar of one number (whose sum is finite) is that number.
    const bool one = highs[i] == lows[i] && lows[i] == closes[i] && std::isfinite(sum);
    // Otherwise the mean: 12, 9 and 12 give 11.
    out[i] = one ? closes[i] + 0.0 : sum / 3.0;
  }
  return out;
}

Series vwma(const Series& closes, const Series& volumes, std::size_t period) {
  const std::size_t n = closes.size();
  Series products(n);
  for (std::size_t i = 0; i < n; ++i) products[i] = closes[i] * volumes[i];
  // Both sums are partial over the first period - 1 bars, so readings start at bar 0.
  const Series num = moving_sum(products, period);
  Series den = moving_sum(volumes, period);
  std::size_t nonzero = 0;
  Series out(n);
  for (std::size_t i = 0; i < n; ++i) {
    nonzero += volumes[i] != 0.0;
    if (i >= period) nonzero -= volumes[i - period] != 0.0;
    // A window whose volumes are all 0 has its denominator forced to exactly 0, and then reads 0.
    if (nonzero == 0 && !std::isnan(den[i])) den[i] = 0.0;
    out[i] = den[i] == 0.0 ? 0.0 : num[i] / den[i];
  }
  // A window of one price (a finite, nonzero reading) is that price.
  std::size_t run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    run = i > 0 && closes[i] == closes[i - 1] ? run + 1 : 1;
    // run covers the whole (possibly partial) window, so all its closes are equal. A reading of 0
    // from a zero-volume window is left as 0.
    if (period > 0 && run >= std::min(i + 1, period) && std::isfinite(out[i]) && out[i] != 0.0) out[i] = closes[i] + 0.0;
  }
  return out;
}

Series vwap_sessions(const Series& prices, const Series& volumes, std::size_t session_length) {
  const std::size_t n = prices.size();
  // A session_length of 0 makes the whole series one session.
  const std::size_t session = session_length == 0 ? n : session_length;
  Series cpv(n), cv(n), out(n);
  double total_pv = 0.0;
  double total_v = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    total_pv += prices[i] * volumes[i];
    total_v += volumes[i];
    cpv[i] = total_pv;
    cv[i] = total_v;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // s is the session's first bar: with a session of 4, bar 6 starts at bar 4 and subtracts the
    // totals up to bar 3.
    const std::size_t s = i - i % session;
    // Whole-series running totals are used, so a NaN before this session still makes it NaN.
    const double d = cv[i] - (s == 0 ? 0.0 : cv[s - 1]);
    // A session with zero volume so far reads 0.
    out[i] = d == 0.0 ? 0.0 : (cpv[i] - (s == 0 ? 0.0 : cpv[s - 1])) / d;
    // A session so far of one price (a finite, nonzero reading) is that price.
    bool one_price = std::isfinite(prices[i]);
    for (std::size_t k = s; k < i && one_price; ++k) one_price = prices[k] == prices[i];
    if (one_price && std::isfinite(out[i]) && out[i] != 0.0) out[i] = prices[i] + 0.0;
  }
  return out;
}

ProjectionOscillator projection_oscillator(const Series& highs, const Series& lows, const Series& closes,
                                           std::size_t period, std::size_t smooth) {
  const std::size_t n = highs.size();
  const auto projected = [&](const Series& y) {
    Series out(n);
    for (std::size_t i = 0; i < n; ++i) {
      // The window is partial at the start; at bar 0 the denominator d is 0, so the slope is 0 and
      // the projection is the value itself.
      const std::size_t first = period >= i + 1 ? 0 : i + 1 - period;
      const double m = static_cast<double>(i + 1 - first);
      double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
      for (std::size_t k = first; k <= i; ++k) {
        const double xk = static_cast<double>(k);
        sx += xk;
        sxx += xk * xk;
        sy += y[k];
        sxy += xk * y[k];
      }
      const double d = m * sxx - sx * sx;
      const double slope = std::fabs(d) > 1e-10 ? (m * sxy - sx * sy) / d : 0.0;
      // The projection adds slope * i, with x taken as the absolute bar index, to the bar's own
      // value.
      out[i] = slope * static_cast<double>(i) + y[i];
    }
    return out;
  };
  // Upper is the window maximum of the projected highs and lower the window minimum of the
  // projected lows.
  const Series upper = window_extreme(projected(highs), period, true);
  const Series lower = window_extreme(projected(lows), period, false);
  ProjectionOscillator out;
  out.po = Series(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(upper[i]) || std::isnan(lower[i])) continue;
    const double range = upper[i] - lower[i];
    // A flat or NaN range leaves the reading at 0.
    if (!(std::fabs(range) > 1e-10)) continue;
    out.po[i] = (closes[i] - lower[i]) * 100.0 / range;
  }
  // The smoothed line is an EMA of po, NaN for the first smooth - 1 bars.
  out.spo = ema(out.po, smooth);
  return out;
}

Series cci(const Series& highs, const Series& lows, const Series& closes, std::size_t p) {
  const std::size_t n = highs.size();
  const Series tp = typical_price(highs, lows, closes);
  const Series mean = sma(tp, p);
  Series out(n, NaN);
  const double pf = static_cast<double>(p);
  // The guard on p <= n leaves everything NaN when the window is longer than the series.
  for (std::size_t i = p - 1; i < n && p <= n; ++i) {
    const double m = mean[i];
    if (std::isnan(m)) continue;
    // Deviations summed from the newest bar backwards; a window of equal
    // typical prices reads 0 whatever rounding residue the mean holds.
    double dev = 0.0;
    bool flat = true;
    for (std::size_t j = 0; j < p; ++j) {
      dev += std::fabs(tp[i - j] - m);
      flat = flat && tp[i - j] == tp[i];
    }
    const double md = dev / pf;
    if (flat) {
      out[i] = 0.0;
      continue;
    }
    // Uses the usual 0.015 scaling: tp 105, mean 100 and mean deviation 2 give 5 / 0.03 = 166.67.
    out[i] = md != 0.0 ? (tp[i] - m) / (md * 0.015) : 0.0;
  }
  return out;
}

Series linreg(const Series& values, std::size_t p, std::uint32_t offset) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  // With fewer values than p, every bar is NaN.
  if (n < p) return out;
  const double pf = static_cast<double>(p);
  // Computed in signed arithmetic, so an offset larger than p - 1 gives a negative x instead of
  // wrapping.
  const double at = static_cast<double>(static_cast<std::int64_t>(p) - 1 - static_cast<std::int64_t>(offset));
  for (std::size_t i = p - 1; i < n; ++i) {
    const std::size_t start = i + 1 - p;
    // x runs p - 1 .. 0 from the oldest value of the window.
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (std::size_t k = 0; k < p; ++k) {
      const double x = static_cast<double>(p - 1 - k);
      const double y = values[start + k];
      sx += x;
      sy += y;
      sxy += y * x;
      sxx += x * x;
    }
    const double den = sxx * pf - sx * sx;
    // p = 1 makes den 0, so that bar stays NaN.
    if (std::fabs(den) > 1e-10) {
      const double slope = (sxy * pf - sy * sx) / den;
      const double intercept = (sy - sx * slope) / pf;
      // The intercept sits at x = 0, the newest value. For p = 3 over 1, 2, 3 the slope is -1 and
      // the intercept 3, so with offset 0 (at = 2) the result is 1.
      out[i] = intercept + slope * at;
    }
  }
  return out;
}

Series balance_of_power(const Series& opens, const Series& highs, const Series& lows, const Series& closes) {
  Series out(opens.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double range = highs[i] - lows[i];
    // A flat or NaN range reads 0. Open 10, close 12, high 13 and low 9 give 0.5.
    out[i] = std::fabs(range) > 1e-10 ? (closes[i] - opens[i]) / range : 0.0;
  }
  return out;
}

TripleEma triple_ema(const Series& values, std::size_t period) {
  TripleEma t;
  t.e1 = ema(values, period);
  // Each stage restarts at the previous stage's first defined bar: period 5 puts e1 at bar 4, e2
  // at bar 8 and e3 at bar 12.
  t.e2 = chained_ema(t.e1, period);
  t.e3 = chained_ema(t.e2, period);
  return t;
}

Series dema(const Series& values, std::size_t period) {
  const TripleEma t = triple_ema(values, period);
  Series out(values.size(), NaN);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Defined only where e2 is, so e1's first period - 1 defined bars stay NaN.
    if (!std::isnan(t.e2[i])) out[i] = (t.e1[i] + t.e1[i]) - t.e2[i];
  }
  return out;
}

Series tema(const Series& values, std::size_t period) {
  const TripleEma t = triple_ema(values, period);
  Series out(values.size(), NaN);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Defined only where e3 is.
    if (!std::isnan(t.e3[i])) out[i] = (3.0 * t.e1[i] - 3.0 * t.e2[i]) + t.e3[i];
  }
  return out;
}

Series trix(const Series& values, std::size_t period) {
  const Series e3 = triple_ema(values, period).e3;
  Series out(values.size(), NaN);
  for (std::size_t i = 1; i < out.size(); ++i) {
    if (std::isnan(e3[i - 1]) || std::isnan(e3[i])) continue;
    // A fractional change, not a percent: 100 to 101 gives 0.01. A previous value of 0 reads 0.
    out[i] = e3[i - 1] == 0.0 ? 0.0 : (e3[i] - e3[i - 1]) / e3[i - 1];
  }
  return out;
}

Series trima(const Series& values, std::size_t period) {
  const std::size_t half = period / 2;
  // Period 10 gives windows of 6 and 5, and the first reading is at bar 5 + 4 = 9, which is period
  // - 1.
  return sma(sma(values, half + 1), period - half);
}

Series hma(const Series& values, std::size_t period) {
  const std::size_t half = period / 2;
  // Truncated square root: period 10 gives 3.
  const auto root = static_cast<std::size_t>(std::sqrt(static_cast<double>(period)));
  const Series a = wma(values, half);
  const Series b = wma(values, period);
  Series d(values.size(), NaN);
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (!std::isnan(a[i]) && !std::isnan(b[i])) d[i] = 2.0 * a[i] - b[i];
  }
  // wma does not skip NaN, so period 16 (half 8, root 4) gives d from bar 15 and a result from bar
  // 18.
  return wma(d, root);
}

Bands bollinger(const Series& values, std::size_t period, double k) {
  const Series sd = std_dev(values, period);
  Bands out;
  out.middle = sma(values, period);
  out.upper.assign(values.size(), NaN);
  out.lower.assign(values.size(), NaN);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(sd[i]) || std::isnan(out.middle[i])) continue;
    // Uses the population deviation: middle 20, sd 2 and k 2 give bands at 24 and 16.
    out.upper[i] = sd[i] * k + out.middle[i];
    out.lower[i] = out.middle[i] - sd[i] * k;
  }
  return out;
}

Series variance(const Series& values, std::size_t p) {
  const std::size_t n = values.size();
  const double pd = static_cast<double>(p);
  Series out(n, NaN);
  for (std::size_t i = p - 1; i < n && p <= n; ++i) {
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t k = i + 1 - p; k <= i; ++k) {
      s1 += values[k];
      s2 += values[k] * values[k];
    }
    const double mean = s1 / pd;
    // The population variance, as the mean of squares minus the squared mean.
    out[i] = s2 / pd - mean * mean;
  }
  return out;
}

Series mean_absolute_deviation(const Series& values, std::size_t p) {
  const std::size_t n = values.size();
  const double pd = static_cast<double>(p);
  Series out(n, NaN);
  for (std::size_t i = p - 1; i < n && p <= n; ++i) {
    double sum = 0.0;
    for (std::size_t k = i + 1 - p; k <= i; ++k) sum += values[k];
    const double mean = sum / pd;
    double abs_sum = 0.0;
    // Two passes per window: 1, 2, 3 has mean 2 and mean deviation 2 / 3.
    for (std::size_t k = i + 1 - p; k <= i; ++k) abs_sum += std::fabs(values[k] - mean);
    out[i] = abs_sum / pd;
  }
  return out;
}

Series z_score(const Series& values, std::size_t p) {
  const Series mean = sma(values, p);
  const Series sd = std_dev(values, p);
  Series out(values.size(), 0.0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A zero or undefined deviation leaves the bar at 0. A value of 12 with mean 10 and sd 2 gives
    // 1.
    if (std::isnan(mean[i]) || std::isnan(sd[i]) || !(sd[i] > 0.0)) continue;
    out[i] = (values[i] - mean[i]) / sd[i];
  }
  return out;
}

Atr atr(const Series& highs, const Series& lows, const Series& closes, std::size_t period) {
  Atr out;
  out.tr = true_range(highs, lows, closes);
  // The true range carries forward into rma, which gives running means from bar 0.
  out.atr = rma(out.tr, period);
  return out;
}

Bands keltner(const Series& highs, const Series& lows, const Series& closes, std::size_t period) {
  // The band is 2 times the rma of the true range around an EMA of the closes; bars before the
  // EMA's first reading stay NaN.
  const Series a = rma(true_range(highs, lows, closes), period);
  Bands out;
  out.middle = ema(closes, period);
  out.upper.assign(highs.size(), NaN);
  out.lower.assign(highs.size(), NaN);
  for (std::size_t i = 0; i < highs.size(); ++i) {
    const double band = 2.0 * a[i];
    if (std::isnan(out.middle[i]) || std::isnan(band)) continue;
    out.upper[i] = out.middle[i] + band;
    out.lower[i] = out.middle[i] - band;
  }
  return out;
}

Series obv(const Series& closes, const Series& volumes) {
  if (closes.empty()) return {};
  Series out(closes.size());
  out[0] = 0.0;
  double sum = 0.0;
  // An unchanged close adds nothing, and bar 0 stays 0.
  for (std::size_t i = 1; i < closes.size(); ++i) {
    if (closes[i] > closes[i - 1]) {
      sum += volumes[i];
    } else if (closes[i] < closes[i - 1]) {
      sum -= volumes[i];
    }
    out[i] = sum;
  }
  return out;
}

Series accumulation_distribution(const Series& highs, const Series& lows, const Series& closes,
                                 const Series& volumes) {
  Series out(highs.size());
  double sum = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A NaN multiplier or volume keeps the running sum NaN from then on.
    sum += money_flow_multiplier(highs[i], lows[i], closes[i]) * volumes[i];
    out[i] = sum;
  }
  return out;
}

Series mfi(const Series& highs, const Series& lows, const Series& closes, const Series& volumes,
           std::size_t period) {
  const std::size_t n = highs.size();
  const Series tp = typical_price(highs, lows, closes);
  // Bar 0 counts as rising.
  Series rising(n);
  Series falling(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double raw = tp[i] * volumes[i];
    // A typical price equal to the previous one counts as rising.
    const bool up = i == 0 || tp[i] >= tp[i - 1];
    rising[i] = up ? raw : 0.0;
    falling[i] = up ? 0.0 : raw;
  }
  Series p_sum = moving_sum(rising, period);
  Series n_sum = moving_sum(falling, period);
  // A window without a nonzero flow sums to exactly 0 (a NaN sum stays NaN).
  const std::vector<bool> no_rising = zero_windows(rising, period);
  const std::vector<bool> no_falling = zero_windows(falling, period);
  Series out(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (no_rising[i] && !std::isnan(p_sum[i])) p_sum[i] = 0.0;
    if (no_falling[i] && !std::isnan(n_sum[i])) n_sum[i] = 0.0;
    double ratio;
    // With no falling flow, a positive rising flow gives an infinite ratio and a reading of 100,
    // and no flow at all reads 0. A rising sum of 300 against 100 gives ratio 3 and a reading of
    // 75.
    if (n_sum[i] != 0.0) {
      ratio = p_sum[i] / n_sum[i];
    } else {
      ratio = p_sum[i] == 0.0 ? 0.0 : inf;
    }
    out[i] = 100.0 - 100.0 / (1.0 + ratio);
  }
  return out;
}

}  // namespace reference
