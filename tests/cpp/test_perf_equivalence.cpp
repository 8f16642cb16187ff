// The fast primitives and indicator loops against straightforward reference
// loops: every value must have exactly the same bits (NaN patterns and signed
// zeros included), on random walks with NaN, infinities and signed zeros
// sprinkled in, ties for the extremes, and periods 0, 1, 2, 7, n-1, n, n+1
// and 4294967295.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/momentum/common.hpp"
#include "indicators/momentum/macd.hpp"
#include "indicators/momentum/momentum_index.hpp"
#include "indicators/momentum/rsi.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/momentum/ultimate_oscillator.hpp"
#include "indicators/momentum/williams_r.hpp"
#include "indicators/trend/adx.hpp"
#include "indicators/trend/aroon.hpp"
#include "indicators/trend/balance_of_power.hpp"
#include "indicators/trend/cci.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/dema.hpp"
#include "indicators/trend/linreg.hpp"
#include "indicators/trend/tema.hpp"
#include "indicators/trend/tma.hpp"
#include "indicators/trend/trix.hpp"
#include "indicators/trend/typical_price.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "indicators/volatility/common.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volatility/variance.hpp"
#include "indicators/volume/accumulation_distribution.hpp"
#include "indicators/volume/mfi.hpp"
#include "indicators/volume/money_flow.hpp"
#include "indicators/volume/obv.hpp"

using namespace indicators_core;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::size_t kHuge = 4294967295u;

// --- Reference loops: one window or one recursion step at a time ----------

Series ref_sma(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  if (period == 0 || period > n) return out;
  const double p = static_cast<double>(period);
  double sum = 0.0;
  std::size_t nan_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(values[i])) {
      ++nan_count;
    } else {
      sum += values[i];
    }
    if (i >= period) {
      const double leaving = values[i - period];
      if (std::isnan(leaving)) {
        --nan_count;
      } else {
        sum -= leaving;
      }
    }
    if (i + 1 >= period && nan_count == 0) out[i] = sum / p;
  }
  return out;
}

Series ref_ema(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  if (n == 0) return {};
  if (period == 0) return Series(n, NaN);
  Series out(n, NaN);
  const Series seed = ref_sma(values, period);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(seed[i])) out[i] = seed[i];
  }
  if (n > period) {
    const double a = 2.0 / (static_cast<double>(period) + 1.0);
    const double b = 1.0 - a;
    for (std::size_t i = period - 1; i + 1 < n; ++i) {
      const double kept = out[i] * b;
      const double added = values[i + 1] * a;
      out[i + 1] = kept + added;
    }
  }
  return out;
}

Series ref_smma(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  if (period == 0 || n < period) return out;
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  double sum = 0.0;
  for (std::size_t i = 0; i < period; ++i) sum += values[i];
  out[period - 1] = sum / p;
  for (std::size_t i = period; i < n; ++i) out[i] = (out[i - 1] * p_minus_1 + values[i]) / p;
  return out;
}

Series ref_rma(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  if (period == 0) return Series(n, NaN);
  Series out(n);
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i < period) {
      sum += values[i];
      out[i] = sum / static_cast<double>(i + 1);
    } else {
      sum = out[i - 1] * p_minus_1;
      sum += values[i];
      out[i] = sum / p;
    }
  }
  return out;
}

Series ref_wma(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  if (period == 0 || period > n) return out;
  const double denom = static_cast<double>(period * (period + 1) / 2);
  for (std::size_t e = period - 1; e < n; ++e) {
    const std::size_t start = e + 1 - period;
    double sum = 0.0;
    for (std::size_t k = 0; k < period; ++k) sum += static_cast<double>(k + 1) * values[start + k];
    out[e] = sum / denom;
  }
  return out;
}

Series ref_std_dev(const Series& values, std::size_t period) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  if (period == 0 || period > n) return out;
  const double p = static_cast<double>(period);
  for (std::size_t e = period - 1; e < n; ++e) {
    const std::size_t start = e + 1 - period;
    double mean = 0.0;
    double sq = 0.0;
    for (std::size_t k = 1; k <= period; ++k) {
      const double x = values[start + k - 1];
      const double d = x - mean;
      mean = d / static_cast<double>(k) + mean;
      sq += (x - mean) * d;
    }
    if (!std::isnan(mean)) out[e] = std::sqrt(sq / p);
  }
  return out;
}

