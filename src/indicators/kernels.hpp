// Building blocks of the fast indicator loops: vectors of 2, 4 or 8 lanes
// (chosen at run time) for running independent windows (or bars) side by
// side, window extremes (folded value by value for short windows, a
// monotonic queue of indices in a ring for long ones), a running mean, a
// Wilder average and an exponential average fed one value at a time. Each reproduces, value for value and bit for bit, what the
// corresponding whole-series primitive of internal.hpp computes, so an
// indicator can run several of them in one loop without building
// intermediate series.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/numeric.hpp"
#include "indicators/vectors.hpp"

namespace indicators_core::kernels {

// Lane masks, as the comparisons of two v2d give them (all bits set where
// the comparison holds).
using v2m = decltype(v2d{} > v2d{});

inline v2d load2(const double* p) {
  v2d r;
  std::memcpy(&r, p, sizeof r);
  return r;
}

inline void store2(double* p, v2d x) { std::memcpy(p, &x, sizeof x); }

inline v2d splat(double x) { return v2d{x, x}; }

// |x| in each lane (the sign bit cleared, as std::fabs does).
inline v2d magnitude(v2d x) { return std::bit_cast<v2d>(std::bit_cast<v2m>(x) & ~std::bit_cast<v2m>(splat(-0.0))); }

// num / range in each lane whose range exceeds `threshold` in magnitude,
// else 0 (a NaN range too): the quotient of a bar that is not flat. The
// division runs in both lanes; a flat lane's quotient is dropped.
inline v2d over_range(v2d num, v2d range, double threshold) {
  return magnitude(range) > splat(threshold) ? num / range : splat(0.0);
}

// The check "every value seen is finite" riding along a computing loop: x - x
// is +0 (all bits clear) for a finite x and NaN otherwise, so the or-ed bits
// stay clear exactly while every value seen is finite. One subtraction and
// one or per value, off the loop's dependency chains.
class FiniteTally {
 public:
  void see(double x) { bits_ |= std::bit_cast<std::uint64_t>(x - x); }
  bool all_finite() const { return bits_ == 0; }

 private:
  std::uint64_t bits_ = 0;
};

// A prefetch of the cache line kFetchAhead values ahead of each series a
// loop reads, once per line: fetch_ahead<Step>(k, p...) in a loop whose index
// k steps by Step (a divisor of kLineValues), with p... where each series is
// read at k. For loops bound by a chain of dependent operations per value,
// which read memory too slowly for the processor's own stream prefetch to
// start early. A prefetch never faults, so it may point past a series' end.
inline constexpr std::size_t kFetchAhead = 256;
inline constexpr std::size_t kLineValues = 8;
template <std::size_t Step = 1, class... P>
[[gnu::always_inline]] inline void fetch_ahead(std::size_t k, const P*... at) {
  static_assert(Step >= 1 && kLineValues % Step == 0);
  if (k % kLineValues < Step) (__builtin_prefetch(at + kFetchAhead), ...);
}

// Two-lane accumulators per block of the vectorised window loops: enough
// independent chains in flight to hide the latency of the adds (and
// divisions) of one window.
inline constexpr std::size_t kChains = 6;

// --- Vector widths -----------------------------------------------------------
//
// The loops that recompute a window for every bar run many windows side by
// side, one window per lane. They are written once over a vector type V and
// compiled for 2 lanes (SSE2, every x86-64 and the portable path elsewhere),
// 4 lanes (AVX2 with FMA) and 8 lanes (AVX-512), the wider forms in
// functions of their own target; the processor's capabilities choose one at
// run time. A lane
// performs exactly the operations of the scalar loop of its window in every
// width (no fused multiply-add is ever formed: contraction is off; the
// explicit ones of exact_quotient give the very quotient of the division
// they stand for), so the width changes the speed and never a bit of the
// result.

enum class Width : unsigned char { k2 = 2, k4 = 4, k8 = 8 };

// The widths this processor runs, narrowest first (k2 always).
std::span<const Width> supported_widths() noexcept;
// The widest of them: what the window loops use unless told otherwise.
Width widest_width() noexcept;
// The width the window loops use now.
Width active_width() noexcept;
// Makes the window loops use `width` (the widest supported one if this
// processor lacks it); for tests and benchmarks, which compare the widths.
void force_width(Width width) noexcept;
const char* width_name(Width width) noexcept;

// The lane masks of the vector types (vectors.hpp) and their lane counts.
template <class V>
using MaskOf = decltype(V{} > V{});
template <class V>
inline constexpr std::size_t kLanes = sizeof(V) / sizeof(double);

// True when any lane of the mask is set.
template <class M>
[[gnu::always_inline]] inline bool any_lane(const M& m) {
  std::uint64_t any = 0;
#pragma GCC unroll 8
  for (std::size_t l = 0; l < sizeof(M) / sizeof(std::uint64_t); ++l) any |= static_cast<std::uint64_t>(m[l]);
  return any != 0;
}

// The helpers below take and give wide vectors only inside the loops of one
// target, into which they are always inlined; no vector crosses a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <class V>
[[gnu::always_inline]] inline V load(const double* p) {
  V r;
  std::memcpy(&r, p, sizeof r);
  return r;
}

template <class V>
[[gnu::always_inline]] inline void store(double* p, const V& x) {
  std::memcpy(p, &x, sizeof x);
}

// x in every lane of V: one broadcast (a loop writing the lanes one by one
// is compiled lane by lane where x is loaded from a table by index).
template <class V, std::size_t... I>
[[gnu::always_inline]] inline void broadcast_lanes(double x, V& out, std::index_sequence<I...>) {
  V first{};
  first[0] = x;
  out = __builtin_shufflevector(first, first, ((void)I, 0)...);
}
template <class V>
[[gnu::always_inline]] inline V broadcast(double x) {
  V r;
  broadcast_lanes<V>(x, r, std::make_index_sequence<kLanes<V>>{});
  return r;
}

// The true range of each lane's bar, as true_range_at computes it: the
// largest of high - low and the gaps to the previous close floored at +0,
// written as selects (the gaps go either way at random; branches on them
// would mispredict half the time). Given back through `out`: a wide vector
// returned by value would cross the function's boundary in another ABI.
template <class V>
[[gnu::always_inline]] inline void true_range_of(const V& high, const V& low, const V& prev_close, V& out) {
  const V zero = {};
  const V hl = high - low;
  V hc = high - prev_close;
  hc = hc > zero ? hc : zero;
  V lc = prev_close - low;
  lc = lc > zero ? lc : zero;
  const V m = hl > hc ? hl : hc;
  out = m > lc ? m : lc;
}

// --- Division by a whole number without the divider ---------------------------
//
// RN(a / k) for a whole number 1 <= k < kExactQuotientCountLimit, from the
// rounded reciprocal y = RN(1 / k) (one true division per k) and one fused
// correction:
//   q = RN(a * y),  r = RN(q * k - a),  q' = RN(q - r * y) == RN(a / k).
// Why it is exact: q lies within about 2^-52 (relative) of a / k, so
// r = k * (q - a / k) is a multiple of 2^(e_q - 53) with at most about 4.3 k
// units, representable exactly (q normal). Then q - r * y equals
// a / k - (q - a / k) * eps with |eps| <= 2^-53, within |a / k| * 2^-104.9 of
// a / k. a / k is never a rounding midpoint (k times a 53-bit significand
// would need more than 53 significant bits), and a quotient that is not a
// midpoint lies at least 2^(e - 54) / k from every midpoint, more than that
// error while k < 2^50: the single rounding of the last step lands where the
// division does. a = +0 / -0 gives +0 / -0. It holds for a == 0 and for
// kExactQuotientMin <= |a| <= kExactQuotientMax; smaller non-zero values
// (subnormal quotients), larger ones, infinities and NaN need the true
// division. The fused steps are explicit single roundings (contraction stays
// off), and need a processor with FMA: the 4- and 8-lane widths.
inline constexpr double kExactQuotientCountLimit = 0x1p50;
inline constexpr double kExactQuotientMin = 0x1p-960;
inline constexpr double kExactQuotientMax = 0x1p1000;

// True for a non-zero value smaller in magnitude than the least normal
// number: a subnormal one, on which each operation costs a microcode assist
// on x86 (the averages of long runs of zeros decay to such values).
inline bool below_normal(double a) { return a != 0.0 && std::fabs(a) < std::numeric_limits<double>::min(); }

// Equal bit for bit (zero signs and NaN payloads included).
inline bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// True for the vector types exact_quotient (and square_root) take: the
// widths whose target has FMA. Written with the compiler's builtins rather
// than the <immintrin.h> wrappers: those carry a target of their own and so
// cannot be inlined into the target-free templates of the window loops,
// while a builtin needs its instruction set only where it is finally
// compiled, inside run_width4 / run_width8.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
template <class V>
inline constexpr bool kHasExactQuotient = kLanes<V> == 4 || kLanes<V> == 8;

// (Results go out through a reference: a wide vector returned by value from
// a helper draws the compiler's ABI note even where it is inlined.)
template <class V>
  requires kHasExactQuotient<V>
[[gnu::always_inline]] inline void exact_quotient(const V& a, const V& k, const V& y, V& quotient) {
  const V q = a * y;
  if constexpr (kLanes<V> == 4) {
    quotient = __builtin_ia32_vfnmaddpd256(__builtin_ia32_vfmsubpd256(q, k, a), y, q);
  } else {
    const V r = __builtin_ia32_vfmsubpd512_mask(q, k, a, static_cast<__mmask8>(-1), _MM_FROUND_CUR_DIRECTION);
    quotient = __builtin_ia32_vfnmaddpd512_mask(r, y, q, static_cast<__mmask8>(-1), _MM_FROUND_CUR_DIRECTION);
  }
}

// The lane-wise square root, correctly rounded as std::sqrt is (a negative
// or NaN lane gives NaN, without touching errno).
template <class V>
  requires kHasExactQuotient<V>
[[gnu::always_inline]] inline void square_root(const V& x, V& root) {
  if constexpr (kLanes<V> == 4) {
    root = __builtin_ia32_sqrtpd256(x);
  } else {
    root = __builtin_ia32_sqrtpd512_mask(x, x, static_cast<__mmask8>(-1), _MM_FROUND_CUR_DIRECTION);
  }
}
#else
template <class V>
inline constexpr bool kHasExactQuotient = false;
#endif

// --- Wilder's step without the divider ----------------------------------------
//
// Wilder's running average moves by (previous * (k - 1) + x) / k, three
// roundings a step: p = RN(prev * (k - 1)), s = RN(p + x), RN(s / k). The
// chain of steps bounds the loops that run one, and the division is most of
// a step. With FMA the fused form below gives the same bits without the
// divider, whose latency is longer than the form's chain of fused steps:
//   p and s as above; beside them q = RN(prev * my + RN(x * y)), with
//   y = RN(1 / k) and my = RN((k - 1) * y);
//   r = RN(q * k - s),  q' = RN(q - r * y) == RN(s / k).
// It is exact_quotient's correction applied to a first quotient that waits
// for neither p nor s. Why it is exact: with prev >= 0 and x >= 0 nothing
// cancels, so q lies within about 5 * 2^-53 (relative) of s / k (the
// roundings of y, of my, of x * y and of the fused step on one side, of p
// and s on the other). Then r = k * (q - s / k) is a multiple of
// 2^(e_q - 52) of at most about 5 k units, exact while k < 2^50, and
// q - r * y lies within |s / k| * 2^-103.6 of s / k, closer than s / k lies
// to any rounding midpoint (at least |s / k| * 2^-54 / k) while k < 2^49.
// It needs p >= 0 (so prev >= 0 where k > 1; with k = 1, my = 0 and q = x),
// x >= 0 and kExactQuotientMin <= s <= kExactQuotientMax (then q >= 2^-1009
// is normal and r exact; a subnormal x * y or p errs by at most 2^-1075,
// nothing beside such a q). NaN needs nothing: it gives NaN either way (an
// infinite prev with k = 1 too: inf * 0). A sum of 0 would be exact too, but is left to the division:
// the watch below then needs no select. WilderWatch notes the steps of a
// chunk outside that range (a negative value, an infinity, a sum that is 0,
// tiny or huge), and run_wilder computes such a chunk again with the
// divisions. kFusedStepPeriodLimit bounds k.
inline constexpr std::size_t kFusedStepPeriodLimit = std::size_t{1} << 49;

// True where run_wilder runs the fused steps: a processor with FMA and AVX2
// that is not held to 2 lanes (force_width(Width::k2) tests the divisions).
bool fused_steps() noexcept;

// The constants of Wilder's step for a period k.
struct WilderConstants {
  explicit WilderConstants(std::size_t period)
      : k(static_cast<double>(period)), m(static_cast<double>(period - 1)), y(1.0 / k), my(m * y) {}
  double k;
  double m;   // k - 1
  double y;   // RN(1 / k)
  double my;  // RN(m * y)
};

// Watches the fused steps of a chunk with minima and maxima only (no select,
// no branch): the least p and x, the largest s and the least s. NaN is never
// taken in. With Signs::non_negative the caller vouches that no value x it
// steps in is below 0 (the true ranges after the first bar): x then needs no
// watch.
enum class Signs : bool { any, non_negative };

// The watch also takes the least |x - prev|, 0 for a step whose value equals
// the average: the divisions' steps keep the average there (WilderAverage),
// the fused form does not, so a chunk with such a step is computed again
// with them.
template <Signs Values = Signs::any>
class WilderWatch {
 public:
  [[gnu::always_inline]] void see(double prev, double p, double x, double s) {
    low_ = p < low_ ? p : low_;
    if constexpr (Values == Signs::any) {
      low_ = x < low_ ? x : low_;
    }
    high_ = s > high_ ? s : high_;
    least_ = s < least_ ? s : least_;
    const double gap = std::fabs(x - prev);
    gap_ = gap < gap_ ? gap : gap_;
  }
  // True when every step seen is one the fused form computes exactly, and
  // none has a value equal to the average.
  [[gnu::always_inline]] bool inside() const {
    return low_ >= 0.0 && high_ <= kExactQuotientMax && least_ >= kExactQuotientMin && gap_ > 0.0;
  }

