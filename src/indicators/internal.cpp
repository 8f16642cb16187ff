// Moving-window primitives. The seeds, warm-up fills and NaN rules here are
// what every indicator built on them inherits, so each function keeps its
// exact order of floating-point operations. Where a window is recomputed for
// every bar (weighted average, standard deviation), several windows run side
// by side in the lanes of vectors as wide as the processor offers: each lane
// performs exactly the operations of the scalar loop, in the same order (a
// division by a whole count may be the exactly rounded quotient of
// kernels::exact_quotient, the same number), so only the overlap of the
// independent dependency chains changes, never a bit of the result. Results
// are written once (see append_computed).
#include "indicators/internal.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core {

namespace {

using velmora_core::kNaN;
using kernels::kChains;
using kernels::load2;
using kernels::splat;
using kernels::v2d;

}  // namespace

namespace {

Series all_nan(std::size_t n) { return Series(n, kNaN); }

// The trailing extreme over values[max(0, i-p+1) .. i] for every bar; see
// kernels::TrailingExtreme for the fold it reproduces.
template <class Better, class Writer>
void write_trailing_extreme(SeriesView values, std::size_t period, Writer& out) {
  kernels::TrailingExtremes<Better> extreme(values.data(), values.size(), period);
  out.computed(values.size(),
               [&](std::size_t first, std::size_t count, double* dst) { extreme.chunk(first, count, dst); });
}
template <class Better>
Series trailing_extreme(SeriesView values, std::size_t period) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { write_trailing_extreme<Better>(values, period, out); });
}

using kernels::broadcast;
using kernels::kLanes;
using kernels::load;
using kernels::store;

// The kernels pass wide vectors only to helpers inlined into the loops of
// their own target (see kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The weighted sums of L vectors of consecutive windows starting at s, s+1,
// ...: each lane sums (k + 1) * x over its window, oldest first, and divides
// by the triangle number. Given a flag, a block also raises it when one of
// its averages is not finite.
struct WmaKernel {
  // Reads the series, writes only the output.
  static constexpr bool kRecomputable = true;
  template <class V, std::size_t L, class... Seen>
  [[gnu::always_inline]] static void block(const double* s, std::size_t period, double* o, double denom,
                                           Seen*... seen) {
    constexpr std::size_t W = kLanes<V>;
    V acc[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) acc[j] = broadcast<V>(0.0);
    // The weight k + 1 counted up in a vector (exact: whole numbers), not
    // broadcast anew for every k.
    const V one = broadcast<V>(1.0);
    V w = broadcast<V>(0.0);
    for (std::size_t k = 0; k < period; ++k) {
      w += one;
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) acc[j] += w * load<V>(s + k + W * j);
    }
    const V d = broadcast<V>(denom);
    [[maybe_unused]] kernels::MaskOf<V> bad = {};
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const V r = acc[j] / d;
      if constexpr (sizeof...(Seen) > 0) kernels::note_non_finite(r, bad);
      store(o + W * j, r);
    }
    if constexpr (sizeof...(Seen) > 0) kernels::raise_if_any(bad, seen...);
  }
};

// The two ways the running mean of StdDevKernel divides a delta by the
// count k of values seen: Divided takes the true division, ExactQuotients
// (the widths with FMA) the exactly rounded quotient of
// kernels::exact_quotient, the same number where the delta lies in its range,
// optionally watching the deltas for small non-zero ones (which leave it).
// Both give the reciprocal of a power-of-two k, which is exact, for a product
// in place of the quotient. next(k) readies step k (k = 1, 2, ...).
template <class V>
struct Divided {
  // k counted up in a vector (exact: whole numbers), not broadcast anew for
  // every k.
  V one;
  V kd;
  [[gnu::always_inline]] void start() {
    one = broadcast<V>(1.0);
    kd = broadcast<V>(0.0);
  }
  [[gnu::always_inline]] void next(std::size_t) { kd += one; }
  [[gnu::always_inline]] void reciprocal(std::size_t k, V& inv) const {
    inv = broadcast<V>(1.0 / static_cast<double>(k));
  }
  [[gnu::always_inline]] void quotient(const V& d, V& q) const { q = d / kd; }
};