Series ref_moving_sum(const Series& values, std::size_t period) {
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

// The trailing extreme as the fold it is defined by: start at the newest
// value, take a window value only when strictly better, scanning oldest to
// newest.
Series ref_trailing_extreme(const Series& values, std::size_t period, bool is_max) {
  Series out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t s = i >= period ? i + 1 - period : 0;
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

Series ref_rolling_max(const Series& values, std::size_t window) {
  Series out(values.size(), NaN);
  if (window == 0 || window > values.size()) return out;
  for (std::size_t s = 0; s + window <= values.size(); ++s) {
    double acc = -inf;
    for (std::size_t j = s; j < s + window; ++j) {
      if (!std::isnan(values[j]) && values[j] > acc) acc = values[j];
    }
    out[s + window - 1] = acc;
  }
  return out;
}

Series ref_tr(const Series& highs, const Series& lows, const Series& closes) {
  const std::size_t n = highs.size();
  Series out(n, NaN);
  if (n == 0 || lows.empty()) return out;
  out[0] = highs[0] - lows[0];
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= lows.size() || i - 1 >= closes.size()) break;
    const double c = closes[i - 1];
    const double hl = highs[i] - lows[i];
    double hc = highs[i] - c;
    if (!(hc > 0.0)) hc = 0.0;
    double lc = c - lows[i];
    if (!(lc > 0.0)) lc = 0.0;
    const double m = hl > hc ? hl : hc;
    out[i] = m > lc ? m : lc;
  }
  return out;
}

// --- Data and comparison ---------------------------------------------------

enum class Dirt { kClean, kSprinkled, kTies };

// A random walk around 100; kSprinkled puts NaN, +-inf and +-0 at random
// places (about one value in nine), kTies rounds to a coarse grid so that
// window extremes repeat and mixes in signed zeros.
Series walk(std::size_t n, std::uint64_t seed, Dirt dirt) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 35);
  Series out(n);
  double x = 100.0;
  for (std::size_t i = 0; i < n; ++i) {
    x += step(rng);
    out[i] = x;
    if (dirt == Dirt::kTies) {
      out[i] = std::round(x / 4.0);
      const int r = pick(rng);
      if (r == 0) out[i] = 0.0;
      if (r == 1) out[i] = -0.0;
    }
    if (dirt == Dirt::kSprinkled) {
      switch (pick(rng)) {
        case 0: out[i] = NaN; break;
        case 1: out[i] = -NaN; break;
        case 2: out[i] = inf; break;
        case 3: out[i] = -inf; break;
        case 4: out[i] = 0.0; break;
        case 5: out[i] = -0.0; break;
        default: break;
      }
    }
  }
  return out;
}

// Exactly the same bits in every position.
::testing::AssertionResult same_bits(const Series& got, const Series& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "length " << got.size() << ", expected " << want.size();
  }
  if (got.empty() || std::memcmp(got.data(), want.data(), got.size() * sizeof(double)) == 0) {
    return ::testing::AssertionSuccess();
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::memcmp(&got[i], &want[i], sizeof(double)) != 0) {
      return ::testing::AssertionFailure() << "first difference at index " << i << " of " << got.size() << ": got "
                                           << got[i] << ", expected " << want[i];
    }
  }
  return ::testing::AssertionFailure() << "memcmp differs";
}

// Lengths that cover every remainder of the blocks of the vectorised window
// loops, and one long series.
std::vector<std::size_t> lengths() {
  std::vector<std::size_t> out;
  for (std::size_t n = 0; n <= 30; ++n) out.push_back(n);
  out.push_back(97);
  out.push_back(1000);
  return out;
}

std::vector<std::size_t> periods(std::size_t n) {
  std::vector<std::size_t> out{0, 1, 2, 3, 7, 20, 32, 33, kHuge};
  if (n > 0) out.push_back(n - 1);
  out.push_back(n);
  out.push_back(n + 1);
  return out;
}

// Runs check(values, period, label) over every length, data kind, seed and
// period.
template <class Check>
void for_cases(Check check) {
  for (std::size_t n : lengths()) {
    for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
      for (std::uint64_t seed : {1u, 2u}) {
        const Series values = walk(n, seed * 7919 + n, dirt);
        for (std::size_t p : periods(n)) {
          const std::string label = "n=" + std::to_string(n) + " dirt=" + std::to_string(static_cast<int>(dirt)) +
                                    " seed=" + std::to_string(seed) + " period=" + std::to_string(p);
          check(values, p, label);
        }
      }
    }
  }
}

}  // namespace

TEST(PerfEquivalence, RunningAverages) {
  for_cases([](const Series& v, std::size_t p, const std::string& label) {
    EXPECT_TRUE(same_bits(sma_internal(v, p), ref_sma(v, p))) << "sma " << label;
    EXPECT_TRUE(same_bits(ema_internal(v, p), ref_ema(v, p))) << "ema " << label;
    EXPECT_TRUE(same_bits(rma_internal(v, p), ref_rma(v, p))) << "rma " << label;
    EXPECT_TRUE(same_bits(moving_sum_internal(v, p), ref_moving_sum(v, p))) << "moving_sum " << label;
    EXPECT_TRUE(same_bits(smma_internal(v, p), ref_smma(v, p))) << "smma " << label;
  });
}