 private:
  double low_ = 0.0;
  double high_ = 0.0;
  double least_ = kExactQuotientMax;
  double gap_ = std::numeric_limits<double>::infinity();
};

// Wilder's step with the division: RN(RN(RN(prev * m) + x) / k), lane by
// lane where T is a vector.
template <class T>
[[gnu::always_inline]] inline T wilder_divided(T prev, T x, const WilderConstants& c) {
  const T p = prev * c.m;
  const T s = p + x;
  return s / c.k;
}

// One step of Wilder's average, wilder_divided's bits. With Fused (only
// inside a function of the "avx2,fma" target, see run_wilder) through the
// fused form, the step noted in `watch`; the bits are the same wherever the
// watch finds the chunk inside the form's range.
template <bool Fused, Signs Values>
[[gnu::always_inline]] inline double wilder_step(double prev, double x, const WilderConstants& c,
                                                 WilderWatch<Values>& watch) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
  if constexpr (Fused) {
    const double p = prev * c.m;
    const double s = p + x;
    watch.see(prev, p, x, s);
    const double q = __builtin_fma(prev, c.my, x * c.y);
    const double r = __builtin_fma(q, c.k, -s);
    return __builtin_fma(-r, c.y, q);
  }
#endif
  (void)watch;
  return wilder_divided(prev, x, c);
}

// Runs Loop::run<Fused>(args...) over a chunk, with Fused where
// fused_steps() holds and the period allows it (kFusedStepPeriodLimit).
// Loop::run must be always_inline, so that the fused form is compiled for its
// target, and answer false when its watch found a step outside the fused
// form's range, without storing its state: the chunk then runs again with
// the divisions.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
template <class Loop, class... Args>
[[gnu::target("avx2,fma")]] void run_wilder_fused(Args... args) {
  if (!Loop::template run<true>(args...)) Loop::template run<false>(args...);
}
#endif
template <class Loop, class... Args>
void run_wilder(std::size_t period, Args... args) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
  if (period < kFusedStepPeriodLimit && fused_steps()) {
    run_wilder_fused<Loop>(args...);
    return;
  }
#else
  (void)period;
#endif
  Loop::template run<false>(args...);
}

// Notes in `bad` the lanes of r that are not finite (r - r is +0, no bit
// set, for a finite r and NaN otherwise).
template <class V>
[[gnu::always_inline]] inline void note_non_finite(const V& r, MaskOf<V>& bad) {
  bad |= reinterpret_cast<MaskOf<V>>(r - r);
}
// Sets the flag when any lane of `bad` is set.
template <class M>
[[gnu::always_inline]] inline void raise_if_any(const M& bad, bool* seen) {
  if (any_lane(bad)) *seen = true;
}

// Watches a stream of dividends for the non-zero ones below
// kExactQuotientMin in magnitude (subnormals included), without a branch:
// the bits of a doubled (the sign shifted out), less one, order the
// magnitudes as unsigned numbers with 0 at the top; plus 2^63 that is the
// order of signed numbers, and the lowest of them is kept.
template <class V>
class SmallDividends {
 public:
  using M = MaskOf<V>;
  [[gnu::always_inline]] SmallDividends() : least_(M{} + std::numeric_limits<long long>::max()) {}
  [[gnu::always_inline]] void see(const V& a) {
    typedef std::uint64_t U __attribute__((vector_size(sizeof(V))));
    U u = reinterpret_cast<U>(a);
    u = u + u + static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
    const M key = reinterpret_cast<M>(u);
    least_ = key < least_ ? key : least_;
  }
  // Sets in `outside` the lanes where a small non-zero dividend was seen.
  [[gnu::always_inline]] void mark_seen(M& outside) const { outside |= least_ < kThreshold; }

 private:
  static constexpr long long kThreshold =
      static_cast<long long>(2 * std::bit_cast<std::uint64_t>(kExactQuotientMin) - 1) +
      std::numeric_limits<long long>::min();
  M least_;
};

// Watches the dividends of a run of exact quotients for any that
// exact_quotient does not take: the small non-zero ones (SmallDividends)
// and, through the largest magnitude per lane, the huge and infinite ones (a
// NaN is let through: its quotient is NaN either way). Selects only while
// the run goes; inside() looks at both once, at its end.
template <class V>
class DividendRange {
 public:
  [[gnu::always_inline]] DividendRange() : largest_(broadcast<V>(0.0)) {}
  [[gnu::always_inline]] void see(const V& a) {
    using M = MaskOf<V>;
    small_.see(a);
    const V magnitude = reinterpret_cast<V>(reinterpret_cast<M>(a) & std::numeric_limits<long long>::max());
    largest_ = magnitude > largest_ ? magnitude : largest_;
  }
  // True when every dividend seen is one exact_quotient takes.
  [[gnu::always_inline]] bool inside() const {
    MaskOf<V> outside = largest_ > kExactQuotientMax;
    small_.mark_seen(outside);
    return !any_lane(outside);
  }

