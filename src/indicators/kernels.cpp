/*
 * Detects once, on first use, which vector widths this processor runs and keeps the chosen one in
 * a shared atomic that starts at the widest. The detected list and the FMA flag sit in a
 * function-local static, so every query sees the same result. `force_width` switches among the
 * listed widths, and `fused_steps` needs FMA plus an active width other than 2 lanes.
 */
#include "indicators/kernels.hpp"

#include <atomic>

namespace indicators_core::kernels {

namespace {

struct Widths {
  Width list[3];
  std::size_t count = 0;
  bool fma = false;  // FMA and AVX2 (the fused Wilder steps)
};

Widths detect() noexcept {
  Widths w;
  w.list[w.count++] = Width::k2;
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  // The 4-lane loops are compiled for AVX2 with FMA (exact_quotient).
  w.fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  // The 4-lane width also needs FMA, so a processor with AVX2 but no FMA lists only 2 lanes, plus
  // 8 if it has AVX-512F.
  if (w.fma) w.list[w.count++] = Width::k4;
  if (__builtin_cpu_supports("avx512f")) w.list[w.count++] = Width::k8;
#endif
  return w;
}

const Widths& widths() noexcept {
  static const Widths w = detect();
  return w;
}

std::atomic<Width>& active() noexcept {
  static std::atomic<Width> a{widest_width()};
  return a;
}

}  // namespace

std::span<const Width> supported_widths() noexcept { return {widths().list, widths().count}; }

// The count is at least 1 because k2 is always listed, so this index never underflows.
Width widest_width() noexcept { return widths().list[widths().count - 1]; }

Width active_width() noexcept { return active().load(std::memory_order_relaxed); }

bool fused_steps() noexcept { return widths().fma && active_width() != Width::k2; }

void force_width(Width width) noexcept {
  for (Width w : supported_widths()) {
    if (w == width) {
      active().store(width, std::memory_order_relaxed);
      return;
    }
  }
  // A width not in the list falls back to the widest: asking for k8 where {k2, k4} is listed
  // activates k4.
  active().store(widest_width(), std::memory_order_relaxed);
}

const char* width_name(Width width) noexcept {
  switch (width) {
    case Width::k8:
      return "8 lanes (AVX-512)";
    case Width::k4:
      return "4 lanes (AVX2)";
    case Width::k2:
      break;
  }
  return "2 lanes";
}

}  // namespace indicators_core::kernels