TEST(PerfEquivalence, RecomputedWindows) {
  for_cases([](const Series& v, std::size_t p, const std::string& label) {
    EXPECT_TRUE(same_bits(wma_internal(v, p), ref_wma(v, p))) << "wma " << label;
    EXPECT_TRUE(same_bits(std_dev_internal(v, p), ref_std_dev(v, p))) << "std_dev " << label;
  });
}

TEST(PerfEquivalence, WindowExtremes) {
  for_cases([](const Series& v, std::size_t p, const std::string& label) {
    EXPECT_TRUE(same_bits(moving_max_internal(v, p), ref_trailing_extreme(v, p, true))) << "moving_max " << label;
    EXPECT_TRUE(same_bits(moving_min_internal(v, p), ref_trailing_extreme(v, p, false))) << "moving_min " << label;
    EXPECT_TRUE(same_bits(rolling_max(v, p), ref_rolling_max(v, p))) << "rolling_max " << label;
  });
}

TEST(PerfEquivalence, TrueRangeWithShortInputs) {
  for (std::size_t n : lengths()) {
    const Series h = walk(n, 11 + n, Dirt::kSprinkled);
    const Series l = walk(n, 12 + n, Dirt::kSprinkled);
    const Series c = walk(n, 13 + n, Dirt::kSprinkled);
    EXPECT_TRUE(same_bits(tr_internal(h, l, c), ref_tr(h, l, c))) << n;
    // Shorter lows or closes stop the range early.
    for (std::size_t cut : {std::size_t{0}, n / 2, n > 0 ? n - 1 : 0}) {
      const Series ls(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(cut));
      const Series cs(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_TRUE(same_bits(tr_internal(h, ls, c), ref_tr(h, ls, c))) << n << " lows cut at " << cut;
      EXPECT_TRUE(same_bits(tr_internal(h, l, cs), ref_tr(h, l, cs))) << n << " closes cut at " << cut;
    }
  }
}

TEST(PerfEquivalence, LargeBuffersKeepTheirValues) {
  // Past the size at which the memory is advised for huge pages.
  const std::size_t n = (std::size_t{1} << 20) + 3;
  const Series filled = make_series(n, -0.0);
  ASSERT_EQ(filled.size(), n);
  EXPECT_TRUE(std::signbit(filled.front()) && std::signbit(filled.back()));
  EXPECT_TRUE(make_series(0, 1.0).empty());
  const Series v = walk(n, 5, Dirt::kSprinkled);
  EXPECT_TRUE(same_bits(sma_internal(v, 20), ref_sma(v, 20)));
  EXPECT_TRUE(same_bits(std_dev_internal(v, 20), ref_std_dev(v, 20)));
}

// --- Indicators: reference loops built on the reference primitives --------

namespace {

// Whole-series helpers of the indicators, one full series at a time.
Series ref_rolling_min(const Series& values, std::size_t window) {
  Series out(values.size(), NaN);
  if (window == 0 || window > values.size()) return out;
  for (std::size_t s = 0; s + window <= values.size(); ++s) {
    double acc = inf;
    for (std::size_t j = s; j < s + window; ++j) {
      if (!std::isnan(values[j]) && values[j] < acc) acc = values[j];
    }
    out[s + window - 1] = acc;
  }
  return out;
}

Series ref_difference(const Series& a, const Series& b) {
  const std::size_t n = std::min(a.size(), b.size());
  Series out(n, NaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isnan(a[i]) && !std::isnan(b[i])) out[i] = a[i] - b[i];
  }
  return out;
}

// fn over the line from its first defined value on, NaN before.
template <class Fn>
Series ref_from_first_defined(const Series& line, std::size_t period, Fn fn) {
  Series out(line.size(), NaN);
  std::size_t j = 0;
  while (j < line.size() && std::isnan(line[j])) ++j;
  if (j == line.size()) return out;
  const Series tail = fn(Series(line.begin() + static_cast<std::ptrdiff_t>(j), line.end()), period);
  for (std::size_t k = 0; k < tail.size(); ++k) out[j + k] = tail[k];
  return out;
}

Series ref_chained_ema(const Series& line, std::size_t period) {
  return ref_from_first_defined(line, period, [](const Series& t, std::size_t p) { return ref_ema(t, p); });
}

// Window extremes of the volatility family: NaN passed over, an empty
// window gives `empty`.
Series ref_window_extreme(const Series& values, std::size_t period, bool is_max) {
  Series out(values.size(), is_max ? -inf : inf);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t first = period >= i + 1 ? 0 : i + 1 - period;
    bool any = false;
    double acc = 0.0;
    // The newest of equal extremes wins.
    for (std::size_t j = first; j <= i && period > 0; ++j) {
      if (std::isnan(values[j])) continue;
      if (!any || (is_max ? !(acc > values[j]) : !(acc < values[j]))) acc = values[j];
      any = true;
    }
    if (any) out[i] = acc;
  }
  return out;
}

