#include "strategies/framework/signals.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "indicators/kernels.hpp"

namespace strategies_core::detail {

namespace {

namespace kernels = indicators_core::kernels;

// Four bars a step: the signals of a step are looked up as four bytes, from
// the bits of its bars that cross `plus` and those that cross `minus` alone.
constexpr std::size_t kStep = 4;
using StepBytes = std::array<std::int8_t, kStep>;
// For each pattern of a step's bits, its four bytes as one word (in memory
// order): `set` for a set bit, 0 for a clear one.
constexpr auto bytes_of_bits(std::int8_t set) {
  std::array<std::uint32_t, 1u << kStep> words{};
  for (std::size_t bits = 0; bits < words.size(); ++bits) {
    StepBytes bytes{};
    for (std::size_t l = 0; l < kStep; ++l) bytes[l] = (bits >> l) & 1u ? set : 0;
    words[bits] = std::bit_cast<std::uint32_t>(bytes);
  }
  return words;
}
constexpr auto kPlusBytes = bytes_of_bits(1);
constexpr auto kMinusBytes = bytes_of_bits(-1);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// A line's values at bars i - 1 and i: loaded from its series, or its level.
template <class V, bool Series>
[[gnu::always_inline]] inline void line_at(const Line& line, const V& level, std::size_t i, V& before, V& now) {
  if constexpr (Series) {
    before = kernels::load<V>(line.values + (i - 1));
    now = kernels::load<V>(line.values + i);
  } else {
    before = now = level;
  }
}

// Bar i crosses the line upwards (before <= line, now > line) or, for
// Rises false, downwards; NaN anywhere answers false. Vectors or single
// values; the answer goes to `out`, so that no vector is returned.
template <bool Rises, class T, class R>
[[gnu::always_inline]] inline void crosses(const T& a0, const T& a1, const T& l0, const T& l1, R& out) {
  if constexpr (Rises) {
    out = (a0 <= l0) & (a1 > l1);
  } else {
    out = (a0 >= l0) & (a1 < l1);
  }
}

// Bit l set for each lane l of the mask that is set.
template <class M>
[[gnu::always_inline]] inline unsigned lane_bits(const M& m) {
  constexpr std::size_t lanes = sizeof(M) / sizeof(std::uint64_t);
#if defined(__x86_64__) || defined(__i386__)
  if constexpr (lanes == 2) {
    return static_cast<unsigned>(__builtin_ia32_movmskpd(reinterpret_cast<__m128d>(m)));
  } else if constexpr (lanes == 4) {
    return static_cast<unsigned>(__builtin_ia32_movmskpd256(reinterpret_cast<__m256d>(m)));
  }
#endif
  unsigned bits = 0;
  for (std::size_t l = 0; l < lanes; ++l) bits |= static_cast<unsigned>(m[l] & 1) << l;
  return bits;
}

template <bool PlusRises, bool Series>
struct Crossings {
  template <class V>
  [[gnu::always_inline]] static void run(const double* a, Line plus, Line minus, std::size_t begin, std::size_t end,
                                         std::int8_t* out) {
    using M = kernels::MaskOf<V>;
    constexpr std::size_t W = kernels::kLanes<V>;
    static_assert(kStep % W == 0);
    const V plus_level = kernels::broadcast<V>(plus.level);
    const V minus_level = kernels::broadcast<V>(minus.level);
    std::size_t i = begin;
    for (; end - i >= kStep; i += kStep) {
      unsigned up = 0, down = 0;
#pragma GCC unroll 2
      for (std::size_t k = 0; k < kStep; k += W) {
        const V a0 = kernels::load<V>(a + (i + k - 1));
        const V a1 = kernels::load<V>(a + (i + k));
        V p0, p1, m0, m1;
        line_at<V, Series>(plus, plus_level, i + k, p0, p1);
        line_at<V, Series>(minus, minus_level, i + k, m0, m1);
        M u, d;
        crosses<PlusRises>(a0, a1, p0, p1, u);
        crosses<!PlusRises>(a0, a1, m0, m1, d);
        up |= lane_bits(u) << k;
        down |= lane_bits(d) << k;
      }
      const std::uint32_t bytes = kPlusBytes[up] | kMinusBytes[down & ~up];
      std::memcpy(out + i, &bytes, kStep);
    }
    for (; i < end; ++i) {
      const double p0 = Series ? plus.values[i - 1] : plus.level, p1 = Series ? plus.values[i] : plus.level;
      const double m0 = Series ? minus.values[i - 1] : minus.level, m1 = Series ? minus.values[i] : minus.level;
      bool up, down;
      crosses<PlusRises>(a[i - 1], a[i], p0, p1, up);
      crosses<!PlusRises>(a[i - 1], a[i], m0, m1, down);
      out[i] = signal_of(up, down);
    }
  }
};

#pragma GCC diagnostic pop

// Loop::run at four lanes where the processor has them (a step is four
// bars), else two.
template <class Loop, class... Args>
void run_step_width(Args... args) {
#if defined(__x86_64__) || defined(__i386__)
  if (kernels::active_width() != kernels::Width::k2) {
    kernels::run_width4<Loop>(args...);
    return;
  }
#endif
  kernels::run_width2<Loop>(args...);
}

}  // namespace

void crossings_into(const double* a, Line plus, Line minus, bool plus_rises, std::size_t begin, std::size_t end,
                    std::int8_t* out) noexcept {
  const bool series = plus.values != nullptr;
  if (series && plus_rises) {
    run_step_width<Crossings<true, true>>(a, plus, minus, begin, end, out);
  } else if (series) {
    run_step_width<Crossings<false, true>>(a, plus, minus, begin, end, out);
  } else if (plus_rises) {
    run_step_width<Crossings<true, false>>(a, plus, minus, begin, end, out);
  } else {
    run_step_width<Crossings<false, false>>(a, plus, minus, begin, end, out);
  }
}

}  // namespace strategies_core::detail