// The counts k = 1 .. kCountTable - 1 of the window steps and their rounded
// reciprocals RN(1 / k) (the same quotient as 1.0 / k computed at run time),
// read at each step instead of a conversion and a division there (index 0
// unused).
inline constexpr std::size_t kCountTable = 256;
inline constexpr auto kCounts = [] {
  std::array<double, kCountTable> t{};
  for (std::size_t k = 1; k < t.size(); ++k) t[k] = static_cast<double>(k);
  return t;
}();
inline constexpr auto kReciprocals = [] {
  std::array<double, kCountTable> t{};
  for (std::size_t k = 1; k < t.size(); ++k) t[k] = 1.0 / static_cast<double>(k);
  return t;
}();

// RN(1 / k) for a count k >= 1: from the table up to kCountTable - 1.
[[gnu::always_inline]] inline double reciprocal_of(std::size_t k) {
  return k < kCountTable ? kReciprocals[k] : 1.0 / static_cast<double>(k);
}

template <class V, bool WatchSmall>
  requires kernels::kHasExactQuotient<V>
struct ExactQuotients {
  struct NoWatch {};
  V kd;
  V inv;
  [[no_unique_address]] std::conditional_t<WatchSmall, kernels::SmallDividends<V>, NoWatch> small;
  // k and its reciprocal broadcast anew at every step: no register held
  // across the steps for counting, which the 4-lane loop would have to
  // spill. Up to kCountTable - 1 straight from the tables (a load each,
  // nothing on the arithmetic ports nor on the divider, which the square
  // roots of the block before may still hold); past it converted and
  // divided.
  [[gnu::always_inline]] void start() {}
  [[gnu::always_inline]] void next(std::size_t k) {
    kd = broadcast<V>(k < kCountTable ? kCounts[k] : static_cast<double>(k));
    inv = broadcast<V>(reciprocal_of(k));
  }
  [[gnu::always_inline]] void reciprocal(std::size_t, V& r) const { r = inv; }
  [[gnu::always_inline]] void quotient(const V& d, V& q) {
    if constexpr (WatchSmall) small.see(d);
    kernels::exact_quotient(d, kd, inv, q);
  }
};

// Watches values (the sums of squares of a block) for any that
// exact_quotient does not take as dividends, the non-finite ones included:
// the small non-zero ones (kernels::SmallDividends) and, through the largest
// b per lane, b the bits of |x| doubled (the sign shifted out; plus 2^63 the
// order of signed numbers, as SmallDividends keeps them), the ones above
// kExactQuotientMax, NaN and infinities lying above it too. Compared once,
// at the end of the block.
template <class V>
class QuotientRange {
  using M = kernels::MaskOf<V>;
  static constexpr std::uint64_t kBias = std::uint64_t{1} << 63;
  static constexpr long long kHigh =
      std::bit_cast<long long>(2 * std::bit_cast<std::uint64_t>(kernels::kExactQuotientMax) + kBias);

 public:
  [[gnu::always_inline]] QuotientRange() : largest_(M{} + std::numeric_limits<long long>::min()) {}
  [[gnu::always_inline]] void see(const V& x) {
    typedef std::uint64_t U __attribute__((vector_size(sizeof(V))));
    small_.see(x);
    const U u = reinterpret_cast<U>(x);
    const M at = reinterpret_cast<M>(u + u + kBias);
    largest_ = at > largest_ ? at : largest_;
  }
  [[gnu::always_inline]] bool inside() const {
    M outside = largest_ > kHigh;
    small_.mark_seen(outside);
    return !kernels::any_lane(outside);
  }

 private:
  kernels::SmallDividends<V> small_;
  M largest_;
};

// Welford's running mean and sum of squares over L vectors of consecutive
// windows. Dividing by a power of two equals multiplying by its exact
// reciprocal, so those steps skip the division; in the widths with FMA the
// other steps take the exactly rounded quotient of kernels::exact_quotient
// instead, and a block where a delta may have left its range is computed
// again with the true divisions.
//
// Beside its own steps a block does the work of `side` (Beside), a step at
// each of its value steps: the square roots of the block before, which
// would otherwise keep the divider busy while the block's first steps wait
// behind them.