Series ref_rsi(const Series& values, std::size_t p) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  if (p < 2 || n <= p) return out;
  Series gain(n, 0.0);
  Series loss(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    const double d = values[i] - values[i - 1];
    if (d > 0.0) gain[i] = d;
    if (d < 0.0) loss[i] = -d;
  }
  const double pf = static_cast<double>(p);
  double g = 0.0;
  double l = 0.0;
  for (std::size_t i = 1; i <= p; ++i) g += gain[i];
  for (std::size_t i = 1; i <= p; ++i) l += loss[i];
  g /= pf;
  l /= pf;
  const double h = 1.0 / pf;
  const double c = 1.0 - h;
  for (std::size_t i = p - 1; i < n; ++i) {
    g = g * c + gain[i] * h;
    l = l * c + loss[i] * h;
    out[i] = l == 0.0 ? momentum::kRsiNoLoss : 100.0 - 100.0 / (g / l + 1.0);
  }
  return out;
}

momentum::StochResult ref_stochastic(const Series& highs, const Series& lows, const Series& closes, std::size_t kp,
                                     std::size_t dp) {
  const std::size_t n = highs.size();
  const Series hh = ref_rolling_max(highs, kp);
  const Series ll = ref_rolling_min(lows, kp);
  momentum::StochResult out;
  out.k.assign(n, NaN);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(hh[i]) || std::isnan(ll[i])) continue;
    const double range = hh[i] - ll[i];
    if (range > 1e-10) out.k[i] = (closes[i] - ll[i]) / range * 100.0;
  }
  out.d.assign(n, NaN);
  if (kp <= n) {
    const Series d = ref_sma(Series(out.k.begin() + static_cast<std::ptrdiff_t>(kp - 1), out.k.end()), dp);
    for (std::size_t j = 0; j < d.size(); ++j) out.d[kp - 1 + j] = d[j];
  }
  return out;
}

Series ref_williams(const Series& highs, const Series& lows, const Series& closes, std::size_t p) {
  const Series hh = ref_trailing_extreme(highs, p, true);
  const Series ll = ref_trailing_extreme(lows, p, false);
  Series out(highs.size(), 0.0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double range = hh[i] - ll[i];
    if (std::fabs(range) > 1e-10) out[i] = (hh[i] - closes[i]) / range * -100.0;
  }
  return out;
}

Series ref_ultimate(const Series& highs, const Series& lows, const Series& closes, std::size_t p1, std::size_t p2,
                    std::size_t p3) {
  const std::size_t n = highs.size();
  Series bp(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double low = lows[i];
    const double close = closes[i == 0 ? 0 : i - 1];
    const double true_low = std::isnan(low) || close < low ? close : low;
    bp[i] = closes[i] - true_low;
  }
  const Series tr = ref_tr(highs, lows, closes);
  const auto ratio = [&](std::size_t p) {
    const Series b = ref_sma(bp, p);
    const Series t = ref_sma(tr, p);
    Series out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = t[i] == 0.0 ? 0.0 : b[i] / t[i];
    return out;
  };
  const Series a1 = ratio(p1);
  const Series a2 = ratio(p2);
  const Series a3 = ratio(p3);
  Series out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = (4.0 * a1[i] + 2.0 * a2[i] + a3[i]) * 100.0 / 7.0;
  return out;
}

trend::adx::ADXResult ref_adx(const Series& highs, const Series& lows, const Series& closes, std::size_t p) {
  const std::size_t n = highs.size();
  Series tr(n);
  Series plus_dm(n, 0.0);
  Series minus_dm(n, 0.0);
  tr[0] = highs[0] - lows[0];
  for (std::size_t i = 1; i < n; ++i) {
    const double prev_close = closes[i - 1];
    tr[i] = std::fmax(std::fmax(highs[i] - lows[i], std::fabs(highs[i] - prev_close)), std::fabs(lows[i] - prev_close));
    const double up = highs[i] - highs[i - 1];
    const double down = lows[i - 1] - lows[i];
    if (up > 0.0 && up > down) {
      plus_dm[i] = up;
    } else if (down > up && down > 0.0) {
      minus_dm[i] = down;
    }
  }
  const Series s_tr = ref_rma(tr, p);
  const Series s_plus = ref_rma(plus_dm, p);
  const Series s_minus = ref_rma(minus_dm, p);
  trend::adx::ADXResult out{Series(n, 0.0), Series(n, 0.0), {}};
  Series dx(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (s_tr[i] > 0.0) {
      out.plus_di[i] = s_plus[i] / s_tr[i] * 100.0;
      out.minus_di[i] = s_minus[i] / s_tr[i] * 100.0;
    }
    const double sum = out.plus_di[i] + out.minus_di[i];
    if (sum > 0.0) dx[i] = std::fabs(out.plus_di[i] - out.minus_di[i]) / sum * 100.0;
  }
  out.adx = ref_rma(dx, p);
  return out;
}

