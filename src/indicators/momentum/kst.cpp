#include "indicators/momentum/kst.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

using velmora_core::kNaN;

// The rates of change of bars first .. first + count - 1 against the values
// `lookback` bars earlier, as kst_roc forms them, to dst[0 .. count): two
// bars a step (each lane the scalar operations: the difference, the
// division by the magnitude, the product), NaN before the lookback. True
// when one of the rates written is NaN.
bool rates_of_change(const double* v, std::size_t first, std::size_t count, std::size_t lookback, double* dst) {
  std::size_t k = 0;
  bool nan = false;
  for (; k < count && first + k < lookback; ++k) {
    dst[k] = kNaN;
    nan = true;
  }
  kernels::v2m unordered = {};
  const LinePair hundred = kernels::splat(100.0);
  const LinePair nan_rate = kernels::splat(kNaN);
  const LinePair zero = kernels::splat(0.0);
  using Bits = kernels::v2m;
  const Bits magnitude = {0x7FFF'FFFF'FFFF'FFFF, 0x7FFF'FFFF'FFFF'FFFF};  // the sign bit clear: |p|
  for (; k + 2 <= count; k += 2) {
    const std::size_t i = first + k;
    const LinePair x = kernels::load2(v + i);
    const LinePair p = kernels::load2(v + i - lookback);
    const LinePair abs_p = reinterpret_cast<LinePair>(reinterpret_cast<Bits>(p) & magnitude);
    const LinePair r = (x - p) / abs_p * hundred;
    // p == p is false for NaN, p != 0 true.
    const Bits usable = (p != zero) & (p == p);
    const LinePair rate = usable ? r : nan_rate;
    unordered |= rate != rate;
    kernels::store2(dst + k, rate);
  }
  for (; k < count; ++k) {
    const double p = v[first + k - lookback];
    dst[k] = p != 0.0 && !std::isnan(p) ? (v[first + k] - p) / std::fabs(p) * 100.0 : kNaN;
    nan |= std::isnan(dst[k]);
  }
  return nan || kernels::any_lane(unordered);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // the wide vectors stay inside their target's functions

// out[j] = s[0][j] / d[0] + s[1][j] / d[1] + ... (K quotients of window sums
// by whole numbers, added in that order) for j < count, the sums of line k
// at sums + k * kChunkValues. In the widths with FMA each quotient is
// exact_quotient's, the division's own bits, while every sum of the chunk
// lies in its range (NaN among them); a chunk with a sum outside it is
// computed again with the divisions.
template <std::size_t K>
struct SumOfQuotients {
  template <class V>
  [[gnu::always_inline]] static void run(const double* sums, std::size_t count, const double* divisors, double* out) {
    constexpr std::size_t W = kernels::kLanes<V>;
    std::size_t j = 0;
    if constexpr (kernels::kHasExactQuotient<V>) {
      V whole[K];
      V reciprocal[K];
#pragma GCC unroll 4
      for (std::size_t k = 0; k < K; ++k) {
        whole[k] = kernels::broadcast<V>(divisors[k]);
        reciprocal[k] = kernels::broadcast<V>(1.0 / divisors[k]);
      }
      kernels::DividendRange<V> range;
      for (; j + W <= count; j += W) {
        V total;
#pragma GCC unroll 4
        for (std::size_t k = 0; k < K; ++k) {
          const V a = kernels::load<V>(sums + k * kChunkValues + j);
          range.see(a);
          V q;
          kernels::exact_quotient(a, whole[k], reciprocal[k], q);
          total = k == 0 ? q : total + q;
        }
        kernels::store(out + j, total);
      }
      if (!range.inside()) j = 0;
    }
    for (; j + W <= count; j += W) {
      V total;
#pragma GCC unroll 4
      for (std::size_t k = 0; k < K; ++k) {
        const V q = kernels::load<V>(sums + k * kChunkValues + j) / kernels::broadcast<V>(divisors[k]);
        total = k == 0 ? q : total + q;
      }
      kernels::store(out + j, total);
    }
    for (; j < count; ++j) {
      double total = sums[j] / divisors[0];
      for (std::size_t k = 1; k < K; ++k) total = total + sums[k * kChunkValues + j] / divisors[k];
      out[j] = total;
    }
  }
};

#pragma GCC diagnostic pop

// The last values of a line that a window of `window` values still reads,
// beside those of the chunk being computed: a ring whose size is a power of
// two, at least the window and a chunk, or the whole series when that is
// shorter (then nothing wraps).
class Ring {
 public:
  Ring(std::size_t window, std::size_t n)
      : mask_(std::bit_ceil(std::max<std::size_t>(1, std::min(n, window + kChunkValues))) - 1),
        values_(mask_ + 1) {}
  double at(std::size_t i) const { return values_[i & mask_]; }
  // Positions first .. first + count - 1 written by fill(from, c, dst),
  // which writes positions from .. from + c - 1 to dst[0 .. c) and answers a
  // flag: one call per run of the ring that they occupy; whether any call
  // raised its flag.
  template <class Fill>
  bool write(std::size_t first, std::size_t count, Fill&& fill) {
    const std::size_t start = first & mask_;
    const std::size_t run = std::min(count, mask_ + 1 - start);
    bool raised = fill(first, run, values_.data() + start);
    if (run < count) raised |= fill(first + run, count - run, values_.data());
    return raised;
  }

 private:
  std::size_t mask_;
  std::vector<double> values_;
};

// kst and its signal line written once, a chunk of bars at a time: the four
// rates of the chunk (two bars a vector), the four running sums of their
// windows (the operations of sma_internal's running mean, one loop for the
// four chains), the averages and their sum, the running sum of the kst
// line's window, the signal; the rates and the kst values that a window
// still reads kept in rings.
template <class Out>
void write_kst(SeriesView prices, const std::size_t (&lookbacks)[4], const std::size_t (&windows)[4],
               std::size_t signal_period, Out& lines) {
  const std::size_t n = prices.size();
  // An average of a rate without a whole window (a window of 0, or longer
  // than the series) is NaN throughout, and so are the kst line and its
  // signal.
  for (const std::size_t w : windows) {
    if (w == 0 || w > n) return lines.fill(n, kNaN);
  }
  const double* v = prices.data();
  std::array<Ring, 4> rates{Ring(windows[0], n), Ring(windows[1], n), Ring(windows[2], n), Ring(windows[3], n)};
  std::array<kernels::RunningMean, 4> means{kernels::RunningMean(windows[0]), kernels::RunningMean(windows[1]),
                                            kernels::RunningMean(windows[2]), kernels::RunningMean(windows[3])};
  const double divisors[4] = {static_cast<double>(windows[0]), static_cast<double>(windows[1]),
                              static_cast<double>(windows[2]), static_cast<double>(windows[3])};
  const std::size_t longest = std::max({windows[0], windows[1], windows[2], windows[3]});
  const bool defined = signal_period != 0 && signal_period <= n;
  Ring line(defined ? signal_period : 0, defined ? n : 1);
  kernels::RunningMean signal_mean(signal_period);
  const double signal_divisor = static_cast<double>(signal_period);
  std::array<kernels::EqualRun, 4> rate_runs;  // over the rates of the chunks before
  kernels::EqualRun kst_run;                   // over the kst values of the chunks before

  lines.compute_finished([&](std::size_t first, std::size_t count, double* kst_out, double* signal_out) {
    const bool signal_defined = defined;
    bool nan_rate = false;
    for (std::size_t k = 0; k < 4; ++k) {
      nan_rate |= rates[k].write(first, count, [&](std::size_t from, std::size_t c, double* dst) {
        return rates_of_change(v, from, c, lookbacks[k], dst);
      });
    }
    // The sums of each bar's four windows (NaN where a window is not whole
    // or holds a NaN rate), the four chains in one loop. Once every window
    // is whole, while none holds a NaN rate and none enters, each sum is a
    // plain running sum (RunningMean's adds and subtractions, in registers).
    alignas(64) double sums[4][kChunkValues];
    if (!nan_rate && first >= longest && means[0].clean() && means[1].clean() && means[2].clean() &&
        means[3].clean()) {
      double s[4] = {means[0].sum(), means[1].sum(), means[2].sum(), means[3].sum()};
      for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = first + j;
#pragma GCC unroll 4
        for (std::size_t k = 0; k < 4; ++k) {
          s[k] += rates[k].at(i);
          s[k] -= rates[k].at(i - windows[k]);
          sums[k][j] = s[k];
        }
      }
      for (std::size_t k = 0; k < 4; ++k) means[k].resume_sum(s[k]);
    } else {
      std::array<kernels::RunningMean, 4> m = means;
      for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = first + j;
#pragma GCC unroll 4
        for (std::size_t k = 0; k < 4; ++k) {
          m[k].add(rates[k].at(i));
          if (i >= windows[k]) m[k].remove(rates[k].at(i - windows[k]));
          sums[k][j] = i + 1 >= windows[k] && m[k].clean() ? m[k].sum() : kNaN;
        }
      }
      means = m;
    }
    // The averages and their sum, in the order A1 + A2 + A3 + A4.
    kernels::run_widest<SumOfQuotients<4>>(&sums[0][0], count, divisors, kst_out);
    // An average over a window of one rate is that rate, where the running
    // sum may leave ulps (a flat stretch's rates of 0, say): the bars where a
    // window is so are summed again with it.
    bool plain[4];
    bool all_plain = true;
    for (std::size_t k = 0; k < 4; ++k) {
      plain[k] = windows[k] > 1 &&
                 rate_runs[k].passed_without_repeats([&](std::size_t i) { return rates[k].at(i); }, first, count);
      all_plain &= plain[k];
    }
    if (!all_plain) {
      for (std::size_t j = 0; j < count; ++j) {
        double total = 0.0;
        bool level = false;
        for (std::size_t k = 0; k < 4; ++k) {
          double q = sums[k][j] / divisors[k];
          if (!plain[k]) {
            rate_runs[k].see(rates[k].at(first + j));
            if (rate_runs[k].covers(windows[k]) && q - q == 0.0) {
              q = rate_runs[k].value();
              level = true;
            }
          }
          total = k == 0 ? q : total + q;
        }
        if (level) kst_out[j] = total;
      }
    }
    if (signal_defined) {
      line.write(first, count, [&](std::size_t from, std::size_t c, double* dst) {
        std::memcpy(dst, kst_out + (from - first), c * sizeof(double));
        return false;
      });
      kernels::RunningMean m = signal_mean;
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        m.add(kst_out[k]);
        if (i >= signal_period) m.remove(line.at(i - signal_period));
        sums[0][k] = i + 1 >= signal_period && m.clean() ? m.sum() : kNaN;
      }
      signal_mean = m;
      kernels::run_widest<SumOfQuotients<1>>(&sums[0][0], count, &signal_divisor, signal_out);
      // A signal window of one kst value is that value.
      kst_run.settle([&](std::size_t j) { return kst_out[j]; }, 0, count, signal_period, signal_out);
    }
    // The lines as stored (the NaN rule of the target), two values a step.
    if (!signal_defined) std::fill_n(signal_out, count, kNaN);
    std::size_t j = 0;
    for (; j + 2 <= count; j += 2) {
      kernels::store2(signal_out + j, Out::finish2(kernels::load2(signal_out + j)));
      kernels::store2(kst_out + j, Out::finish2(kernels::load2(kst_out + j)));
    }
    if (j < count) {
      signal_out[j] = Out::finish(signal_out[j]);
      kst_out[j] = Out::finish(kst_out[j]);
    }
  });
}