 private:
  SmallDividends<V> small_;
  V largest_;
};

// Runs Loop::run<V>(args...) with V of the active width. Loop::run must be
// always_inline, so that it is compiled for each width's target.
#if defined(__x86_64__) || defined(__i386__)
template <class Loop, class... Args>
[[gnu::target("avx512f")]] void run_width8(Args... args) {
  Loop::template run<v8d>(args...);
}
template <class Loop, class... Args>
[[gnu::target("avx2,fma")]] void run_width4(Args... args) {
  Loop::template run<v4d>(args...);
}
#endif
template <class Loop, class... Args>
void run_width2(Args... args) {
  Loop::template run<v2d>(args...);
}

template <class Loop, class... Args>
void run_widest(Args... args) {
#if defined(__x86_64__) || defined(__i386__)
  switch (active_width()) {
    case Width::k8:
      run_width8<Loop>(args...);
      return;
    case Width::k4:
      run_width4<Loop>(args...);
      return;
    case Width::k2:
      break;
  }
#endif
  run_width2<Loop>(args...);
}

// A run_widest loop from a bar-by-bar vector step: Steps::steps<V>(k,
// args...) computes items k, k + W, ... while a whole vector of them is left
// and answers where it stopped; the rest then runs in pairs and single lanes
// in the same function (no call to a narrower target with the wide
// registers' upper halves still dirty).
template <class Steps>
struct Narrowing {
  template <class V, class... Args>
  [[gnu::always_inline]] static void run(Args... args) {
    std::size_t k = Steps::template steps<V>(std::size_t{0}, args...);
    if constexpr (kLanes<V> > 2) k = Steps::template steps<v2d>(k, args...);
    Steps::template steps<v1d>(k, args...);
  }
};

// The blocks of a loop over `count` consecutive items (at least a vector's
// worth), V's lanes an item each: blocks of kVectors vectors, then the items
// left in one block of as many vectors as they need, ending with the last
// item (the items it shares with the block before are computed again: the
// same values, stored twice); a run shorter than those vectors (a short
// series) takes whole vectors from the first item and one vector ending with
// the last. block.template operator()<L>(k) computes the L vectors from item
// k and must read nothing it writes.
template <class V, std::size_t kVectors, class Block>
[[gnu::always_inline]] inline void blocks_ending_with_last(std::size_t count, const Block& block) {
  constexpr std::size_t W = kLanes<V>;
  // The block of `vectors` (0 .. kVectors; 0: none) vectors from item k.
  const auto some = [&]<std::size_t... L>(std::size_t vectors, std::size_t k, std::index_sequence<L...>)
                        __attribute__((always_inline)) {
    ((vectors == L + 1 ? block.template operator()<L + 1>(k) : void()), ...);
  };
  std::size_t k = 0;
  for (; count - k >= kVectors * W; k += kVectors * W) block.template operator()<kVectors>(k);
  if (k == count) return;
  const std::size_t vectors = (count - k + W - 1) / W;
  if (vectors * W <= count) {
    some(vectors, count - vectors * W, std::make_index_sequence<kVectors>{});
  } else {
    some(vectors - 1, 0, std::make_index_sequence<kVectors>{});
    block.template operator()<1>(count - W);
  }
}

// The windows of `count` consecutive bars, side by side in lanes. The window
// of bar k (k = 0 .. count-1) is s[k .. k + p), and its value goes to o[k].
// Kernel::block<V, L>(s, p, o, extra...) computes the windows of L * lanes
// consecutive bars, one per lane, each lane doing exactly the operations of
// the scalar loop of one window; the blocks of kChains vectors keep enough
// independent chains in flight, then whole vectors, pairs and single lanes
// take the rest. Kernel::kRecomputable states that a block reads nothing it
// writes, so that a window may be computed twice. A kernel that keeps
// several sums per window states how many vectors its blocks take at most
// (Kernel::kVectors, kChains otherwise), so that their sums stay in the
// registers of the narrower targets.
template <class Kernel>
struct WindowLoop {
  static constexpr std::size_t kChains = [] {
    if constexpr (requires { Kernel::kVectors; }) {
      return Kernel::kVectors;
    } else {
      return kernels::kChains;
    }
  }();

  template <class V, class... Extra>
  [[gnu::always_inline]] static void run(const double* s, std::size_t count, std::size_t p, double* o,
                                         Extra... extra) {
    constexpr std::size_t W = kLanes<V>;
    std::size_t k = 0;
    for (; count - k >= kChains * W; k += kChains * W) Kernel::template block<V, kChains>(s + k, p, o + k, extra...);
    // The rest (a short series, or the end of one) in one block of as many
    // whole vectors as it holds, then pairs in one block, so that the last
    // windows too keep several chains in flight.
    k += tail<V>(s + k, count - k, p, o + k, std::make_index_sequence<kChains>{}, extra...);
    if constexpr (requires { requires Kernel::kRecomputable; }) {
      // A kernel that reads nothing it writes takes the windows left (fewer
      // than a vector's worth) in one vector ending with the last window,
      // computing windows already written again (the same values).
      if (k < count && count >= W) {
        Kernel::template block<V, 1>(s + (count - W), p, o + (count - W), extra...);
        return;
      }
    }
    if constexpr (W > 2) {
      k += tail<v2d>(s + k, count - k, p, o + k, std::make_index_sequence<W / 2>{}, extra...);
    }
    for (; k < count; ++k) Kernel::template block<v1d, 1>(s + k, p, o + k, extra...);
  }

 private:
  // Computes the first (rest / lanes) * lanes windows of `rest` (fewer than
  // N vectors' worth) in one block; answers how many.
  template <class V, std::size_t... L, class... Extra>
  [[gnu::always_inline]] static std::size_t tail(const double* s, std::size_t rest, std::size_t p, double* o,
                                                 std::index_sequence<L...>, Extra... extra) {
    constexpr std::size_t W = kLanes<V>;
    const std::size_t vectors = rest / W;
    // L = 0 stands for no vector: nothing to do.
    ((vectors == L && L > 0 ? (Kernel::template block<V, (L > 0 ? L : 1)>(s, p, o, extra...), 0) : 0), ...);
    return vectors * W;
  }
};

// WindowLoop<Kernel> at the active width for a kernel that notes the
// non-finite readings it writes (through a last `bool*` argument it sets):
// true when every reading written is finite.
template <class Kernel, class... Extra>
bool windows_finite(const double* s, std::size_t count, std::size_t p, double* o, Extra... extra) {
  bool seen = false;
  run_widest<WindowLoop<Kernel>>(s, count, p, o, extra..., &seen);
  return !seen;
}

// Two sums over each window, side by side in lanes (each lane the scalar
// loop of one window, oldest value first): `sum` of the values y, and
// `terms`, to which Shape::add_term(y, w, terms) adds the term of y with
// w = shape.weight(k) for the value k places after the window's first (whole
// numbers, weight(k + 1) = weight(k) + Shape::kWeightStep); then
// shape.reading(sum, terms, out) writes the window's value. A WindowLoop
// kernel: run_widest<WindowLoop<PairSums<Shape>>>(..., shape), or with
// (..., shape, &seen) also raising `seen` when a value written is not finite.
template <class Shape>
struct PairSums {
  static constexpr bool kRecomputable = true;
  template <class V, std::size_t L, class... Seen>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o, Shape shape, Seen*... seen) {
    constexpr std::size_t W = kLanes<V>;
    V sum[L];
    V terms[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) sum[j] = terms[j] = broadcast<V>(0.0);
    // The weights step by Shape::kWeightStep from weight(0), in a vector
    // (exact: whole numbers), not broadcast anew for every k.
    const V step = broadcast<V>(Shape::kWeightStep);
    V w = broadcast<V>(shape.weight(0));
    for (std::size_t k = 0; k < p; ++k, w += step) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const V y = load<V>(s + k + W * j);
        sum[j] += y;
        Shape::add_term(y, w, terms[j]);
      }
    }
    [[maybe_unused]] MaskOf<V> bad = {};
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      V r;
      shape.reading(sum[j], terms[j], r);
      if constexpr (sizeof...(Seen) > 0) note_non_finite(r, bad);
      store(o + W * j, r);
    }
    if constexpr (sizeof...(Seen) > 0) raise_if_any(bad, seen...);
  }
};

// The sums over each window of K series laid out one after another, `apart`
// values between them, side by side in lanes (each lane the scalar loop of
// one window: every sum from 0.0, oldest value first). Reading::read(sums,
// out) turns the K sums of a vector of windows into their values. A
// WindowLoop kernel: run_widest<WindowLoop<StreamSums<K, Reading>>>(s, count,
// p, o, apart).
template <std::size_t K, class Reading>
struct StreamSums {
  static constexpr bool kRecomputable = true;
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o, std::size_t apart) {
    constexpr std::size_t W = kLanes<V>;
    V sum[L][K];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      for (std::size_t m = 0; m < K; ++m) sum[j][m] = broadcast<V>(0.0);
    }
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        for (std::size_t m = 0; m < K; ++m) sum[j][m] += load<V>(s + m * apart + k + W * j);
      }
    }
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      V r;
      Reading::read(sum[j], r);
      store(o + W * j, r);
    }
  }
};

