// Moving-window primitives. The seeds, warm-up fills and NaN rules here are
// what every indicator built on them inherits, so each function keeps its
// exact order of floating-point operations.
#include "indicators/internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numeric.hpp"

namespace indicators_core {

namespace {

using velmora_core::kNaN;

Series all_nan(std::size_t n) { return Series(n, kNaN); }

// Trailing extreme over values[max(0, i-p+1) .. i] (empty window when p = 0)
// with the semantics of a fold that starts at the newest value and takes a
// window value only when it is strictly better: NaN window values are
// skipped, a NaN newest value gives NaN, and among equal extremes the newest
// value wins if it is one of them, else the oldest. A monotonic queue of
// indices (best first, ties kept in arrival order) gives this in O(n).
template <class Better>
Series trailing_extreme(SeriesView values, std::size_t period, Better better) {
  const std::size_t n = values.size();
  Series out(n);
  std::vector<std::size_t> queue(n);
  std::size_t head = 0;
  std::size_t tail = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = values[i];
    // The window of bar i starts at s; a period of 0 leaves it empty.
    const std::size_t s = i >= period ? i - period + 1 : 0;
    if (period > 0 && !std::isnan(x)) {
      while (tail > head && better(x, values[queue[tail - 1]])) --tail;
      queue[tail++] = i;
    }
    while (tail > head && queue[head] < s) ++head;
    if (std::isnan(x) || tail == head) {
      out[i] = x;
      continue;
    }
    const double best = values[queue[head]];
    // The fold keeps the newest value unless something is strictly better.
    out[i] = better(best, x) ? best : x;
  }
  return out;
}

}  // namespace

Series sma_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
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

Series ema_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  if (n == 0) return {};
  if (period == 0) return all_nan(n);
  Series out = all_nan(n);
  const Series seed = sma_internal(values, period);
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

Series smma_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
  if (period == 0 || n < period) return out;
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  double sum = 0.0;
  for (std::size_t i = 0; i < period; ++i) sum += values[i];
  out[period - 1] = sum / p;
  for (std::size_t i = period; i < n; ++i) out[i] = (out[i - 1] * p_minus_1 + values[i]) / p;
  return out;
}

Series rma_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  if (period == 0) return all_nan(n);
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

Series wma_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
  if (period == 0 || period > n) return out;
  // period <= n, so the integer triangle number cannot overflow.
  const double denom = static_cast<double>(period * (period + 1) / 2);
  for (std::size_t e = period - 1; e < n; ++e) {
    const std::size_t start = e + 1 - period;
    double sum = 0.0;
    // Oldest value weighs 1, the newest weighs period.
    for (std::size_t k = 0; k < period; ++k) sum += static_cast<double>(k + 1) * values[start + k];
    out[e] = sum / denom;
  }
  return out;
}

Series std_dev_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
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

Series moving_sum_internal(SeriesView values, std::size_t period) {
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

Series moving_max_internal(SeriesView values, std::size_t period) {
  return trailing_extreme(values, period, [](double a, double b) { return a > b; });
}

Series moving_min_internal(SeriesView values, std::size_t period) {
  return trailing_extreme(values, period, [](double a, double b) { return a < b; });
}

Series rolling_max(SeriesView values, std::size_t window) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
  if (window == 0 || window > n) return out;
  // Monotonic queue of non-NaN indices, largest first; ties keep the oldest
  // in front, as a left-to-right fold that takes strictly larger values does.
  std::vector<std::size_t> queue(n);
  std::size_t head = 0;
  std::size_t tail = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = values[i];
    if (!std::isnan(x)) {
      while (tail > head && x > values[queue[tail - 1]]) --tail;
      queue[tail++] = i;
    }
    if (i + 1 < window) continue;
    const std::size_t s = i + 1 - window;
    while (tail > head && queue[head] < s) ++head;
    out[i] = tail > head ? values[queue[head]] : -std::numeric_limits<double>::infinity();
  }
  return out;
}

Series tr_internal(SeriesView highs, SeriesView lows, SeriesView closes) {
  const std::size_t n = highs.size();
  // Bars without a low (or without the previous close) have no range.
  Series out = all_nan(n);
  if (n == 0) return out;
  if (lows.empty()) return out;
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

}  // namespace indicators_core