// The work beside the blocks: the variances a block left at o[0 .. n)
// (pend) for their square roots, taken one vector per step of the next
// block (in place), the rest by flush(). A block flushes before it stores
// anything (its windows may overlap the pending ones), and the loop is
// followed by a flush.
class Beside {
 public:
  struct Cursor {
    double* roots;
    std::size_t left;
  };
  Cursor cursor() const { return {roots_, left_}; }
  template <class V>
  [[gnu::always_inline]] void step(Cursor& c) const {
    // Only the 8-lane blocks leave roots (see without_divider).
    if constexpr (kernels::kHasExactQuotient<V> && kLanes<V> == 8) {
      if (c.left >= kLanes<V>) root_vector<V>(c.roots, c.left);
    }
  }
  void resume(const Cursor& c) {
    roots_ = c.roots;
    left_ = c.left;
  }
  template <class V>
  [[gnu::always_inline]] void flush() {
    if constexpr (kernels::kHasExactQuotient<V>) {
      while (left_ >= kLanes<V>) root_vector<V>(roots_, left_);
    }
    for (; left_ > 0; --left_, ++roots_) *roots_ = std::sqrt(*roots_);
  }
  // flush() at the active width.
  struct Flush {
    template <class V>
    [[gnu::always_inline]] static void run(Beside* side) {
      side->template flush<V>();
    }
  };
  // After flush().
  void pend(double* o, std::size_t n) {
    roots_ = o;
    left_ = n;
  }

 private:
  // The square roots of the next vector of pending variances, in place.
  template <class V>
  [[gnu::always_inline]] static void root_vector(double*& roots, std::size_t& left) {
    V r;
    kernels::square_root(load<V>(roots), r);
    store(roots, r);
    roots += kLanes<V>;
    left -= kLanes<V>;
  }

  double* roots_ = nullptr;
  std::size_t left_ = 0;
};

