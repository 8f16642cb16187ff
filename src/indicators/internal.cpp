// Moving-window primitives. The seeds, warm-up fills and NaN rules here are
// what every indicator built on them inherits, so each function keeps its
// exact order of floating-point operations. Where a window is recomputed for
// every bar (weighted average, standard deviation), several windows run side
// by side in two-lane vectors: each lane performs exactly the operations of
// the scalar loop, in the same order, so only the overlap of the independent
// dependency chains changes, never a bit of the result.
#include "indicators/internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace indicators_core {

namespace {

using velmora_core::kNaN;
using kernels::kChains;
using kernels::load2;
using kernels::splat;
using kernels::v2d;

}  // namespace

void prepare_large_buffer(void* data, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kMinBytes = std::size_t{1} << 22;
  if (data == nullptr || bytes < kMinBytes) return;
  static const std::uintptr_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uintptr_t>(size) : std::uintptr_t{4096};
  }();
  std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t end = begin + bytes;
  begin = (begin + page - 1) & ~(page - 1);
  end &= ~(page - 1);
  if (end <= begin) return;
  // Only advice: a refusal (an older kernel, no huge pages) changes nothing
  // but the number of page faults. Huge pages first, so that the prefault
  // takes them where it can; prefaulting maps the pages in one call instead
  // of one fault per page on first write, and leaves the contents alone.
  (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
  (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
#else
  (void)data;
  (void)bytes;
#endif
}

bool all_finite_values(SeriesView values) noexcept {
  // x - x is +0 (all bits clear) for every finite x and NaN otherwise, so
  // the bits of those differences, or-ed together, stay clear exactly while
  // every value is finite. Checked once per chunk, so that a bad value near
  // the start ends the scan early.
  constexpr std::size_t kChunk = 1024;
  const double* v = values.data();
  const std::size_t n = values.size();
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t end = std::min(n, start + kChunk);
    kernels::v2m bad0 = {0, 0};
    kernels::v2m bad1 = {0, 0};
    std::size_t i = start;
    for (; i + 4 <= end; i += 4) {
      const v2d x0 = load2(v + i);
      const v2d x1 = load2(v + i + 2);
      bad0 |= reinterpret_cast<kernels::v2m>(x0 - x0);
      bad1 |= reinterpret_cast<kernels::v2m>(x1 - x1);
    }
    bool finite = (bad0[0] | bad0[1] | bad1[0] | bad1[1]) == 0;
    for (; i < end; ++i) finite = finite && std::isfinite(v[i]);
    if (!finite) return false;
  }
  return true;
}

bool all_finite(std::initializer_list<SeriesView> series) noexcept {
  for (SeriesView s : series) {
    if (!all_finite_values(s)) return false;
  }
  return true;
}

Series make_series(std::size_t n, double fill) {
  Series out;
  out.reserve(n);
  prepare_large_buffer(out.data(), n * sizeof(double));
  out.assign(n, fill);
  return out;
}

namespace {

Series all_nan(std::size_t n) { return make_series(n, kNaN); }

// The trailing extreme over values[max(0, i-p+1) .. i] for every bar; see
// kernels::TrailingExtreme for the fold it reproduces.
template <class Better>
Series trailing_extreme(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = make_series(n, 0.0);
  kernels::TrailingExtremes<Better> extreme(values.data(), n, period);
  double* o = out.data();
  for (std::size_t i = 0; i < n; i += kernels::kBlockBars) {
    extreme.block(i, std::min(kernels::kBlockBars, n - i), o + i);
  }
  return out;
}

}  // namespace

Series sma_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
  if (period == 0 || period > n) return out;
  const double p = static_cast<double>(period);
  const double* v = values.data();
  double* o = out.data();
  double sum = 0.0;
  std::size_t nan_count = 0;
  for (std::size_t i = 0; i < period; ++i) {
    if (std::isnan(v[i])) {
      ++nan_count;
    } else {
      sum += v[i];
    }
  }
  if (nan_count == 0) o[period - 1] = sum / p;
  for (std::size_t i = period; i < n; ++i) {
    if (std::isnan(v[i])) {
      ++nan_count;
    } else {
      sum += v[i];
    }
    const double leaving = v[i - period];
    if (std::isnan(leaving)) {
      --nan_count;
    } else {
      sum -= leaving;
    }
    if (nan_count == 0) o[i] = sum / p;
  }
  return out;
}