Series ref_held_line(const Series& extreme, double p) {
  Series out(extreme.size());
  double held = 0.0;
  for (std::size_t i = 0; i < extreme.size(); ++i) {
    if (i > 0) held = extreme[i] == extreme[i - 1] ? held + 1.0 : 0.0;
    out[i] = (p - held) / p * 100.0;
  }
  return out;
}

Series ref_variance(const Series& values, std::size_t p) {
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
    out[i] = s2 / pd - mean * mean;
  }
  return out;
}

Series ref_linreg(const Series& values, std::size_t p, std::uint32_t offset) {
  const std::size_t n = values.size();
  Series out(n, NaN);
  if (n < p) return out;
  const double pf = static_cast<double>(p);
  const double at = static_cast<double>(static_cast<std::int64_t>(p) - 1 - static_cast<std::int64_t>(offset));
  for (std::size_t i = p - 1; i < n; ++i) {
    const std::size_t start = i + 1 - p;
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
    if (std::fabs(den) > 1e-10) {
      const double slope = (sxy * pf - sy * sx) / den;
      const double intercept = (sy - sx * slope) / pf;
      out[i] = intercept + slope * at;
    }
  }
  return out;
}

Series ref_mfi(const Series& highs, const Series& lows, const Series& closes, const Series& volumes,
               std::size_t period) {
  const std::size_t n = highs.size();
  Series tp(n);
  for (std::size_t i = 0; i < n; ++i) tp[i] = (highs[i] + lows[i] + closes[i]) / 3.0;
  Series rising(n);
  Series falling(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double raw = tp[i] * volumes[i];
    const bool up = i == 0 || tp[i] >= tp[i - 1];
    rising[i] = up ? raw : 0.0;
    falling[i] = up ? 0.0 : raw;
  }
  const Series p_sum = ref_moving_sum(rising, period);
  const Series n_sum = ref_moving_sum(falling, period);
  Series out(n);
  for (std::size_t i = 0; i < n; ++i) {
    double ratio;
    if (n_sum[i] != 0.0) {
      ratio = p_sum[i] / n_sum[i];
    } else {
      ratio = p_sum[i] == 0.0 ? 0.0 : inf;
    }
    out[i] = 100.0 - 100.0 / (1.0 + ratio);
  }
  return out;
}

struct Bars {
  Series high, low, close, volume;
};

// Bars around a walk: highs above, lows below, closes in between; the dirt
// of the walk reaches every column.
Bars bars(std::size_t n, std::uint64_t seed, Dirt dirt) {
  const Series mid = walk(n, seed, dirt);
  const Series spread = walk(n, seed + 1, Dirt::kClean);
  Bars b;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = std::fabs(spread[i] - 100.0) * 0.1 + (i % 5 == 0 ? 0.0 : 0.25);
    b.high.push_back(mid[i] + w);
    b.low.push_back(mid[i] - w);
    b.close.push_back(mid[i] + (i % 3 == 0 ? 0.0 : w * 0.5));
    b.volume.push_back(1000.0 + std::fabs(spread[i]) * 10.0);
  }
  return b;
}

::testing::AssertionResult same_result(const Result<Series>& got, const Series& want) {
  if (!got) return ::testing::AssertionFailure() << "error: " << got.error().message();
  return same_bits(*got, want);
}

// Indicator cases: lengths, data kinds (finite ones for the indicators that
// refuse non-finite input) and periods as for the primitives.
template <class Check>
void for_bar_cases(bool finite_only, Check check) {
  for (std::size_t n : lengths()) {
    for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
      if (finite_only && dirt == Dirt::kSprinkled) continue;
      const Bars b = bars(n, 31 * n + 7, dirt);
      for (std::size_t p : periods(n)) {
        const std::string label = "n=" + std::to_string(n) + " dirt=" + std::to_string(static_cast<int>(dirt)) +
                                  " period=" + std::to_string(p);
        check(b, p, label);
      }
    }
  }
}

std::optional<std::uint32_t> u32(std::size_t p) { return static_cast<std::uint32_t>(p); }

}  // namespace