struct StdDevKernel {
  // Reads the series, writes only the output.
  static constexpr bool kRecomputable = true;
  template <class V, std::size_t L, class Side>
  [[gnu::always_inline]] static void block(const double* s, std::size_t period, double* o, double p,
                                           Side* side) {
    constexpr std::size_t W = kLanes<V>;
    if constexpr (kernels::kHasExactQuotient<V>) {
      if (p >= 1.0 && p < kernels::kExactQuotientCountLimit) {
        // The block reads s[0 .. period - 1 + W * L). The watched loop runs
        // the whole blocks only; a short block at the end of a series with
        // small values takes the divisions (one copy of the loop fewer per
        // length).
        bool done;
        if (no_small_values<V>(s, period - 1 + W * L)) {
          done = without_divider<V, L, false>(s, period, o, p, *side);
        } else if constexpr (L == kChains) {
          done = without_divider<V, L, true>(s, period, o, p, *side);
        } else {
          done = false;
        }
        if (done) return;
      }
    }
    V mean[L];
    V sq[L];
    Divided<V> divided;
    windows<V, L>(s, period, mean, sq, divided, *side);
    side->template flush<V>();
    const V pv = broadcast<V>(p);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const V var = sq[j] / pv;
      V r;
#pragma GCC unroll 8
      for (std::size_t l = 0; l < W; ++l) r[l] = std::isnan(mean[j][l]) ? kNaN : std::sqrt(var[l]);
      store(o + W * j, r);
    }
  }

  // The running mean and sum of squares of each lane's window s[.. period),
  // oldest value first: d = x - mean, mean = d / k + mean (the quotient as
  // Divide gives it), sq += (x - mean) * d. Each step also steps `side`,
  // whose state is carried in registers meanwhile.
  template <class V, std::size_t L, class Divide, class Side>
  [[gnu::always_inline]] static void windows(const double* s, std::size_t period, V (&mean)[L], V (&sq)[L],
                                             Divide& divide, Side& side) {
    constexpr std::size_t W = kLanes<V>;
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) mean[j] = sq[j] = broadcast<V>(0.0);
    divide.start();
    auto cursor = side.cursor();
    for (std::size_t k = 1; k <= period; ++k) {
      const double* xk = s + (k - 1);
      divide.next(k);
      side.template step<V>(cursor);
      if ((k & (k - 1)) == 0) {
        V inv;
        divide.reciprocal(k, inv);
#pragma GCC unroll 16
        for (std::size_t j = 0; j < L; ++j) {
          const V x = load<V>(xk + W * j);
          const V d = x - mean[j];
          mean[j] = d * inv + mean[j];
          sq[j] += (x - mean[j]) * d;
        }
      } else {
#pragma GCC unroll 16
        for (std::size_t j = 0; j < L; ++j) {
          const V x = load<V>(xk + W * j);
          const V d = x - mean[j];
          V q;
          divide.quotient(d, q);
          mean[j] = q + mean[j];
          sq[j] += (x - mean[j]) * d;
        }
      }
    }
    side.resume(cursor);
  }

  // True when none of v[0 .. n) (n >= lanes) is smaller than 2^-905 in
  // magnitude (zeros included; NaN passes). A window of such values has no
  // delta below kExactQuotientMin but 0: x is a multiple of 2^-957, and
  // either |mean| >= 2^-906, a multiple of 2^-958, so that a non-zero
  // x - mean is at least 2^-958, or |mean| < 2^-906 and
  // |x - mean| > 2^-905 - 2^-906.
  template <class V>
  [[gnu::always_inline]] static bool no_small_values(const double* v, std::size_t n) {
    constexpr std::size_t W = kLanes<V>;
    using M = kernels::MaskOf<V>;
    const M magnitude_bits = ~reinterpret_cast<M>(broadcast<V>(-0.0));
    const V least = broadcast<V>(0x1p-905);
    M small = {};
    std::size_t i = 0;
    for (; i + W <= n; i += W) {
      small |= reinterpret_cast<V>(reinterpret_cast<M>(load<V>(v + i)) & magnitude_bits) < least;
    }
    if (i < n) small |= reinterpret_cast<V>(reinterpret_cast<M>(load<V>(v + n - W)) & magnitude_bits) < least;
    return !kernels::any_lane(small);
  }

  // The same steps with every division by k as exact_quotient (p < 2^50);
  // writes the block and answers true, or answers false and writes nothing
  // when a lane's delta may have left the quotient's range. Small non-zero
  // deltas are watched at every step where the block's values hold small
  // ones (WatchSmall; else no_small_values rules them out). Large ones need
  // no watch: a delta d above 2^1000 at a step k >= 3 (the steps that are not
  // powers of two) leaves x - mean at about d (k - 1) / k, and the product
  // with d overflows, so the sum of squares ends infinite or NaN, as it does
  // after an infinite or NaN delta or mean; one check of the sums of squares
  // being finite (or, at 8 lanes, in the quotient's range, which implies it)
  // sees them all.
  template <class V, std::size_t L, bool WatchSmall, class Side>
    requires kernels::kHasExactQuotient<V>
  [[gnu::always_inline]] static bool without_divider(const double* s, std::size_t period, double* o, double p,
                                                     Side& side) {
    constexpr std::size_t W = kLanes<V>;
    using M = kernels::MaskOf<V>;
    V mean[L];
    V sq[L];
    ExactQuotients<V, WatchSmall> exact;
    windows<V, L>(s, period, mean, sq, exact, side);
    M bad = {};
    if constexpr (WatchSmall) exact.small.mark_seen(bad);
    if (kernels::any_lane(bad)) return false;
    const V pv = broadcast<V>(p);
    if constexpr (W == 8) {
      // At 8 lanes the variances too are exact quotients when every sum of
      // squares lies in their range (finite, then): the divider is left to
      // the square roots, which wait on it at the end of each block.
      QuotientRange<V> range;
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) range.see(sq[j]);
      if (range.inside()) {
        const V inv = broadcast<V>(reciprocal_of(period));
        // The variances, their roots left to the next block's steps.
        side.template flush<V>();
#pragma GCC unroll 16
        for (std::size_t j = 0; j < L; ++j) {
          V var;
          kernels::exact_quotient(sq[j], pv, inv, var);
          store(o + W * j, var);
        }
        side.pend(o, W * L);
        return true;
      }
    }
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) kernels::note_non_finite(sq[j], bad);
    if (kernels::any_lane(bad)) return false;
    // One true division per window.
    side.template flush<V>();
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      V r;
      kernels::square_root(sq[j] / pv, r);
      store(o + W * j, r);
    }
    return true;
  }
};

#pragma GCC diagnostic pop

}  // namespace

void kernels::std_dev_windows(const double* s, std::size_t count, std::size_t p, double* o) {
  Beside side;
  kernels::run_widest<kernels::WindowLoop<StdDevKernel>>(s, count, p, o, static_cast<double>(p), &side);
  kernels::run_widest<Beside::Flush>(&side);
}

