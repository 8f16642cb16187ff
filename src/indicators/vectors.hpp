// The vector types of the window loops and of the lines written two values
// at a time: GCC vectors of doubles. Arithmetic is lane-wise IEEE, each lane
// exactly the scalar operation (we never contract into fused multiply-adds),
// so values computed side by side in lanes keep every bit.
#pragma once

namespace indicators_core::kernels {

// One lane: the scalar form of a window loop, and of a select without a
// branch.
using v1d = double __attribute__((vector_size(8)));
// Two doubles in one SSE2 register.
using v2d = double __attribute__((vector_size(16)));
// The wider widths of the window loops.
using v4d = double __attribute__((vector_size(32)));
using v8d = double __attribute__((vector_size(64)));

// Makes each lane of x that is not finite a NaN, keeping the others bit for
// bit: x - x is +0 (no bit set) for a finite x and NaN for NaN and both
// infinities, and or-ed into x it leaves a NaN. No compare, no branch.
template <class V>
[[gnu::always_inline]] inline void keep_finite(V& x) {
  using Bits = decltype(x == x);
  x = reinterpret_cast<V>(reinterpret_cast<Bits>(x) | reinterpret_cast<Bits>(x - x));
}

}  // namespace indicators_core::kernels