TEST(PerfEquivalence, MomentumHelpers) {
  for_cases([](const Series& v, std::size_t p, const std::string& label) {
    EXPECT_TRUE(same_bits(momentum::detail::rolling_min(v, p), ref_rolling_min(v, p))) << label;
    EXPECT_TRUE(same_bits(momentum::detail::signal_from_first_defined(v, p), ref_chained_ema(v, p))) << label;
    // A line that starts undefined, as a difference of averages does.
    Series line = v;
    for (std::size_t i = 0; i < line.size() && i < 5; ++i) line[i] = NaN;
    EXPECT_TRUE(same_bits(momentum::detail::signal_from_first_defined(line, p), ref_chained_ema(line, p))) << label;
    const Series shifted = walk(v.size() + p % 3, p, Dirt::kSprinkled);
    EXPECT_TRUE(same_bits(momentum::detail::difference(v, shifted), ref_difference(v, shifted))) << label;
    EXPECT_TRUE(same_bits(volatility::detail::window_max(v, p), ref_window_extreme(v, p, true))) << label;
    EXPECT_TRUE(same_bits(volatility::detail::window_min(v, p), ref_window_extreme(v, p, false))) << label;
  });
}

TEST(PerfEquivalence, RsiAndMacd) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    EXPECT_TRUE(same_bits(momentum::rsi(b.close, momentum::RSIConfig{u32(p)}), ref_rsi(b.close, p))) << label;
  });
  for_bar_cases(true, [](const Bars& b, std::size_t p, const std::string& label) {
    // (fast, slow, signal): the usual order, fast slower than slow, a signal
    // longer than the line, and the period under test in every place.
    const std::size_t combos[][3] = {{12, 26, 9}, {p, 26, 9}, {3, p, 2}, {5, 2, p}, {p, p, p}, {26, 12, 3}};
    for (const auto& c : combos) {
      const auto got = momentum::macd(b.close, momentum::MACDConfig{u32(c[0]), u32(c[1]), u32(c[2])});
      if (c[0] == 0 || c[1] == 0 || c[2] == 0) {
        EXPECT_FALSE(got.has_value()) << label;
        continue;
      }
      ASSERT_TRUE(got.has_value()) << label;
      const Series line = ref_difference(ref_ema(b.close, c[0]), ref_ema(b.close, c[1]));
      const Series signal = ref_chained_ema(line, c[2]);
      const std::string combo = label + " macd(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                                std::to_string(c[2]) + ")";
      EXPECT_TRUE(same_bits(got->macd, line)) << combo;
      EXPECT_TRUE(same_bits(got->signal, signal)) << combo;
      EXPECT_TRUE(same_bits(got->histogram, ref_difference(line, signal))) << combo;
    }
  });
}

TEST(PerfEquivalence, RangeOscillators) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    for (std::size_t dp : {std::size_t{0}, std::size_t{1}, std::size_t{3}, p}) {
      const auto got = momentum::stochastic_oscillator(b.high, b.low, b.close, momentum::StochConfig{u32(p), u32(dp)});
      const std::size_t kp = p == 0 ? momentum::kStochDefaultK : p;
      const auto want = ref_stochastic(b.high, b.low, b.close, kp, dp == 0 ? momentum::kStochDefaultD : dp);
      EXPECT_TRUE(same_bits(got.k, want.k)) << label << " d=" << dp;
      EXPECT_TRUE(same_bits(got.d, want.d)) << label << " d=" << dp;
    }
    if (p > 0) {
      EXPECT_TRUE(same_result(momentum::williams_r(b.high, b.low, b.close, momentum::WilliamsRConfig{u32(p)}),
                              ref_williams(b.high, b.low, b.close, p)))
          << label;
    }
    const std::size_t combos[][3] = {{7, 14, 28}, {p, 3, 5}, {2, p, 1}, {1, 4, p}, {p, p, p}};
    for (const auto& c : combos) {
      const auto got = momentum::ultimate_oscillator(
          b.high, b.low, b.close, momentum::UltimateOscillatorConfig{u32(c[0]), u32(c[1]), u32(c[2])});
      EXPECT_TRUE(same_bits(got, ref_ultimate(b.high, b.low, b.close, c[0], c[1], c[2]))) << label;
    }
    const auto aroon = trend::aroon::aroon(b.high, b.low, trend::aroon::AroonConfig{u32(p)});
    ASSERT_TRUE(aroon.has_value());
    const double pf = static_cast<double>(static_cast<std::uint32_t>(p));
    EXPECT_TRUE(same_bits(aroon->up, ref_held_line(ref_trailing_extreme(b.high, p, true), pf))) << label;
    EXPECT_TRUE(same_bits(aroon->down, ref_held_line(ref_trailing_extreme(b.low, p, false), pf))) << label;
  });
}

