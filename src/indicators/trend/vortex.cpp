#include "indicators/trend/vortex.hpp"

#include <cmath>

#include "indicators/kernels.hpp"

namespace indicators_core::trend::vortex {

namespace {

// The movements and the true range of bar i (the bar before bar 0 has a
// high, low and close of 0), as the definition forms them.
struct Moves {
  double plus;
  double minus;
  double range;
};

inline Moves moves_at(const double* h, const double* l, const double* c, std::size_t i) {
  if (i == 0) {
    return {std::fabs(h[0]), std::fabs(l[0]), std::fmax(std::fmax(h[0] - l[0], std::fabs(h[0])), std::fabs(l[0]))};
  }
  return {std::fabs(h[i] - l[i - 1]), std::fabs(l[i] - h[i - 1]),
          std::fmax(std::fmax(h[i] - l[i], std::fabs(h[i] - c[i - 1])), std::fabs(l[i] - c[i - 1]))};
}

// One pass: the three moving sums (moving_sum_internal: the newest bar's
// value added, then the leaving bar's, formed again, subtracted), whether
// the window holds a nonzero true range (a window of ranges that are all 0
// divides by exactly 0, not by the rounding remainder of the ranges that
// left it), and both ratios, 0 where the true-range sum is 0.
template <class Lines>
void write_vortex(const double* h, const double* l, const double* c, std::size_t p, Lines& lines) {
  using kernels::v2d;
  v2d move_sums = kernels::splat(0.0);  // {plus, minus}
  double range_sum = 0.0;
  kernels::NonzeroWindow range_seen(p);
  lines.compute_finished([&](std::size_t first, std::size_t count, double* plus, double* minus) {
    // Local copies: the state stays in registers, clear of the stores.
    v2d moves = move_sums;
    double ranges = range_sum;
    kernels::NonzeroWindow seen = range_seen;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      const Moves m = moves_at(h, l, c, i);
      moves += v2d{m.plus, m.minus};
      ranges += m.range;
      seen.see(i, m.range);
      if (i >= p) {
        const Moves gone = moves_at(h, l, c, i - p);
        moves -= v2d{gone.plus, gone.minus};
        ranges -= gone.range;
      }
      const double divisor = seen.settled(i, ranges);
      const v2d ratios = divisor != 0.0 ? moves / kernels::splat(divisor) : kernels::splat(0.0);
      const v2d stored = Lines::finish2(ratios);
      plus[k] = stored[0];
      minus[k] = stored[1];
    }
    move_sums = moves;
    range_sum = ranges;
    range_seen = seen;
  });
}

template <class Lines>
std::optional<IndicatorError> checked_vortex(SeriesView highs, SeriesView lows, SeriesView closes,
                                             std::optional<std::uint32_t> period, Lines& lines) {
  if (highs.empty() || lows.empty() || closes.empty()) return IndicatorError{Computation{"Arrays cannot be empty"}};
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  write_vortex(highs.data(), lows.data(), closes.data(), period.value_or(kDefaultPeriod), lines);
  return std::nullopt;
}

}  // namespace

Result<VortexResult> vortex(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period) {
  return record_result<VortexResult, 2>(highs.size(), [&](auto& lines) {
    return checked_vortex(highs, lows, closes, period, lines);
  });
}

std::optional<IndicatorError> vortex_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                          std::optional<std::uint32_t> period, Lines<InPlaceFinite, 2>& lines) {
  return checked_vortex(highs, lows, closes, period, lines);
}

}  // namespace indicators_core::trend::vortex