Series ema_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  if (n == 0) return {};
  Series out = all_nan(n);
  if (period == 0 || period > n) return out;
  const double* v = values.data();
  double* o = out.data();
  // The seed is the simple average of the first window (NaN if it holds a
  // NaN), then the recursion runs from it.
  double sum = 0.0;
  bool nan_in_window = false;
  for (std::size_t i = 0; i < period; ++i) {
    if (std::isnan(v[i])) {
      nan_in_window = true;
    } else {
      sum += v[i];
    }
  }
  double prev = kNaN;
  if (!nan_in_window) {
    const double seed = sum / static_cast<double>(period);
    if (!std::isnan(seed)) prev = seed;
  }
  o[period - 1] = prev;
  const double a = 2.0 / (static_cast<double>(period) + 1.0);
  const double b = 1.0 - a;
  for (std::size_t i = period; i < n; ++i) {
    const double kept = prev * b;
    const double added = v[i] * a;
    prev = kept + added;
    o[i] = prev;
  }
  return out;
}

Series smma_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
  if (period == 0 || n < period) return out;
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  const double* v = values.data();
  double* o = out.data();
  double sum = 0.0;
  for (std::size_t i = 0; i < period; ++i) sum += v[i];
  double prev = sum / p;
  o[period - 1] = prev;
  for (std::size_t i = period; i < n; ++i) {
    prev = (prev * p_minus_1 + v[i]) / p;
    o[i] = prev;
  }
  return out;
}

Series rma_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  if (period == 0) return all_nan(n);
  Series out = make_series(n, 0.0);
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  const double* v = values.data();
  double* o = out.data();
  const std::size_t warm = std::min(period, n);
  double sum = 0.0;
  for (std::size_t i = 0; i < warm; ++i) {
    sum += v[i];
    o[i] = sum / static_cast<double>(i + 1);
  }
  double prev = warm > 0 ? o[warm - 1] : 0.0;
  for (std::size_t i = warm; i < n; ++i) {
    sum = prev * p_minus_1;
    sum += v[i];
    prev = sum / p;
    o[i] = prev;
  }
  return out;
}

namespace {

// Weighted sums of kChains * 2 consecutive windows starting at s, s+1, ...
template <std::size_t L>
void wma_block(const double* s, std::size_t period, double denom, double* o) {
  v2d acc[L];
#pragma GCC unroll 16
  for (std::size_t j = 0; j < L; ++j) acc[j] = splat(0.0);
  for (std::size_t k = 0; k < period; ++k) {
    const v2d w = splat(static_cast<double>(k + 1));
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) acc[j] += w * load2(s + k + 2 * j);
  }
  const v2d d = splat(denom);
#pragma GCC unroll 16
  for (std::size_t j = 0; j < L; ++j) {
    const v2d r = acc[j] / d;
    std::memcpy(o + 2 * j, &r, sizeof r);
  }
}

}  // namespace

Series wma_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
  if (period == 0 || period > n) return out;
  // period <= n, so the integer triangle number cannot overflow.
  const double denom = static_cast<double>(period * (period + 1) / 2);
  const double* v = values.data();
  double* o = out.data();
  std::size_t e = period - 1;
  for (; n - e >= 2 * kChains; e += 2 * kChains) wma_block<kChains>(v + (e + 1 - period), period, denom, o + e);
  for (; n - e >= 2; e += 2) wma_block<1>(v + (e + 1 - period), period, denom, o + e);
  for (; e < n; ++e) {
    const std::size_t start = e + 1 - period;
    double sum = 0.0;
    // Oldest value weighs 1, the newest weighs period.
    for (std::size_t k = 0; k < period; ++k) sum += static_cast<double>(k + 1) * v[start + k];
    o[e] = sum / denom;
  }
  return out;
}

namespace {

// Welford's running mean and sum of squares over 2 * L consecutive windows.
// Dividing by a power of two equals multiplying by its exact reciprocal, so
// those steps skip the division.
template <std::size_t L>
void std_dev_block(const double* s, std::size_t period, double p, double* o) {
  v2d mean[L];
  v2d sq[L];
#pragma GCC unroll 16
  for (std::size_t j = 0; j < L; ++j) mean[j] = sq[j] = splat(0.0);
  for (std::size_t k = 1; k <= period; ++k) {
    const double* xk = s + (k - 1);
    if ((k & (k - 1)) == 0) {
      const v2d inv = splat(1.0 / static_cast<double>(k));
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const v2d x = load2(xk + 2 * j);
        const v2d d = x - mean[j];
        mean[j] = d * inv + mean[j];
        sq[j] += (x - mean[j]) * d;
      }
    } else {
      const v2d kd = splat(static_cast<double>(k));
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const v2d x = load2(xk + 2 * j);
        const v2d d = x - mean[j];
        mean[j] = d / kd + mean[j];
        sq[j] += (x - mean[j]) * d;
      }
    }
  }
  const v2d pv = splat(p);
