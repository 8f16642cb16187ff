#include "indicators/trend/tma.hpp"

#include <algorithm>
#include <memory>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::tma {

namespace {

// sma_internal(sma_internal(values, half + 1), p - half) in one pass: the
// first average as a running sum, the second over the first's values, which
// wait in a ring of p - half slots for the bar at which they leave. The
// non-finite check runs chunk by chunk ahead of the computation that reads
// the same values.
template <class Writer>
std::optional<IndicatorError> write_tma(SeriesView values, std::size_t p, Writer& out) {
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = values.size();
  const std::size_t half = p / 2;
  const std::size_t p1 = half + 1;
  const std::size_t p2 = p - half;
  const bool first_defined = p1 <= n;
  // Once both windows are full the loop only adds and subtracts.
  const std::size_t steady_from = std::max(p1, p2);
  const auto ring_storage = std::make_unique_for_overwrite<double[]>(p2 <= n ? p2 : 1);
  double* const ring = ring_storage.get();
  std::size_t slot_state = 0;
  kernels::RunningMean first_state(p1);
  kernels::RunningMean second_state(p2);
  const double* v = values.data();
  const bool finite = out.computed(n, [&](std::size_t first_bar, std::size_t count, double* dst) {
    if (p2 > n) {
      std::fill(dst, dst + count, velmora_core::kNaN);
      return chunk_finite(v + first_bar, count);
    }
    // The finiteness of the chunk's values is tallied as the loops read
    // them; a chunk with a bad value ends the writing (its values are
    // dropped with the whole result).
    kernels::FiniteTally tally;
    std::size_t k = 0;
    std::size_t slot = slot_state;
    {
      // Local copies: the running sums stay in registers, clear of the
      // stores.
      kernels::RunningMean first = first_state;
      kernels::RunningMean second = second_state;
      for (; k < count && (first_bar + k < steady_from || !second.clean()); ++k) {
        const std::size_t i = first_bar + k;
        tally.see(v[i]);
        double s1 = velmora_core::kNaN;
        if (first_defined) {
          first.add(v[i]);
          if (i >= p1) first.remove(v[i - p1]);
          if (i + 1 >= p1) s1 = first.mean();
        }
        second.add(s1);
        if (i >= p2) second.remove(ring[slot]);
        ring[slot] = s1;
        if (++slot == p2) slot = 0;
        dst[k] = i + 1 >= p2 ? second.mean() : velmora_core::kNaN;
      }
      first_state = first;
      second_state = second;
    }
    if (k < count) {
      // Both windows full and free of NaN (the values are finite, so every
      // first average is a number): RunningMean's adds and quotients alone.
      const double pf1 = first_state.divisor();
      const double pf2 = second_state.divisor();
      double sum1 = first_state.sum();
      double sum2 = second_state.sum();
      // The runs of equal values and of equal first averages: a window of
      // one number averages to it (as RunningMean::mean gives it).
      double last1 = first_state.newest();
      double last2 = second_state.newest();
      std::size_t run1 = first_state.run();
      std::size_t run2 = second_state.run();
      const auto level1 = [&](double x, double quotient) {
        run1 = x == last1 ? run1 + 1 : 1;
        last1 = x;
        return run1 >= p1 && quotient - quotient == 0.0 ? x + 0.0 : quotient;
      };
      const auto level2 = [&](double x, double quotient) {
        run2 = x == last2 ? run2 + 1 : 1;
        last2 = x;
        return run2 >= p2 && quotient - quotient == 0.0 ? x + 0.0 : quotient;
      };
      // Two bars a step: the sums run bar after bar as below, and the two
      // quotients of each average come from one vector division, which
      // halves the divisions that bound the loop (each lane divides exactly
      // the sum a single bar would).
      using kernels::v2d;
      const v2d divisor1 = kernels::splat(pf1);
      const v2d divisor2 = kernels::splat(pf2);
      for (; k + 2 <= count; k += 2) {
        const std::size_t i = first_bar + k;
        tally.see(v[i]);
        tally.see(v[i + 1]);
        sum1 += v[i];
        sum1 -= v[i - p1];
        const double first_sum = sum1;
        sum1 += v[i + 1];
        sum1 -= v[i + 1 - p1];
        v2d s1 = v2d{first_sum, sum1} / divisor1;
        s1[0] = level1(v[i], s1[0]);
        s1[1] = level1(v[i + 1], s1[1]);
        sum2 += s1[0];
        sum2 -= ring[slot];
        ring[slot] = s1[0];
        if (++slot == p2) slot = 0;
        const double second_sum = sum2;
        sum2 += s1[1];
        sum2 -= ring[slot];
        ring[slot] = s1[1];
        if (++slot == p2) slot = 0;
        v2d s2 = v2d{second_sum, sum2} / divisor2;
        s2[0] = level2(s1[0], s2[0]);
        s2[1] = level2(s1[1], s2[1]);
        kernels::store2(dst + k, s2);
      }
      for (; k < count; ++k) {
        const std::size_t i = first_bar + k;
        tally.see(v[i]);
        sum1 += v[i];
        sum1 -= v[i - p1];
        const double s1 = level1(v[i], sum1 / pf1);
        sum2 += s1;
        sum2 -= ring[slot];
        ring[slot] = s1;
        if (++slot == p2) slot = 0;
        dst[k] = level2(s1, sum2 / pf2);
      }
      first_state.resume(sum1, last1, run1);
      second_state.resume(sum2, last2, run2);
    }
    slot_state = slot;
    return tally.all_finite();
  });
  if (!finite) return non_finite_error().error();
  return std::nullopt;
}

}  // namespace

Result<Series> tma(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_tma(values, p, out); });
}

std::optional<IndicatorError> tma_into(SeriesView values, std::optional<std::uint32_t> period, std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_tma(values, period.value_or(kDefaultPeriod), writer);
}

}  // namespace indicators_core::trend::tma