void kernels::wma_windows(const double* s, std::size_t count, std::size_t p, double* o) {
  // p <= the series length, so the integer triangle number cannot overflow.
  kernels::run_widest<kernels::WindowLoop<WmaKernel>>(s, count, p, o, static_cast<double>(p * (p + 1) / 2));
}

bool kernels::wma_windows_finite(const double* s, std::size_t count, std::size_t p, double* o) {
  return kernels::windows_finite<WmaKernel>(s, count, p, o, static_cast<double>(p * (p + 1) / 2));
}

namespace {

// The running means of bars first .. first + count - 1 into dst, from the
// state `running` left by the bars before (which it then holds).
template <class At>
void compute_sma_chunk(kernels::RunningMean& running, At at, std::size_t first, std::size_t count, std::size_t period,
                       double* dst) {
  // While no NaN is in the window or enters it in this chunk (a value that
  // leaves was in the window or entered in this chunk), and no value that
  // enters equals the one before it (so that no window holds one number
  // alone), the running mean is a plain sum: the same adds, in the same
  // order. The chunk is computed so, noting any NaN or repeat that enters;
  // only a chunk where one did is computed again below, from the same state.
  if (running.clean() && period > 1) {
    const double pf = running.divisor();
    double sum = running.sum();
    double before = running.newest();
    bool nan_seen = false;
    bool repeat_seen = false;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      const double x = at(i);
      nan_seen |= std::isnan(x);
      repeat_seen |= x == before;
      before = x;
      sum += x;
      sum -= at(i - period);
      dst[k] = sum / pf;
    }
    if (!nan_seen && !repeat_seen) {
      running.resume(sum, before);
      return;
    }
  }
  // A local copy: the running state stays in registers, clear of the
  // stores to dst.
  kernels::RunningMean mean = running;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = first + k;
    mean.add(at(i));
    mean.remove(at(i - period));
    dst[k] = mean.mean();
  }
  running = mean;
}

// sma_internal over the n values at(0), at(1), ... (at(i) is read each
// time the value enters or leaves the window, and must give the same bits).
// A window of one number averages to that number (a period of 1: every
// value is its own average), not to what the running sum leaves.
template <class Writer, class At>
void write_sma(std::size_t n, std::size_t period, At at, Writer& out) {
  if (period == 0 || period > n) return out.fill(n, kNaN);
  out.fill(period - 1, kNaN);
  kernels::RunningMean running(period);
  for (std::size_t i = 0; i < period; ++i) running.add(at(i));
  out.push(running.mean());
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    compute_sma_chunk(running, at, first, count, period, dst);
  });
}

// The values of a series, and the differences a[i] - b[i] of two.
auto values_of(SeriesView values) {
  return [v = values.data()](std::size_t i) { return v[i]; };
}
auto differences_of(SeriesView a, SeriesView b) {
  return [x = a.data(), y = b.data()](std::size_t i) { return x[i] - y[i]; };
}

template <class Writer>
void write_ema(SeriesView values, std::size_t period, Writer& out) {
  const std::size_t n = values.size();
  if (period == 0 || period > n) return out.fill(n, kNaN);
  // The seed is the simple average of the first window (NaN if it holds a
  // NaN), then the recursion runs from it.
  kernels::EmaStream ema(period);
  for (std::size_t i = 0; i + 1 < period; ++i) ema.next(values[i]);
  out.fill(period - 1, kNaN);
  out.push(ema.next(values[period - 1]));
  const double* v = values.data();
  const kernels::EmaStep step = ema.step();
  double prev = ema.value();
  kernels::UnchangedStepMemo still;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    prev = kernels::recursion_run(step, still, prev, v + first, count, dst);
  });
}

}  // namespace

Series sma_internal(SeriesView values, std::size_t period) {
  return series_result(values.size(),
                       [&](Lines<IntoVectors>& out) { write_sma(values.size(), period, values_of(values), out); });
}

void sma_into(SeriesView values, std::size_t period, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_sma(values.size(), period, values_of(values), writer);
}

Series sma_of_differences(SeriesView a, SeriesView b, std::size_t period) {
  const std::size_t n = std::min(a.size(), b.size());
  return series_result(n, [&](Lines<IntoVectors>& out) { write_sma(n, period, differences_of(a, b), out); });
}