#pragma GCC unroll 16
  for (std::size_t j = 0; j < L; ++j) {
    const v2d var = sq[j] / pv;
    for (int l = 0; l < 2; ++l) {
      if (!std::isnan(mean[j][l])) o[2 * j + static_cast<std::size_t>(l)] = std::sqrt(var[l]);
    }
  }
}

}  // namespace

Series std_dev_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
  if (period == 0 || period > n) return out;
  const double p = static_cast<double>(period);
  const double* v = values.data();
  double* o = out.data();
  std::size_t e = period - 1;
  for (; n - e >= 2 * kChains; e += 2 * kChains) std_dev_block<kChains>(v + (e + 1 - period), period, p, o + e);
  for (; n - e >= 2; e += 2) std_dev_block<1>(v + (e + 1 - period), period, p, o + e);
  for (; e < n; ++e) {
    const std::size_t start = e + 1 - period;
    double mean = 0.0;
    double sq = 0.0;
    for (std::size_t k = 1; k <= period; ++k) {
      const double x = v[start + k - 1];
      const double d = x - mean;
      mean = d / static_cast<double>(k) + mean;
      sq += (x - mean) * d;
    }
    if (!std::isnan(mean)) o[e] = std::sqrt(sq / p);
  }
  return out;
}

Series moving_sum_internal(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  Series out = make_series(n, 0.0);
  const double* v = values.data();
  double* o = out.data();
  const std::size_t warm = std::min(period, n);
  double sum = 0.0;
  for (std::size_t i = 0; i < warm; ++i) {
    sum += v[i];
    o[i] = sum;
  }
  for (std::size_t i = warm; i < n; ++i) {
    sum += v[i];
    sum -= v[i - period];
    o[i] = sum;
  }
  return out;
}

void settle_zero_windows(SeriesView values, std::size_t period, Series& sums) {
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    nonzero += values[i] != 0.0;
    if (i >= period) nonzero -= values[i - period] != 0.0;
    if (nonzero == 0 && !std::isnan(sums[i])) sums[i] = 0.0;
  }
}

Series moving_max_internal(SeriesView values, std::size_t period) {
  return trailing_extreme<kernels::Greater>(values, period);
}

Series moving_min_internal(SeriesView values, std::size_t period) {
  return trailing_extreme<kernels::Less>(values, period);
}

Series rolling_max(SeriesView values, std::size_t window) {
  const std::size_t n = values.size();
  Series out = all_nan(n);
  if (window == 0 || window > n) return out;
  // The fold of each full window from -inf, NaN skipped, ties keeping the
  // oldest (a monotonic queue for long windows).
  kernels::FullWindowExtremes<kernels::Greater> extreme(values.data(), n, window,
                                                         -std::numeric_limits<double>::infinity());
  double* o = out.data();
  for (std::size_t i = 0; i < n; i += kernels::kBlockBars) {
    extreme.block(i, std::min(kernels::kBlockBars, n - i), o + i);
  }
  return out;
}

Series tr_internal(SeriesView highs, SeriesView lows, SeriesView closes) {
  const std::size_t n = highs.size();
  // Bars without a low (or without the previous close) have no range.
  Series out = all_nan(n);
  if (n == 0) return out;
  if (lows.empty()) return out;
  double* o = out.data();
  o[0] = highs[0] - lows[0];
  // Bars 1 .. end-1 have both a low and the previous close.
  const std::size_t end = std::min({n, lows.size(), closes.size() + 1});
  // Two bars per vector, written as selects: the gaps go either way at
  // random, and branches on them would mispredict half the time.
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const v2d zero = splat(0.0);
  std::size_t i = 1;
  for (; i + 2 <= end; i += 2) {
    const v2d prev_close = load2(c + i - 1);
    const v2d hl = load2(h + i) - load2(l + i);
    v2d hc = load2(h + i) - prev_close;
    hc = hc > zero ? hc : zero;
    v2d lc = prev_close - load2(l + i);
    lc = lc > zero ? lc : zero;
    const v2d m = hl > hc ? hl : hc;
    kernels::store2(o + i, m > lc ? m : lc);
  }
  for (; i < end; ++i) {
    const double prev_close = c[i - 1];
    const double hl = h[i] - l[i];
    double hc = h[i] - prev_close;
    if (!(hc > 0.0)) hc = 0.0;
    double lc = prev_close - l[i];
    if (!(lc > 0.0)) lc = 0.0;
    const double m = hl > hc ? hl : hc;
    o[i] = m > lc ? m : lc;
  }
  return out;
}

}  // namespace indicators_core