// Two passes over each window, windows side by side in lanes (a WindowLoop
// kernel), each lane the scalar loop of one window: the window's sum from
// 0.0, oldest value first, over p gives its mean; then Reading::add(total, d)
// takes each deviation d = x - mean, oldest first, into a total from 0.0;
// Reading::write<V, L>(s, p, mean, total, o) stores the readings of the
// block's windows (s, o: the block's first window and reading).
template <class Reading>
struct DeviationWindows {
  static constexpr bool kRecomputable = Reading::kRecomputable;
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o) {
    constexpr std::size_t W = kLanes<V>;
    V mean[L];
    V total[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) mean[j] = total[j] = broadcast<V>(0.0);
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) mean[j] += load<V>(s + k + W * j);
    }
    const V count = broadcast<V>(static_cast<double>(p));
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) mean[j] = mean[j] / count;
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) Reading::add(total[j], load<V>(s + k + W * j) - mean[j]);
    }
    Reading::template write<V, L>(s, p, mean, total, o);
  }
};

#pragma GCC diagnostic pop

// The per-window recomputations of internal.cpp over `count` consecutive
// windows s[k .. k + p) (k = 0 .. count-1), value k to o[k], in the widest
// vectors the processor runs:
// the population standard deviation by the running-mean update (NaN where the
// window's mean is NaN), as std_dev_internal;
void std_dev_windows(const double* s, std::size_t count, std::size_t p, double* o);
// the weighted average (oldest value weighing 1), as wma_internal.
void wma_windows(const double* s, std::size_t count, std::size_t p, double* o);
// The same, answering whether every average written is finite. A
// non-finite value makes the average of every window that holds it
// non-finite (its weight is at least 1), so a true answer means every value
// read was finite; false can also come from finite values whose sum
// overflows.
bool wma_windows_finite(const double* s, std::size_t count, std::size_t p, double* o);

// The true range of bar i >= 1 as tr_internal computes it: the largest of
// high - low and the gaps to the previous close floored at 0 (a NaN gap
// counts as 0, a NaN high - low loses to any number).
inline double true_range_at(const double* h, const double* l, const double* c, std::size_t i) {
  const double prev_close = c[i - 1];
  const double hl = h[i] - l[i];
  double hc = h[i] - prev_close;
  if (!(hc > 0.0)) hc = 0.0;
  double lc = prev_close - l[i];
  if (!(lc > 0.0)) lc = 0.0;
  const double m = hl > hc ? hl : hc;
  return m > lc ? m : lc;
}

// The true ranges of bars first .. first + count - 1 (first >= 1) into
// dst[0 .. count).
void true_range_run(const double* h, const double* l, const double* c, std::size_t first, std::size_t count,
                    double* dst);
// As true_range_run, and true when every high, low and close of those bars
// is finite (the check of a strict true range riding on the computation), in
// the widest vectors the processor runs; with `nan_for_non_finite` a
// non-finite range is stored as NaN.
bool true_range_run_finite(const double* h, const double* l, const double* c, std::size_t first, std::size_t count,
                           double* dst, bool nan_for_non_finite = false);

// The run of equal numbers ending at the newest value seen (+0 and -0
// counting as one number, NaN as none): when it covers a window, every value
// of the window is that number, whose mean is the number itself and whose
// deviation is 0 exactly, whatever a running sum carried over from earlier
// windows has left. settle() writes that mean over the running sum's where
// the run covers the window and the running computation gave a finite
// number (a sum that overflowed keeps its infinity or NaN), the rest
// untouched.
class EqualRun {
 public:
  void see(double x) {
    run_ = x == last_ ? run_ + 1 : 1;
    last_ = x;
  }
  // The `period` newest values are one finite number.
  bool covers(std::size_t period) const { return run_ >= period && last_ - last_ == 0.0; }
  // That number (a zero as +0, as a sum of zeros gives it).
  double value() const { return last_ + 0.0; }
  // The mean of the `period` newest values as a running computation gave
  // it: the number itself where they are one number and the mean is finite
  // (a sum that overflowed keeps its infinity or NaN).
  double mean_of(std::size_t period, double mean) const {
    return covers(period) && mean - mean == 0.0 ? value() : mean;
  }
  double newest() const { return last_; }
  // The length of the run (0 before any value).
  std::size_t run() const { return run_; }
  // As after seeing a run of `run` values x.
  void restart(double x, std::size_t run = 1) {
    run_ = run;
    last_ = x;
  }
  // For bars first .. first + count - 1 in order (the bar before first the
  // last one seen), the value of each, at(i), seen; dst[k] becomes
  // reading(value) where the run covers `period` bars. A chunk where no
  // value equals the one before it (the common case, checked first without
  // a chain from bar to bar) leaves every run at 1.
  template <class At, class Reading>
  void settle(At at, std::size_t first, std::size_t count, std::size_t period, double* dst, Reading reading) {
    if (count == 0 || (period > 1 && passed_without_repeats(at, first, count))) return;
    for (std::size_t k = 0; k < count; ++k) {
      see(at(first + k));
      if (covers(period) && dst[k] - dst[k] == 0.0) dst[k] = reading(value());
    }
  }
  // When no value of bars first .. first + count - 1 (count >= 1) equals
  // the one before it, takes them as seen (every run 1) and answers true;
  // else answers false, nothing seen.
  template <class At>
  bool passed_without_repeats(At at, std::size_t first, std::size_t count) {
    unsigned repeats = at(first) == last_;
    for (std::size_t i = first + 1; i < first + count; ++i) repeats |= at(i) == at(i - 1);
    if (repeats != 0) return false;
    run_ = 1;
    last_ = at(first + count - 1);
    return true;
  }
  // The same over v[first .. first + count), four values a step.
  bool passed_without_repeats(const double* v, std::size_t first, std::size_t count) {
    const std::size_t end = first + count;
    bool repeats = v[first] == last_;
    MaskOf<v2d> a = {};
    MaskOf<v2d> b = {};
    std::size_t i = first + 1;
    for (; i + 4 <= end; i += 4) {
      a |= load2(v + i) == load2(v + i - 1);
      b |= load2(v + i + 2) == load2(v + i + 1);
    }
    for (; i < end; ++i) repeats |= v[i] == v[i - 1];
    if (repeats || any_lane(a | b)) return false;
    run_ = 1;
    last_ = v[end - 1];
    return true;
  }
  // settle over v[first .. first + count).
  template <class Reading>
  void settle(const double* v, std::size_t first, std::size_t count, std::size_t period, double* dst,
              Reading reading) {
    if (count == 0 || (period > 1 && passed_without_repeats(v, first, count))) return;
    for (std::size_t k = 0; k < count; ++k) {
      see(v[first + k]);
      if (covers(period) && dst[k] - dst[k] == 0.0) dst[k] = reading(value());
    }
  }
  template <class At>
  void settle(At at, std::size_t first, std::size_t count, std::size_t period, double* dst) {
    settle(at, first, count, period, dst, [](double x) { return x; });
  }

 private:
  double last_ = velmora_core::kNaN;
  std::size_t run_ = 0;
};

// rma_internal fed a chunk at a time: a running mean over the first `period`
// values, then (previous * (period - 1) + value) / period. As in exact
// arithmetic, a mean of one number repeated is that number and a value equal
// to the average keeps it (so a flat series averages to its price at every
// level, and a 1-bar average is the value); every other step gives the
// quotient's bits.
class WilderAverage {
 public:
  explicit WilderAverage(std::size_t period) : period_(period), c_(period) {}
  // The averages of positions first .. first + count - 1 (chunks in order
  // from position 0) from their values x[0 .. count), into dst.
  void run(const double* x, std::size_t first, std::size_t count, double* dst);
  // The average of position i (positions in order from 0) from its value x,
  // the step taken as wilder_step takes it (inside a run_wilder loop).
  template <bool Fused, Signs Values>
  [[gnu::always_inline]] double next(std::size_t i, double x, WilderWatch<Values>& watch) {
    if (i < period_) {
      sum_ += x;
      equal_.see(x);
      const double mean = sum_ / static_cast<double>(i + 1);
      prev_ = equal_.mean_of(i + 1, mean);
    } else if constexpr (Fused) {
      // A step of a value equal to the average is left to the divisions'
      // steps (the watch sends its chunk there).
      prev_ = wilder_step<true>(prev_, x, c_, watch);
    } else if (x == prev_) [[unlikely]] {
      // prev_ stays.
    } else if (x == 0.0 && prev_ == fixed_) [[unlikely]] {
      // prev_ stays (see settled()).
    } else {
      const double next = wilder_step<false>(prev_, x, c_, watch);
      if (x == 0.0 && next == prev_ && prev_ != 0.0) [[unlikely]] fixed_ = prev_;
      prev_ = next;
    }
    return prev_;
  }
  // True when the average sits at a fixed point of the steps of 0. A run of
  // zeros (a flat stretch of prices) decays it toward 0, to such a point
  // that is often a subnormal number, where every step costs a microcode
  // assist per operation on x86, for every later bar of the run. The
  // divisions' steps (next<false>) learn the point (`fixed_`, non-zero, so
  // that steps of +0 and -0 from it agree) and give it unchanged for a 0
  // without the arithmetic; a chunk that starts there is left to them.
  bool settled() const { return prev_ == fixed_; }