void sma_of_differences_into(SeriesView a, SeriesView b, std::size_t period, std::span<double> out) {
  Lines<InPlace> writer(out.first(std::min({out.size(), a.size(), b.size()})));
  write_sma(writer.size(), period, differences_of(a, b), writer);
}

Series ema_internal(SeriesView values, std::size_t period) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { write_ema(values, period, out); });
}

void ema_into(SeriesView values, std::size_t period, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_ema(values, period, writer);
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // the wide vectors stay inside their target's functions

// WilderAverage::run's loop, its steps fused or not (run_wilder: false when
// the fused steps left their range, the state then untouched).
struct WilderRun {
  template <bool Fused>
  [[gnu::always_inline]] static bool run(kernels::WilderAverage* average, const double* x, std::size_t first,
                                         std::size_t count, double* dst) {
    if constexpr (Fused) {
      // Values of any sign come in (a Wilder average of returns, say): a
      // chunk with a negative value, or with nothing but zeros (sums of 0
      // from an average of 0), would only be computed twice. Four values a
      // compare (this runs inside the AVX2 target).
      using kernels::v4d;
      kernels::MaskOf<v4d> below = {};
      kernels::MaskOf<v4d> nonzero = {};
      std::size_t k = 0;
      for (; k + 4 <= count; k += 4) {
        v4d v;
        std::memcpy(&v, x + k, sizeof v);
        below |= v < v4d{};
        nonzero |= v != v4d{};
      }
      bool negative = kernels::any_lane(below);
      bool all_zero = !kernels::any_lane(nonzero);
      for (; k < count; ++k) {
        negative |= x[k] < 0.0;
        all_zero &= x[k] == 0.0;
      }
      if (negative || all_zero) return false;
    }
    // A local copy: the state stays in registers, clear of the stores to dst.
    kernels::WilderAverage avg = *average;
    kernels::WilderWatch<> watch;
    for (std::size_t k = 0; k < count; ++k) dst[k] = avg.next<Fused>(first + k, x[k], watch);
    if (Fused && !watch.inside()) return false;
    *average = avg;
    return true;
  }
};

#pragma GCC diagnostic pop

}  // namespace

void kernels::WilderAverage::run(const double* x, std::size_t first, std::size_t count, double* dst) {
  run_wilder<WilderRun>(*this, period_, this, x, first, count, dst);
}

namespace {

// The smoothed average's step, (s * (p - 1) + x) / p, keeping the average
// where a value equals it (as EmaStep does).
struct SmmaStep {
  double p;
  double p_minus_1;
  double operator()(double s, double x) const {
    if (x == s) [[unlikely]] return s;
    return (s * p_minus_1 + x) / p;
  }
};

template <class Writer>
void write_smma(SeriesView values, std::size_t period, Writer& out) {
  const std::size_t n = values.size();
  if (period == 0 || n < period) return out.fill(n, kNaN);
  const double p = static_cast<double>(period);
  const double p_minus_1 = static_cast<double>(period - 1);
  const double* v = values.data();
  double sum = 0.0;
  kernels::EqualRun equal;
  for (std::size_t i = 0; i < period; ++i) {
    sum += v[i];
    equal.see(v[i]);
  }
  // The mean of one number repeated is that number (a sum that overflowed
  // kept).
  const double mean = sum / p;
  double prev = equal.mean_of(period, mean);
  out.fill(period - 1, kNaN);
  out.push(prev);
  const SmmaStep step{p, p_minus_1};
  kernels::UnchangedStepMemo still;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    prev = kernels::recursion_run(step, still, prev, v + first, count, dst);
  });
}

template <class Writer>
void write_rma(SeriesView values, std::size_t period, Writer& out) {
  const std::size_t n = values.size();
  if (period == 0) return out.fill(n, kNaN);
  kernels::WilderAverage average(period);
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    average.run(values.data() + first, first, count, dst);
  });
}

}  // namespace

Series smma_internal(SeriesView values, std::size_t period) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { write_smma(values, period, out); });
}

void smma_into(SeriesView values, std::size_t period, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_smma(values, period, writer);
}

Series rma_internal(SeriesView values, std::size_t period) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { write_rma(values, period, out); });
}

void rma_into(SeriesView values, std::size_t period, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_rma(values, period, writer);
}