// The defaults of the field table, in its order.
constexpr auto kDefault = [] {
  std::array<std::uint32_t, KSTConfig::fields().size()> out{};
  std::size_t i = 0;
  for (const auto& f : KSTConfig::fields()) out[i++] = f.default_u32();
  return out;
}();

// The periods of the configuration, then the lines.
template <class Out>
void kst_lines(SeriesView prices, const std::optional<KSTConfig>& config, Out& lines) {
  const KSTConfig c = config.value_or(KSTConfig{});
  std::size_t lookbacks[4];
  std::size_t windows[4];
  const std::optional<std::uint32_t>* rocs[4] = {&c.roc1_period, &c.roc2_period, &c.roc3_period, &c.roc4_period};
  const std::optional<std::uint32_t>* smas[4] = {&c.sma1_period, &c.sma2_period, &c.sma3_period, &c.sma4_period};
  for (std::size_t k = 0; k < 4; ++k) {
    lookbacks[k] = detail::period_or(*rocs[k], kDefault[k]);
    windows[k] = detail::period_or(*smas[k], kDefault[4 + k]);
  }
  const std::size_t signal_period = detail::period_or(c.signal_period, kDefault[8]);

  write_kst(prices, lookbacks, windows, signal_period, lines);
}

}  // namespace

Series kst_roc(SeriesView values, std::size_t lookback) {
  const std::size_t m = values.size();
  Series out(m, velmora_core::kNaN);
  for (std::size_t i = lookback; i < m; ++i) {
    const double p = values[i - lookback];
    if (p != 0.0 && !std::isnan(p)) out[i] = (values[i] - p) / std::fabs(p) * 100.0;
  }
  return out;
}

KSTResult kst(SeriesView prices, const std::optional<KSTConfig>& config) {
  return record_result<KSTResult, 2>(prices.size(), [&](auto& lines) { kst_lines(prices, config, lines); });
}

void kst_into(SeriesView prices, const std::optional<KSTConfig>& config, Lines<InPlaceFinite, 2>& lines) {
  kst_lines(prices, config, lines);
}

}  // namespace indicators_core::momentum