 private:
  std::size_t period_;
  WilderConstants c_;
  double sum_ = 0.0;
  EqualRun equal_;
  double prev_ = 0.0;
  double fixed_ = std::numeric_limits<double>::quiet_NaN();  // equal to no average until learned
};

// run_wilder over a chunk that steps `average`: one that starts with it at a
// fixed point of the steps of 0 (settled()) takes the divisions' steps,
// which keep it there without the arithmetic.
template <class Loop, class... Args>
void run_wilder(const WilderAverage& average, std::size_t period, Args... args) {
  if (average.settled()) {
    Loop::template run<false>(args...);
    return;
  }
  run_wilder<Loop>(period, args...);
}

// Whether the trailing window of a running sum (moving_sum_internal: the
// `period` values ending at bar i, fewer at the start; none with period 0)
// holds a nonzero value, from the position of the latest one: a window
// without one sums to 0, but the running sum may keep a rounding remainder of
// the values that left it, which settled() sets to exactly 0 (a NaN counts as
// nonzero, and a NaN sum stays NaN). Bars are seen in order.
class NonzeroWindow {
 public:
  explicit NonzeroWindow(std::size_t period) : period_(static_cast<std::int64_t>(period)) {}
  void see(std::size_t i, double x) { latest_ = x != 0.0 ? static_cast<std::int64_t>(i) : latest_; }
  // The running sum of the window ending at bar i as it is to be read.
  double settled(std::size_t i, double sum) const {
    return latest_ + period_ <= static_cast<std::int64_t>(i) && !std::isnan(sum) ? 0.0 : sum;
  }

 private:
  std::int64_t period_;
  std::int64_t latest_ = std::numeric_limits<std::int64_t>::min() / 2;  // none yet
};

// A double-ended queue of bar indices holding at most `max_entries` at once,
// in a power-of-two ring (no per-bar allocation, no n-long index vector).
class IndexRing {
 public:
  // A ring for no entries (one that is never used) allocates nothing.
  explicit IndexRing(std::size_t max_entries)
      : mask_(std::bit_ceil(std::max<std::size_t>(max_entries, 1)) - 1),
        slots_(max_entries > 0 ? std::make_unique_for_overwrite<std::size_t[]>(mask_ + 1) : nullptr) {}

  bool empty() const { return head_ == tail_; }
  std::size_t front() const { return slots_[head_ & mask_]; }
  std::size_t back() const { return slots_[(tail_ - 1) & mask_]; }
  void pop_front() { ++head_; }
  void pop_back() { --tail_; }
  void push_back(std::size_t index) { slots_[tail_++ & mask_] = index; }

 private:
  std::size_t mask_;
  std::unique_ptr<std::size_t[]> slots_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

// The trailing extreme of moving_max_internal / moving_min_internal, one bar
// at a time: the window of bar i is values[max(0, i-p+1) .. i] (empty when
// p = 0); NaN window values are skipped, a NaN newest value gives NaN, and
// the newest value stays unless a window value is strictly better. Bars must
// be fed in order 0, 1, 2, ...; the ring needs min(p, n) + 1 entries
// (none for n = 0: no bar to feed).
template <class Better>
class TrailingExtreme {
 public:
  TrailingExtreme(const double* values, std::size_t n, std::size_t period)
      : values_(values), period_(period), queue_(n > 0 ? std::min(period, n) + 1 : 0) {}

  double at(std::size_t i) {
    const double x = values_[i];
    if (period_ > 0 && !std::isnan(x)) {
      while (!queue_.empty() && better_(x, values_[queue_.back()])) queue_.pop_back();
      queue_.push_back(i);
    }
    const std::size_t s = i >= period_ ? i - period_ + 1 : 0;
    while (!queue_.empty() && queue_.front() < s) queue_.pop_front();
    if (std::isnan(x) || queue_.empty()) return x;
    const double best = values_[queue_.front()];
    return better_(best, x) ? best : x;
  }

 private:
  const double* values_;
  std::size_t period_;
  IndexRing queue_;
  [[no_unique_address]] Better better_{};
};

// The comparisons of the extremes. pick(x, acc) is the fold step "take x
// when it is strictly better than acc": NaN never is, and equal values keep
// acc. The two-lane form does the same in each lane.
struct Greater {
  bool operator()(double a, double b) const { return a > b; }
  static double pick(double x, double acc) { return x > acc ? x : acc; }
  static v2d pick(v2d x, v2d acc) { return x > acc ? x : acc; }
  // pick() in every lane of a vector of any width, in place.
  template <class V>
  [[gnu::always_inline]] static void pick_lanes(const V& x, V& acc) {
    acc = x > acc ? x : acc;
  }
};
struct Less {
  bool operator()(double a, double b) const { return a < b; }
  static double pick(double x, double acc) { return x < acc ? x : acc; }
  static v2d pick(v2d x, v2d acc) { return x < acc ? x : acc; }
  // pick() in every lane of a vector of any width, in place.
  template <class V>
  [[gnu::always_inline]] static void pick_lanes(const V& x, V& acc) {
    acc = x < acc ? x : acc;
  }
};

// The same folds with a non-strict test: pick(x, acc) takes x unless acc is
// strictly better (NaN x still never). Folding a window oldest first from an
// empty start (-inf / +inf), they keep the newest of equal values; folded from
// the newest value, as TrailingExtremes folds, they would keep the oldest.
struct GreaterOrEqual {
  bool operator()(double a, double b) const { return a >= b; }
  static double pick(double x, double acc) { return x >= acc ? x : acc; }
  static v2d pick(v2d x, v2d acc) { return x >= acc ? x : acc; }
  template <class V>
  [[gnu::always_inline]] static void pick_lanes(const V& x, V& acc) {
    acc = x >= acc ? x : acc;
  }
};
struct LessOrEqual {
  bool operator()(double a, double b) const { return a <= b; }
  static double pick(double x, double acc) { return x <= acc ? x : acc; }
  static v2d pick(v2d x, v2d acc) { return x <= acc ? x : acc; }
  template <class V>
  [[gnu::always_inline]] static void pick_lanes(const V& x, V& acc) {
    acc = x <= acc ? x : acc;
  }
};

// Windows up to this long are folded value by value (a few predictable
// compares per bar, as many bars side by side as the vectors hold) rather
// than kept in a monotonic queue, whose pops branch unpredictably on noisy
// data; the bound is where the fold's cost, which grows with the window,
// meets the queue's, and is lower with 2 lanes.
inline std::size_t scan_max_period() noexcept { return active_width() == Width::k2 ? 96 : 192; }
// Bars per call of the block interfaces below.
inline constexpr std::size_t kBlockBars = 8;

// acc folded with w[0 .. len), oldest first.
template <class Better>
inline double fold(const double* w, std::size_t len, double acc) {
  for (std::size_t j = 0; j < len; ++j) acc = Better::pick(w[j], acc);
  return acc;
}

// kBlockBars consecutive windows of `len` values, the first starting at w,
// each folded from its own start value init[k].
template <class Better>
inline void fold_block(const double* w, std::size_t len, const double* init, double* out) {
  constexpr std::size_t kPairs = kBlockBars / 2;
  v2d acc[kPairs];
#pragma GCC unroll 8
  for (std::size_t q = 0; q < kPairs; ++q) acc[q] = load2(init + 2 * q);
  for (std::size_t j = 0; j < len; ++j) {
#pragma GCC unroll 8
    for (std::size_t q = 0; q < kPairs; ++q) acc[q] = Better::pick(load2(w + j + 2 * q), acc[q]);
  }
#pragma GCC unroll 8
  for (std::size_t q = 0; q < kPairs; ++q) store2(out + 2 * q, acc[q]);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The folds of `count` consecutive windows of `len` values side by side, one
// window per lane, in the widest vectors the processor runs: window k
// (k = 0 .. count-1) is w[k .. k + len), folded oldest first from init[k]
// (FromInit) or from `start`, exactly as fold() folds it. Blocks of up to
// kVectors vectors keep that many chains of compares in flight; the windows
// left after the whole blocks go in one block of as many vectors as they
// need, ending with the last window (blocks_ending_with_last).
template <class Better, bool FromInit>
struct WindowFolds {
  static constexpr std::size_t kVectors = 8;

  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* w, std::size_t len, const double* init, double start,
                                           double* out) {
    constexpr std::size_t W = kLanes<V>;
    V acc[L];
#pragma GCC unroll 8
    for (std::size_t j = 0; j < L; ++j) acc[j] = FromInit ? load<V>(init + W * j) : broadcast<V>(start);
    for (std::size_t k = 0; k < len; ++k) {
#pragma GCC unroll 8
      for (std::size_t j = 0; j < L; ++j) Better::pick_lanes(load<V>(w + k + W * j), acc[j]);
    }
#pragma GCC unroll 8
    for (std::size_t j = 0; j < L; ++j) store(out + W * j, acc[j]);
  }

  template <class V>
  [[gnu::always_inline]] static void run(const double* w, std::size_t count, std::size_t len, const double* init,
                                         double start, double* out) {
    constexpr std::size_t W = kLanes<V>;
    if (count < W) {
      if constexpr (W > 2) {
        run<v2d>(w, count, len, init, start, out);
      } else {
        for (std::size_t k = 0; k < count; ++k) out[k] = fold<Better>(w + k, len, FromInit ? init[k] : start);
      }
      return;
    }
    blocks_ending_with_last<V, kVectors>(count, [&]<std::size_t L>(std::size_t k) __attribute__((always_inline)) {
      block<V, L>(w + k, len, FromInit ? init + k : nullptr, start, out + k);
    });
  }
};

#pragma GCC diagnostic pop

// The trailing extremes of TrailingExtreme for blocks of bars: block(i,
// count, out) writes the extremes of bars i .. i + count - 1 (count <=
// kBlockBars), blocks asked for in order from bar 0. Short windows are
// folded directly: the newest value, then every window value oldest first
// taken when strictly better, which is the same fold. The windows of the
// first bars all start at bar 0: their fold is the newest value unless the
// fold of the values before it (kept from bar to bar, oldest first, from
// -inf) is strictly better, which is the same value as folding the whole
// window anew.
template <class Better>
class TrailingExtremes {
 public:
  TrailingExtremes(const double* values, std::size_t n, std::size_t period)
      : values_(values),
        period_(period),
        scan_(period <= scan_max_period()),
        queue_(values, scan_ ? 0 : n, period),
        prefix_(Better{}(1.0, 0.0) ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity()) {}