TEST(PerfEquivalence, DirectionalMovement) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    const auto got = trend::adx::adx(b.high, b.low, b.close, trend::adx::ADXConfig{u32(p)});
    if (p == 0 || b.high.size() <= p) {
      EXPECT_FALSE(got.has_value()) << label;
      return;
    }
    ASSERT_TRUE(got.has_value()) << label;
    const auto want = ref_adx(b.high, b.low, b.close, p);
    EXPECT_TRUE(same_bits(got->plus_di, want.plus_di)) << label;
    EXPECT_TRUE(same_bits(got->minus_di, want.minus_di)) << label;
    EXPECT_TRUE(same_bits(got->adx, want.adx)) << label;
  });
}

TEST(PerfEquivalence, DeviationsAndRegression) {
  for_bar_cases(true, [](const Bars& b, std::size_t p, const std::string& label) {
    if (p == 0 || p > 0xFFFFFFFFu) return;
    const Series& v = b.close;
    for (double k : {2.0, 0.0, -1.5}) {
      const auto got = volatility::bollinger_bands::bb(v, volatility::BBConfig{u32(p), k});
      ASSERT_TRUE(got.has_value()) << label;
      const Series sd = ref_std_dev(v, p);
      const Series mid = ref_sma(v, p);
      Series upper(v.size(), NaN);
      Series lower(v.size(), NaN);
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(sd[i]) || std::isnan(mid[i])) continue;
        upper[i] = sd[i] * k + mid[i];
        lower[i] = mid[i] - sd[i] * k;
      }
      EXPECT_TRUE(same_bits(got->upper, upper)) << label << " k=" << k;
      EXPECT_TRUE(same_bits(got->middle, mid)) << label << " k=" << k;
      EXPECT_TRUE(same_bits(got->lower, lower)) << label << " k=" << k;
    }
    EXPECT_TRUE(same_result(volatility::moving_standard_deviation::mstd(v, volatility::MSTDConfig{u32(p)}),
                            ref_std_dev(v, p)))
        << label;
    EXPECT_TRUE(same_result(volatility::variance::variance(v, volatility::VarianceConfig{u32(p)}),
                            ref_variance(v, p)))
        << label;
    for (std::uint32_t offset : {std::uint32_t{0}, static_cast<std::uint32_t>(p - 1), std::uint32_t{3},
                                 static_cast<std::uint32_t>(p + 4)}) {
      EXPECT_TRUE(same_result(trend::linreg::linreg(v, trend::linreg::LinRegConfig{u32(p), offset}),
                              ref_linreg(v, p, offset)))
          << label << " offset=" << offset;
    }
  });
}

TEST(PerfEquivalence, ChainedAverages) {
  for_bar_cases(true, [](const Bars& b, std::size_t p, const std::string& label) {
    if (p == 0 || p > 0xFFFFFFFFu) return;
    const Series& v = b.close;
    const Series e1 = ref_ema(v, p);
    const Series e2 = ref_chained_ema(e1, p);
    const Series e3 = ref_chained_ema(e2, p);
    Series dema(v.size(), NaN);
    Series tema(v.size(), NaN);
    Series trix(v.size(), NaN);
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!std::isnan(e2[i])) dema[i] = (e1[i] + e1[i]) - e2[i];
      if (!std::isnan(e3[i])) tema[i] = (3.0 * e1[i] - 3.0 * e2[i]) + e3[i];
      if (i > 0 && !std::isnan(e3[i - 1]) && !std::isnan(e3[i])) {
        trix[i] = e3[i - 1] == 0.0 ? 0.0 : (e3[i] - e3[i - 1]) / e3[i - 1];
      }
    }
    EXPECT_TRUE(same_result(trend::dema::dema(v, u32(p)), dema)) << label;
    EXPECT_TRUE(same_result(trend::tema::tema(v, u32(p)), tema)) << label;
    EXPECT_TRUE(same_result(trend::trix::trix(v, u32(p)), trix)) << label;
    const auto triple = trend::tema::triple_ema(v, p);
    EXPECT_TRUE(same_bits(triple.e1, e1)) << label;
    EXPECT_TRUE(same_bits(triple.e2, e2)) << label;
    EXPECT_TRUE(same_bits(triple.e3, e3)) << label;
  });
}

TEST(PerfEquivalence, MoneyFlowIndex) {
  for_bar_cases(false, [](const Bars& b, std::size_t p, const std::string& label) {
    if (p > 0xFFFFFFFFu) return;
    EXPECT_TRUE(same_bits(volume::mfi::mfi(b.high, b.low, b.close, b.volume, volume::MFIConfig{u32(p), std::nullopt}),
                          ref_mfi(b.high, b.low, b.close, b.volume, p)))
        << label;
  });
}