namespace {

// A series whose value at bar i is one window loop's reading of the window
// ending at i: NaN during the warm-up, then the loop's values chunk by chunk.
template <void (*Windows)(const double*, std::size_t, std::size_t, double*)>
Series window_series(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  if (period == 0 || period > n) return all_nan(n);
  const double* v = values.data();
  Series out = reserved_series(n);
  out.insert(out.end(), period - 1, kNaN);
  append_computed(
      n, [&](std::size_t first, std::size_t count, double* dst) { Windows(v + (first + 1 - period), count, period, dst); },
      out);
  return out;
}

}  // namespace

Series wma_internal(SeriesView values, std::size_t period) {
  Series out = window_series<&kernels::wma_windows>(values, period);
  // A window of one number weighs to that number, where the weighted sum's
  // quotient may miss it by an ulp.
  if (period > 0 && period <= values.size()) {
    kernels::LevelWindows level(values.data(), period);
    level.settle(0, out.size(), out.data(), [](double x) { return x; });
  }
  return out;
}

Series std_dev_internal(SeriesView values, std::size_t period) {
  return window_series<&kernels::std_dev_windows>(values, period);
}

namespace {

template <class Writer>
void write_moving_sum(SeriesView values, std::size_t period, Writer& out) {
  const double* v = values.data();
  double running = 0.0;
  out.computed(values.size(), [&](std::size_t first, std::size_t count, double* dst) {
    double sum = running;
    std::size_t k = 0;
    // Partial sums until the window is full.
    for (; k < count && first + k < period; ++k) {
      sum += v[first + k];
      dst[k] = sum;
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      sum += v[i];
      sum -= v[i - period];
      dst[k] = sum;
    }
    running = sum;
  });
}

}  // namespace

Series moving_sum_internal(SeriesView values, std::size_t period) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { write_moving_sum(values, period, out); });
}

void moving_sum_into(SeriesView values, std::size_t period, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_moving_sum(values, period, writer);
}

Series counted_percent_ranks(SeriesView values, std::size_t lookback) {
  const std::size_t n = values.size();
  Series out(n, kNaN);
  const double* v = values.data();
  using kernels::v2d;
  using Counts = kernels::MaskOf<v2d>;
  for (std::size_t i = lookback; i < n; ++i) {
    const double x = v[i];
    if (std::isnan(x)) continue;
    // The values <= x and the values that are not NaN, two a step.
    const double* w = v + (i - lookback);
    const v2d xs = kernels::splat(x);
    Counts below = {0, 0};
    Counts valid = {0, 0};
    std::size_t k = 0;
    for (; k + 2 <= lookback; k += 2) {
      const v2d y = kernels::load2(w + k);
      below -= y <= xs;  // a true lane is -1
      valid -= y == y;
    }
    std::int64_t below_all = below[0] + below[1];
    std::int64_t valid_all = valid[0] + valid[1];
    if (k < lookback) {
      below_all += w[k] <= x;
      valid_all += !std::isnan(w[k]);
    }
    if (valid_all > 0) out[i] = static_cast<double>(below_all) / static_cast<double>(valid_all) * 100.0;
  }
  return out;
}

Series moving_max_internal(SeriesView values, std::size_t period) {
  return trailing_extreme<kernels::Greater>(values, period);
}

Series moving_min_internal(SeriesView values, std::size_t period) {
  return trailing_extreme<kernels::Less>(values, period);
}

void moving_max_into(SeriesView values, std::size_t period, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_trailing_extreme<kernels::Greater>(values, period, writer);
}

void moving_min_into(SeriesView values, std::size_t period, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_trailing_extreme<kernels::Less>(values, period, writer);
}

namespace {

// The fold of each full window from `empty` (-inf for the maximum, +inf for
// the minimum), NaN skipped, ties keeping the oldest, windows side by side
// (a monotonic queue for long windows); NaN before the first full window.
template <class Better>
Series full_window_extreme(SeriesView values, std::size_t window, double empty) {
  const std::size_t n = values.size();
  if (window == 0 || window > n) return all_nan(n);
  kernels::FullWindowExtremes<Better> extreme(values.data(), n, window, empty);
  Series out = reserved_series(n);
  append_computed(n, [&](std::size_t first, std::size_t count, double* dst) { extreme.chunk(first, count, dst); }, out);
  return out;
}

// The fold of each trailing window from `empty` (Better: the non-strict
// comparison, so the newest of equal values stays; NaN never taken), a chunk
// at a time (kernels::WindowExtremeChunks). The same values as a monotonic
// queue that drops the candidates the newest value equals or beats.
template <class Better>
Series window_extreme(SeriesView values, std::size_t period, double empty) {
  const std::size_t n = values.size();
  Series out = reserved_series(n);
  kernels::WindowExtremeChunks<Better> extreme(values.data(), n, period, empty);
  append_computed(n, [&](std::size_t first, std::size_t count, double* dst) { extreme.chunk(first, count, dst); },
                  out);
  return out;
}

}  // namespace