  // Whether the windows are folded (short windows) rather than queued.
  bool scans() const { return scan_; }

  // True when bars i .. i + count - 1 are a whole block of full, folded
  // windows: then `window` is where the first one starts and `init` holds the
  // fold start values (the newest values).
  bool full_block(std::size_t i, std::size_t count, const double*& window, const double*& init) const {
    if (!scan_ || period_ == 0 || count != kBlockBars || i + 1 < period_) return false;
    window = values_ + (i + 1 - period_);
    init = values_ + i;
    return true;
  }

  // The extremes of bars i .. i + count - 1, chunks asked for in order from
  // bar 0 (as blocks, which they may follow or precede): the bars whose
  // windows are still short (every bar, with long windows) block by block,
  // the rest folded side by side in the widest vectors (the same fold).
  void chunk(std::size_t i, std::size_t count, double* out) {
    const std::size_t full_from = period_ > 0 ? period_ - 1 : 0;
    const std::size_t short_bars = !scan_ ? count : (i >= full_from ? 0 : std::min(count, full_from - i));
    if (scan_ && i == prefix_end_) {
      // Windows 0 .. e: the prefix fold carried in a register.
      double prefix = prefix_;
      for (std::size_t k = 0; k < short_bars; ++k) {
        const double x = values_[i + k];
        out[k] = Better::pick(prefix, x);
        prefix = Better::pick(x, prefix);
      }
      prefix_ = prefix;
      prefix_end_ += short_bars;
    } else {
      for (std::size_t k = 0; k < short_bars; k += kBlockBars) {
        block(i + k, std::min(kBlockBars, short_bars - k), out + k);
      }
    }
    if (short_bars < count) {
      const std::size_t e = i + short_bars;
      run_widest<WindowFolds<Better, true>>(values_ + (e + 1 - period_), count - short_bars, period_, values_ + e,
                                            0.0, out + short_bars);
    }
  }

  void block(std::size_t i, std::size_t count, double* out) {
    if (!scan_) {
      for (std::size_t k = 0; k < count; ++k) out[k] = queue_.at(i + k);
      return;
    }
    const double* window;
    const double* init;
    if (full_block(i, count, window, init)) {
      fold_block<Better>(window, period_, init, out);
      return;
    }
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t e = i + k;
      if (e < period_ && e == prefix_end_) {
        // Window 0 .. e: the values before e are folded into prefix_.
        const double x = values_[e];
        out[k] = Better::pick(prefix_, x);
        prefix_ = Better::pick(x, prefix_);
        ++prefix_end_;
        continue;
      }
      // Window e + 1 - min(e + 1, p) .. e; empty when p = 0.
      const std::size_t len = period_ < e + 1 ? period_ : e + 1;
      out[k] = fold<Better>(values_ + (e + 1 - len), len, values_[e]);
    }
  }

 private:
  const double* values_;
  std::size_t period_;
  bool scan_;
  TrailingExtreme<Better> queue_;
  // The fold of values 0 .. prefix_end_ - 1 from the worst value (-inf for
  // Greater, +inf for Less).
  double prefix_;
  std::size_t prefix_end_ = 0;
};

// The extremes of rolling_max / rolling_min for blocks of
// bars: NaN before the first full window, then the fold of each full window
// from -inf (Greater) or +inf (Less) skipping NaN, ties keeping the oldest;
// requires 0 < window <= n. Long windows keep a monotonic queue.
template <class Better>
class FullWindowExtremes {
 public:
  FullWindowExtremes(const double* values, std::size_t n, std::size_t window, double empty)
      : values_(values),
        window_(window),
        empty_(empty),
        scan_(window <= scan_max_period()),
        queue_(scan_ ? 0 : std::min(window, n) + 1) {
    for (double& x : empty_block_) x = empty;
  }

  // As TrailingExtremes::full_block (the folds start at +-inf).
  bool full_block(std::size_t i, std::size_t count, const double*& window, const double*& init) const {
    if (!scan_ || count != kBlockBars || i + 1 < window_) return false;
    window = values_ + (i + 1 - window_);
    init = empty_block_;
    return true;
  }

  // The extremes of bars i .. i + count - 1, in order as blocks are (which
  // they may follow or precede): with short windows, NaN for the bars
  // before the first full window and the rest folded side by side in the
  // widest vectors (the same fold); long windows through the queue.
  void chunk(std::size_t i, std::size_t count, double* out) {
    if (!scan_) {
      block(i, count, out);
      return;
    }
    const std::size_t warm = i + 1 >= window_ ? 0 : std::min(count, window_ - 1 - i);
    std::fill_n(out, warm, velmora_core::kNaN);
    if (warm < count) {
      run_widest<WindowFolds<Better, false>>(values_ + (i + warm + 1 - window_), count - warm, window_, nullptr, empty_,
                                             out + warm);
    }
  }

  // Blocks are asked for in order; the first may start past bar 0 (a
  // caller that writes the warm-up's NaN itself), the queue then taking the
  // bars before it first.
  void block(std::size_t i, std::size_t count, double* out) {
    if (!scan_) {
      for (; next_ < i; ++next_) queue_step(next_);
      for (std::size_t k = 0; k < count; ++k) out[k] = queue_step(i + k);
      next_ = i + count;
      return;
    }
    const double* window;
    const double* init;
    if (full_block(i, count, window, init)) {
      fold_block<Better>(window, window_, init, out);
      return;
    }
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t e = i + k;
      out[k] = e + 1 < window_ ? velmora_core::kNaN : fold<Better>(values_ + (e + 1 - window_), window_, empty_);
    }
  }

 private:
  double queue_step(std::size_t i) {
    const double x = values_[i];
    if (!std::isnan(x)) {
      while (!queue_.empty() && Better{}(x, values_[queue_.back()])) queue_.pop_back();
      queue_.push_back(i);
    }
    if (i + 1 < window_) return velmora_core::kNaN;
    const std::size_t s = i + 1 - window_;
    while (!queue_.empty() && queue_.front() < s) queue_.pop_front();
    return !queue_.empty() ? values_[queue_.front()] : empty_;
  }

  const double* values_;
  std::size_t window_;
  double empty_;
  bool scan_;
  IndexRing queue_;
  std::size_t next_ = 0;  // the next bar the queue takes
  double empty_block_[kBlockBars];
};

// window_max / window_min (internal.hpp) a chunk at a time, chunks in order
// from bar 0: the window of bar i is the `period` bars ending at i, shorter
// at the start (empty for period 0). Better is GreaterOrEqual or LessOrEqual
// (NaN never taken, the newest of equal values kept), `empty` the fold's
// start (-inf / +inf): a running fold while the windows start at bar 0, then
// the full windows side by side (FullWindowExtremes, the same fold).
template <class Better>
class WindowExtremeChunks {
 public:
  WindowExtremeChunks(const double* values, std::size_t n, std::size_t period, double empty)
      : values_(values),
        none_(period == 0),
        growing_(period == 0 ? 0 : std::min(n, period - 1)),
        acc_(empty),
        full_(values, n, period == 0 || period > n ? 1 : period, empty) {}

  void chunk(std::size_t first, std::size_t count, double* dst) {
    if (none_) {
      std::fill_n(dst, count, acc_);  // every window is empty
      return;
    }
    std::size_t k = 0;
    for (; k < count && first + k < growing_; ++k) dst[k] = acc_ = Better::pick(values_[first + k], acc_);
    if (k < count) full_.chunk(first + k, count - k, dst + k);
  }

 private:
  const double* values_;
  bool none_;
  std::size_t growing_;  // the bars whose window starts at bar 0
  double acc_;           // their running fold
  FullWindowExtremes<Better> full_;
};

// The windows of `period` bars of a series that hold one number, for loops
// that write chunks of windows in order: settle(first, count, dst, reading)
// sets dst[k] = reading(x) where the window ending at bar first + k holds
// the number x alone (the deviation 0, the mean x), the other slots left as
// computed.
class LevelWindows {
 public:
  LevelWindows(const double* values, std::size_t period) : v_(values), period_(period) {}
  template <class Reading>
  void settle(std::size_t first, std::size_t count, double* dst, Reading reading) {
    for (; next_ < first; ++next_) run_.see(v_[next_]);
    run_.settle(v_, first, count, period_, dst, reading);
    next_ = first + count;
  }