namespace {

Series ref_typical_price(const Bars& b) {
  Series out(b.high.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = (b.high[i] + b.low[i] + b.close[i]) / 3.0;
  return out;
}

Series ref_cci(const Bars& b, std::size_t p) {
  const std::size_t n = b.high.size();
  const Series tp = ref_typical_price(b);
  const Series mean = ref_sma(tp, p);
  Series out(n, NaN);
  const double pf = static_cast<double>(p);
  for (std::size_t i = p - 1; i < n && p <= n; ++i) {
    const double m = mean[i];
    if (std::isnan(m)) continue;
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
    out[i] = md != 0.0 ? (tp[i] - m) / (md * 0.015) : 0.0;
  }
  return out;
}

Series ref_obv(const Series& closes, const Series& volumes) {
  Series out(closes.size());
  if (closes.empty()) return {};
  out[0] = 0.0;
  double sum = 0.0;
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

// Bars whose opens are the previous closes, with flat bars, equal closes
// and (when dirty) NaN and infinities in every column.
Bars bars_with_flats(std::size_t n, std::uint64_t seed, Dirt dirt) {
  Bars b = bars(n, seed, dirt);
  for (std::size_t i = 0; i < n; i += 4) {
    b.low[i] = b.high[i];
    if (i > 0) b.close[i] = b.close[i - 1];
  }
  return b;
}

}  // namespace

TEST(PerfEquivalence, PriceAndVolumeLines) {
  for (std::size_t n : lengths()) {
    for (Dirt dirt : {Dirt::kClean, Dirt::kSprinkled, Dirt::kTies}) {
      const Bars b = bars_with_flats(n, 71 * n + 3, dirt);
      Series opens(n, 0.0);
      for (std::size_t i = 1; i < n; ++i) opens[i] = b.close[i - 1];
      const std::string label = "n=" + std::to_string(n) + " dirt=" + std::to_string(static_cast<int>(dirt));
      EXPECT_TRUE(same_bits(trend::typical_price::typical_price_internal(b.high, b.low, b.close), ref_typical_price(b)))
          << label;
      Series bop(n);
      Series ad(n);
      double sum = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double range = b.high[i] - b.low[i];
        bop[i] = std::fabs(range) > 1e-10 ? (b.close[i] - opens[i]) / range : 0.0;
        sum += volume::money_flow_multiplier(b.high[i], b.low[i], b.close[i]) * b.volume[i];
        ad[i] = sum;
      }
      EXPECT_TRUE(same_result(trend::balance_of_power::balance_of_power(opens, b.high, b.low, b.close), bop)) << label;
      EXPECT_TRUE(same_bits(volume::accumulation_distribution(b.high, b.low, b.close, b.volume), ad)) << label;
      // Volumes with NaN and infinities too, so that the kept step is seen.
      const Series volumes = walk(n, n + 17, Dirt::kSprinkled);
      EXPECT_TRUE(same_bits(volume::obv::obv(b.close, volumes), ref_obv(b.close, volumes))) << label;
      // All-finite checks, with the bad value at every position of a chunk.
      EXPECT_EQ(trend::detail::all_finite({b.high, b.low}), dirt != Dirt::kSprinkled || [&] {
        for (std::size_t i = 0; i < n; ++i) {
          if (!std::isfinite(b.high[i]) || !std::isfinite(b.low[i])) return false;
        }
        return true;
      }()) << label;
      for (std::size_t p : periods(n)) {
        const std::string lp = label + " period=" + std::to_string(p);
        if (p > 0 && p <= 0xFFFFFFFFu) {
          EXPECT_TRUE(same_result(trend::cci::cci(b.high, b.low, b.close, trend::cci::CCIConfig{u32(p)}), ref_cci(b, p)))
              << lp;
          Series roc(n, 0.0);
          for (std::size_t i = p; i < n; ++i) roc[i] = (b.close[i] / b.close[i - p] + (-1.0)) * 100.0;
          EXPECT_TRUE(same_result(momentum::price_rate_of_change(b.close, momentum::PriceRateOfChangeConfig{u32(p)}),
                                  roc))
              << lp;
        }
        if (p > 0 && p <= 0xFFFFFFFFu && dirt != Dirt::kSprinkled) {
          const std::size_t half = p / 2;
          EXPECT_TRUE(same_result(trend::tma::tma(b.close, u32(p)), ref_sma(ref_sma(b.close, half + 1), p - half)))
              << lp;
        }
      }
    }
  }
}

TEST(PerfEquivalence, FiniteCheckFindsEveryBadValue) {
  for (std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{1023}, std::size_t{1024}, std::size_t{2051}}) {
    Series v(n, 1.5);
    EXPECT_TRUE(all_finite_values(v));
    for (double bad : {NaN, -NaN, inf, -inf}) {
      for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
        Series w = v;
        w[at] = bad;
        EXPECT_FALSE(all_finite_values(w)) << n << " at " << at;
      }
    }
  }
  EXPECT_TRUE(all_finite_values(Series{}));
  EXPECT_TRUE(all_finite_values(Series{-0.0, 0.0, 1e308, -1e308, 5e-324}));
}