Series window_max(SeriesView values, std::size_t period) {
  return window_extreme<kernels::GreaterOrEqual>(values, period, -std::numeric_limits<double>::infinity());
}

Series window_min(SeriesView values, std::size_t period) {
  return window_extreme<kernels::LessOrEqual>(values, period, std::numeric_limits<double>::infinity());
}

Series rolling_max(SeriesView values, std::size_t window) {
  return full_window_extreme<kernels::Greater>(values, window, -std::numeric_limits<double>::infinity());
}

Series rolling_min(SeriesView values, std::size_t window) {
  return full_window_extreme<kernels::Less>(values, window, std::numeric_limits<double>::infinity());
}

void kernels::true_range_run(const double* h, const double* l, const double* c, std::size_t first,
                             std::size_t count, double* dst) {
  // Two bars per vector.
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const std::size_t i = first + k;
    v2d r;
    kernels::true_range_of(load2(h + i), load2(l + i), load2(c + i - 1), r);
    kernels::store2(dst + k, r);
  }
  for (; k < count; ++k) dst[k] = kernels::true_range_at(h, l, c, first + k);
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // the wide vectors stay inside their target's functions

// The checked true range in vectors of the active width: every lane makes the
// two-lane block's selects in the same order, so every width writes the same
// bits. With `rule`, a non-finite range (an overflowing high - low) is
// stored as NaN by the same loop; *finite drops to false when an input is
// not finite. Run through kernels::Narrowing: the bars left over after the
// wide vectors take pairs and single lanes of the same step inside the same
// function.
struct CheckedTrueRange {
  template <class V>
  [[gnu::always_inline]] static std::size_t steps(std::size_t k, const double* h, const double* l, const double* c,
                                                  std::size_t first, std::size_t count, double* dst, bool rule,
                                                  bool* finite) {
    using M = decltype(V{} > V{});
    constexpr std::size_t W = kernels::kLanes<V>;
    M bad = {};
    for (; k + W <= count; k += W) {
      const std::size_t i = first + k;
      const V high = kernels::load<V>(h + i);
      const V low = kernels::load<V>(l + i);
      const V prev_close = kernels::load<V>(c + i - 1);
      const V close = kernels::load<V>(c + i);
      bad |= reinterpret_cast<M>(high - high) | reinterpret_cast<M>(low - low) | reinterpret_cast<M>(close - close);
      V r;
      kernels::true_range_of(high, low, prev_close, r);
      if (rule) kernels::keep_finite(r);
      kernels::store(dst + k, r);
    }
    if (kernels::any_lane(bad)) *finite = false;
    return k;
  }
};

#pragma GCC diagnostic pop

}  // namespace

bool kernels::true_range_run_finite(const double* h, const double* l, const double* c, std::size_t first,
                                    std::size_t count, double* dst, bool nan_for_non_finite) {
  bool finite = true;
  run_widest<Narrowing<CheckedTrueRange>>(h, l, c, first, count, dst, nan_for_non_finite, &finite);
  return finite;
}

Series tr_internal(SeriesView highs, SeriesView lows, SeriesView closes) {
  const std::size_t n = highs.size();
  // Bars without a low (or without the previous close) have no range.
  if (n == 0 || lows.empty()) return all_nan(n);
  Series out = reserved_series(n);
  out.push_back(highs[0] - lows[0]);
  // Bars 1 .. end-1 have both a low and the previous close.
  const std::size_t end = std::min({n, lows.size(), closes.size() + 1});
  append_computed(
      end,
      [&](std::size_t first, std::size_t count, double* dst) {
        kernels::true_range_run(highs.data(), lows.data(), closes.data(), first, count, dst);
      },
      out);
  out.insert(out.end(), n - end, kNaN);
  return out;
}

}  // namespace indicators_core