 private:
  const double* v_;
  std::size_t period_;
  std::size_t next_ = 0;  // the first bar not yet seen
  EqualRun run_;
};

// The running sum of sma_internal with its NaN count: add() the newest value,
// remove() the one leaving the window (after the newest was added), and
// mean() is the window average, NaN while a NaN is in the window.
class RunningMean {
 public:
  explicit RunningMean(std::size_t period) : pf_(static_cast<double>(period)), period_(period) {}

  void add(double x) {
    equal_.see(x);
    if (std::isnan(x)) {
      ++nan_count_;
    } else {
      sum_ += x;
    }
  }
  void remove(double x) {
    if (std::isnan(x)) {
      --nan_count_;
    } else {
      sum_ -= x;
    }
  }
  // The window's mean: the number itself where the last `period` values
  // added are one number (whatever the running sum holds; a sum that
  // overflowed kept), else the plain quotient, NaN while a NaN is in the
  // window.
  double mean() const {
    if (nan_count_ != 0) return velmora_core::kNaN;
    const double q = sum_ / pf_;
    return equal_.mean_of(period_, q);
  }
  // No NaN in the window: add() and remove() are then a plain add and
  // subtract (while no NaN enters), and mean() the plain quotient while no
  // value added equals the one added before it.
  bool clean() const { return nan_count_ == 0; }
  double sum() const { return sum_; }
  double divisor() const { return pf_; }
  // The newest value added (NaN before any): a loop that runs the plain sum
  // on its own compares the first value it adds with it.
  double newest() const { return equal_.newest(); }
  // Hands back the sum a loop ran on its own (clean) copy of the state,
  // having added values none of which equals the one before it, `last` the
  // newest of them.
  void resume(double sum, double last) {
    sum_ = sum;
    equal_.restart(last);
  }
  // The same after values whose newest `run` are `last` (a loop that kept
  // the run of equal values on its own).
  void resume(double sum, double last, std::size_t run) {
    sum_ = sum;
    equal_.restart(last, run);
  }
  // The run of equal values ending at the newest added.
  std::size_t run() const { return equal_.run(); }
  // Hands back the sum alone, for a state whose mean() is never read (its
  // reader divides sum() itself).
  void resume_sum(double sum) { sum_ = sum; }

 private:
  double pf_;
  std::size_t period_;
  double sum_ = 0.0;
  std::size_t nan_count_ = 0;
  EqualRun equal_;
};

// sma_internal(values, period) fed one value at a time, for a line that is
// itself computed bar by bar: next(x) answers the value sma_internal gives at
// x's position (NaN before bar period - 1, then the window's RunningMean),
// the value leaving the window read back from a ring of the last `period`
// values. A period of 0 or beyond the series length n gives NaN throughout
// (and keeps no ring).
class SmaStream {
 public:
  SmaStream(std::size_t period, std::size_t n)
      : period_(period),
        defined_(period > 0 && period <= n),
        mean_(period),
        ring_(defined_ ? std::make_unique_for_overwrite<double[]>(period) : nullptr) {}

  double next(double x) {
    if (!defined_) return velmora_core::kNaN;
    const std::size_t slot = slot_;
    slot_ = slot + 1 == period_ ? 0 : slot + 1;
    if (!full_) {
      ring_[slot] = x;
      mean_.add(x);
      full_ = slot + 1 == period_;
      return full_ ? mean_.mean() : velmora_core::kNaN;
    }
    const double leaving = ring_[slot];
    ring_[slot] = x;
    mean_.add(x);
    mean_.remove(leaving);
    return mean_.mean();
  }

 private:
  std::size_t period_;
  bool defined_;
  RunningMean mean_;
  std::unique_ptr<double[]> ring_;
  std::size_t slot_ = 0;  // where the next value goes: the oldest of a full window
  bool full_ = false;
};

// The window means of sma_internal over a series that holds no NaN: on such
// values RunningMean adds the newest value, takes away the one that left the
// window (from bar p on) and divides by p, so here the running sum is kept
// as a plain double (0.0 plus values 0 .. p - 2, oldest first, at the start).
class CleanWindowMeans {
 public:
  CleanWindowMeans(const double* v, std::size_t p) : v_(v), p_(p), pf_(static_cast<double>(p)) {
    for (std::size_t i = 0; i + 1 < p; ++i) {
      sum_ += v[i];
      equal_.see(v[i]);
    }
  }
  // The means of bars first .. first + count - 1 into out[0 .. count),
  // chunks in order from bar p - 1.
  void chunk(std::size_t first, std::size_t count, double* out) {
    double sum = sum_;
    std::size_t bar = first;
    const std::size_t end = first + count;
    // The first window (bar p - 1) takes nothing away.
    for (; bar < end && bar < p_; ++bar) {
      sum += v_[bar];
      out[bar - first] = sum / pf_;
    }
    for (; bar < end; ++bar) {
      sum += v_[bar];
      sum -= v_[bar - p_];
      out[bar - first] = sum / pf_;
    }
    sum_ = sum;
    equal_.settle(v_, first, count, p_, out, [](double x) { return x; });
  }

 private:
  const double* v_;
  std::size_t p_;
  double pf_;
  double sum_ = 0.0;
  EqualRun equal_;  // over the bars before `first`
};

// The exponential recurrence of every EMA of the library (ema_internal and
// the streams below): prev * (1 - a) + x * a with a = 2 / (period + 1), both
// products rounded before the sum. A value equal to the average keeps it, as
// exact arithmetic does (the rounded sum may miss it by an ulp, and then a
// flat series would not average to its price at every level; a 1-bar
// average of a repeated infinity is that infinity, not inf * 0); every other
// step gives the sum's bits. The test is a branch that a walk never takes,
// off the recurrence's chain of dependent operations.
struct EmaStep {
  explicit EmaStep(std::size_t period) : a(2.0 / (static_cast<double>(period) + 1.0)), b(1.0 - a) {}
  double operator()(double prev, double x) const {
    if (x == prev) [[unlikely]] return prev;
    const double kept = prev * b;
    const double added = x * a;
    return kept + added;
  }
  double a;
  double b;
};

// A step that left its state as it was. A recursive average of a long run
// of zeros (the volumes or ranges of flat bars) decays to a fixed point that
// is often a subnormal number, where each step costs a microcode assist on
// x86, for every later bar of the run. A loop over such a state notes the
// input and state of a step that kept the state bit for bit (saw) and keeps
// it for a later step of the same input from the same state (keeps) without
// the arithmetic: a step of operands equal bit for bit has an equal result.
class UnchangedStepMemo {
 public:
  bool keeps(double x, double s) const { return known_ && same_bits(x, x_) && same_bits(s, s_); }
  // Notes the step from `from` with input x to `to`; true when it kept it.
  bool saw(double x, double from, double to) {
    if (!same_bits(from, to)) return false;
    known_ = true;
    x_ = x;
    s_ = from;
    return true;
  }

 private:
  bool known_ = false;
  double x_ = 0.0;
  double s_ = 0.0;
};

// The last value of a computation on N operands, given again for operands
// equal bit for bit to the last ones: on a flat stretch an average settles
// among the subnormal numbers, where each product or quotient of it costs a
// microcode assist on x86, for every bar of the stretch.
template <std::size_t N>
class SameOperandsMemo {
 public:
  template <class F, class... X>
    requires(sizeof...(X) == N)
  double of(F&& f, X... x) {
    const double now[N] = {x...};
    bool same = known_;
    for (std::size_t i = 0; i < N; ++i) same &= same_bits(now[i], x_[i]);
    if (!same) {
      known_ = true;
      std::copy_n(now, N, x_);
      y_ = f(x...);
    }
    return y_;
  }

 private:
  bool known_ = false;
  double x_[N] = {};
  double y_ = 0.0;
};

// step(prev, x) (EmaStep, say) through still (keeps, or the step and saw):
// the step of a loop over averages below the normal numbers.
template <class Step>
[[gnu::always_inline]] inline double step_through_memo(const Step& step, UnchangedStepMemo& still, double prev, double x) {
  if (still.keeps(x, prev)) return prev;
  const double next = step(prev, x);
  still.saw(x, prev, next);
  return next;
}

// The average `prev` stepped by step(average, value(k)) into dst[k], k <
// count; answers the last. One that starts below the normal numbers (a run
// of zeros decayed it) goes through `still` (step_through_memo).
template <class Step, class Value>
[[gnu::always_inline]] inline double recursion_run(const Step& step, UnchangedStepMemo& still, double prev, std::size_t count,
                                                   double* dst, const Value& value) {
  if (below_normal(prev)) [[unlikely]] {
    for (std::size_t k = 0; k < count; ++k) dst[k] = prev = step_through_memo(step, still, prev, value(k));
    return prev;
  }
  for (std::size_t k = 0; k < count; ++k) {
    prev = step(prev, value(k));
    dst[k] = prev;
  }
  return prev;
}
// The same over the values x[0 .. count).
template <class Step>
[[gnu::always_inline]] inline double recursion_run(const Step& step, UnchangedStepMemo& still, double prev, const double* x,
                                                   std::size_t count, double* dst) {
  return recursion_run(step, still, prev, count, dst, [x](std::size_t k) { return x[k]; });
}

