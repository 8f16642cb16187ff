/*
 * Builds the accumulation/distribution line as a running sum of per-bar money flow (close-location
 * multiplier times volume), written chunk by chunk through a Lines writer into either a new vector
 * or a caller's span. money_flows produces the same per-bar flows without the sum, two bars a
 * step. Unequal input lengths reduce n to 0, so nothing is computed or written.
 */
#include "indicators/volume/accumulation_distribution.hpp"

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/money_flow.hpp"

namespace indicators_core::volume {

namespace {

// The line: each bar's flow added to the running sum, the one chain of the
// indicator, as it is formed (one pass, the plain loop of the formula).
template <class Writer>
void write_accumulation_distribution(const double* h, const double* l, const double* c, const double* v,
                                     std::size_t n, Writer& out) {
  // The sum lives outside the chunk callback, so each chunk continues from the total of the one
  // before it; chunks must arrive in index order.
  double sum = 0.0;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      // Example: high 10, low 8, close 9.5 gives ((1.5) - (0.5)) / 2 = 0.5, and a volume of 100
      // adds 50 to the sum.
      sum += money_flow_multiplier(h[i], l[i], c[i]) * v[i];
      dst[k] = sum;
    }
  });
}

}  // namespace

// Fills dst[0..count) with the flows of bars first..first+count-1, with no running sum across
// bars.
void money_flows(const double* h, const double* l, const double* c, const double* v, std::size_t first,
                 std::size_t count, double* dst) {
  using kernels::v2d;
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const std::size_t i = first + k;
    const v2d high = kernels::load2(h + i);
    const v2d low = kernels::load2(l + i);
    const v2d close = kernels::load2(c + i);
    const v2d range = high - low;
    const v2d multiplier = kernels::over_range((close - low) - (high - close), range, kMoneyFlowRangeThreshold);
    kernels::store2(dst + k, multiplier * kernels::load2(v + i));
  }
  // An odd last bar is handled by the scalar multiplier.
  for (; k < count; ++k) {
    const std::size_t i = first + k;
    dst[k] = money_flow_multiplier(h[i], l[i], c[i]) * v[i];
  }
}

std::size_t accumulation_distribution_length(SeriesView highs, SeriesView lows, SeriesView closes,
                                             SeriesView volumes) {
  const std::size_t n = highs.size();
  // Any single mismatch gives 0.
  return lows.size() == n && closes.size() == n && volumes.size() == n ? n : 0;
}

Series accumulation_distribution(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes) {
  const std::size_t n = accumulation_distribution_length(highs, lows, closes, volumes);
  Lines<IntoVectors> out(n);
  write_accumulation_distribution(highs.data(), lows.data(), closes.data(), volumes.data(), n, out);
  return out.take();
}

void accumulation_distribution_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                                    std::span<double> out) {
  const std::size_t n = accumulation_distribution_length(highs, lows, closes, volumes);
  // span::first(n) requires out to hold at least n slots; for n 0 the writer gets an empty span.
  Lines<InPlace> writer(out.first(n));
  write_accumulation_distribution(highs.data(), lows.data(), closes.data(), volumes.data(), n, writer);
}

}  // namespace indicators_core::volume