// ema_internal(values, period) fed one value at a time: next(x) answers the
// value ema_internal gives at x's position. The seed is the mean of the first
// `period` values (NaN when one of them is NaN), then the recursion EmaStep.
// A period of 0 gives NaN throughout.
class EmaStream {
 public:
  explicit EmaStream(std::size_t period) : period_(period), pf_(static_cast<double>(period)), step_(period) {}

  // True once the seed has been taken: next() only runs the recursion.
  bool seeded() const { return seeded_; }
  // The last value answered (NaN before the seed).
  double value() const { return value_; }
  const EmaStep& step() const { return step_; }
  // Continues a seeded stream from `value` (a loop that ran the recursion
  // on its own copy of the state hands it back).
  void resume(double value) { value_ = value; }

  double next(double x) {
    if (seeded_) {
      value_ = step_(value_, x);
      return value_;
    }
    return warm_up(x);
  }

 private:
  double warm_up(double x) {
    if (period_ == 0) return velmora_core::kNaN;
    if (std::isnan(x)) {
      nan_ = true;
    } else {
      sum_ += x;
    }
    equal_.see(x);
    if (++fed_ < period_) return velmora_core::kNaN;
    // The mean of one number repeated is that number (a sum that
    // overflowed kept).
    const double quotient = sum_ / pf_;
    const double seed = equal_.mean_of(period_, quotient);
    value_ = !nan_ && !std::isnan(seed) ? seed : velmora_core::kNaN;
    seeded_ = true;
    return value_;
  }

  std::size_t period_;
  double pf_;
  EmaStep step_;
  double sum_ = 0.0;
  EqualRun equal_;
  double value_ = velmora_core::kNaN;
  std::size_t fed_ = 0;
  bool nan_ = false;
  bool seeded_ = false;
};

// ema_internal of a series a chunk at a time, chunks in order from position
// 0, with the very values of that series: the stream takes the values up to
// its seed (NaN before it, and throughout for a period beyond the series),
// then the recursion runs alone (recursion_run: a chunk that starts below
// the normal numbers through the UnchangedStepMemo, with the same bits).
class EmaChunks {
 public:
  explicit EmaChunks(std::size_t period) : ema_(period) {}

  // The averages after x[0 .. count) into dst[0 .. count).
  void chunk(const double* x, std::size_t count, double* dst) {
    std::size_t k = 0;
    for (; k < count && !ema_.seeded(); ++k) dst[k] = ema_.next(x[k]);
    if (k < count) ema_.resume(recursion_run(ema_.step(), still_, ema_.value(), x + k, count - k, dst + k));
  }

 private:
  EmaStream ema_;
  UnchangedStepMemo still_;
};

// An EMA of a line that starts at the line's first defined (non-NaN) value,
// as trend::detail::chained(line, period, &ema_internal) and
// momentum::detail::signal_from_first_defined compute it: NaN until the line
// is first defined, then EmaStream over every later value.
class ChainedEma {
 public:
  explicit ChainedEma(std::size_t period) : ema_(period) {}

  // True once next() only runs the recursion.
  bool seeded() const { return started_ && ema_.seeded(); }
  double value() const { return ema_.value(); }
  const EmaStep& step() const { return ema_.step(); }
  void resume(double value) { ema_.resume(value); }

  double next(double line_value) {
    if (!started_) {
      if (std::isnan(line_value)) return velmora_core::kNaN;
      started_ = true;
    }
    return ema_.next(line_value);
  }

 private:
  EmaStream ema_;
  bool started_ = false;
};

// ema_internal of one series at two periods, fed a chunk at a time, and
// their gap: chunk(x, count, dst) writes fast - slow after each of x[0 ..
// count), NaN where either average is NaN (before its seed, or once a NaN
// reached it), as the difference of the two series gives it. Until both
// averages have their seeds the streams take the values; then the two
// recursions run alone, in registers (bar by bar through StillSteps in a
// chunk that starts with an average below the normal numbers). The absolute
// price, Chaikin and McClellan oscillators are this gap of their series.
class EmaGap {
 public:
  EmaGap(std::size_t fast, std::size_t slow) : fast_(fast), slow_(slow) {}

  void chunk(const double* x, std::size_t count, double* dst) {
    chunk_of(count, [x](std::size_t k) { return x[k]; }, dst);
  }
  // The same over the values value(0), value(1), ..., value(count - 1),
  // each asked for once, in that order (a series formed as the averages
  // take it, a running sum say, whose chain then overlaps theirs).
  template <class Value>
  void chunk_of(std::size_t count, Value&& value, double* dst) {
    std::size_t k = 0;
    if (!fast_.seeded() || !slow_.seeded()) {
      EmaStream fast = fast_;
      EmaStream slow = slow_;
      for (; k < count && !(fast.seeded() && slow.seeded()); ++k) {
        const double x = value(k);
        const double a = fast.next(x);
        dst[k] = a - slow.next(x);
      }
      fast_ = fast;
      slow_ = slow;
      if (k == count) return;
    }
    const EmaStep fast_step = fast_.step();
    const EmaStep slow_step = slow_.step();
    double a = fast_.value();
    double b = slow_.value();
    if (below_normal(a) || below_normal(b)) [[unlikely]] {
      // Averages decayed below the normal numbers (a run of zeros): bar by
      // bar, each through its UnchangedStepMemo.
      for (; k < count; ++k) {
        const double x = value(k);
        a = step_through_memo(fast_step, still_fast_, a, x);
        b = step_through_memo(slow_step, still_slow_, b, x);
        dst[k] = a - b;
      }
    }
    for (; k < count; ++k) {
      const double x = value(k);
      a = fast_step(a, x);
      b = slow_step(b, x);
      dst[k] = a - b;
    }
    fast_.resume(a);
    slow_.resume(b);
  }

 private:
  EmaStream fast_;
  EmaStream slow_;
  UnchangedStepMemo still_fast_;
  UnchangedStepMemo still_slow_;
};

// The tag of an emitted bar whose averages are the ones emitted for the bar
// before (EmaChain, on a run at a fixed point): an emitter that takes it may
// give that bar's reading again.
struct SameAsBarBefore {};

// D chained averages of one period over a series fed a chunk at a time: an
// EmaStream of the values, then each a ChainedEma of the one before.
// chunk(v, count, emit) calls emit(k, e) in order with e[0 .. D) the stages'
// values after v[k], and answers whether every value it read is finite (the
// check riding along the loops). Until the last stage is seeded the streams
// take the values; then the D recursions run alone, in registers. A chunk
// that starts with a stage below the normal numbers goes bar by bar through
// a UnchangedStepMemo, calling emit(k, e, SameAsBarBefore{}) where the emitter takes it.
template <std::size_t D>
class EmaChain {
  static_assert(D >= 2);

 public:
  explicit EmaChain(std::size_t period) : first_(period), rest_(chained(period, std::make_index_sequence<D - 1>{})) {}

  template <class Emit>
  bool chunk(const double* v, std::size_t count, Emit&& emit) {
    FiniteTally tally;
    double e[D];
    std::size_t k = 0;
    for (; k < count && !rest_[D - 2].seeded(); ++k) {
      tally.see(v[k]);
      e[0] = first_.next(v[k]);
#pragma GCC unroll 8
      for (std::size_t d = 1; d < D; ++d) e[d] = rest_[d - 1].next(e[d - 1]);
      emit(k, e);
    }
    if (k == count) return tally.all_finite();
    const EmaStep step = first_.step();
    e[0] = first_.value();
#pragma GCC unroll 8
    for (std::size_t d = 1; d < D; ++d) e[d] = rest_[d - 1].value();
    bool below = false;
#pragma GCC unroll 8
    for (std::size_t d = 0; d < D; ++d) below |= below_normal(e[d]);
    if (below) [[unlikely]] {
      still_run(step, v, k, count, e, emit, tally);
    } else {
      for (; k < count; ++k) {
        tally.see(v[k]);
        e[0] = step(e[0], v[k]);
#pragma GCC unroll 8
        for (std::size_t d = 1; d < D; ++d) e[d] = step(e[d], e[d - 1]);
        emit(k, e);
      }
    }
    first_.resume(e[0]);
#pragma GCC unroll 8
    for (std::size_t d = 1; d < D; ++d) rest_[d - 1].resume(e[d]);
    return tally.all_finite();
  }

 private:
  template <std::size_t... I>
  static std::array<ChainedEma, D - 1> chained(std::size_t period, std::index_sequence<I...>) {
    return {((void)I, ChainedEma(period))...};
  }

  // The recursions of bars k .. count - 1 one at a time, each stage through
  // its UnchangedStepMemo.
  template <class Emit>
  [[gnu::always_inline]] void still_run(const EmaStep& step, const double* v, std::size_t k, std::size_t count,
                                        double (&e)[D], Emit& emit, FiniteTally& tally) {
    for (; k < count; ++k) {
      tally.see(v[k]);
      bool kept = true;
      double in = v[k];
      for (std::size_t d = 0; d < D; ++d) {
        const double next = step_through_memo(step, still_[d], e[d], in);
        kept &= same_bits(next, e[d]);
        e[d] = in = next;
      }
      if constexpr (std::is_invocable_v<Emit&, std::size_t, const double (&)[D], SameAsBarBefore>) {
        if (kept) {
          emit(k, e, SameAsBarBefore{});
          continue;
        }
      }
      emit(k, e);
    }
  }

  EmaStream first_;
  std::array<ChainedEma, D - 1> rest_;
  std::array<UnchangedStepMemo, D> still_;
};

}  // namespace indicators_core::kernels
