#include "indicators/volume/accumulation_distribution.hpp"

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/money_flow.hpp"

namespace indicators_core::volume {

namespace {

template <class Writer>
void write_ad(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes, Writer& out) {
  const std::size_t n = accumulation_distribution_length(highs, lows, closes, volumes);
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const double* v = volumes.data();
  double running = 0.0;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    double sum = running;
    // The flows of two bars per vector (each lane money_flow_multiplier's
    // operations, a flat range selecting 0 before the product), then added
    // to the running sum one after the other.
    using kernels::v2d;
    const v2d threshold = kernels::splat(kMoneyFlowRangeThreshold);
    const v2d zero = kernels::splat(0.0);
    const kernels::v2m magnitude_bits = ~reinterpret_cast<kernels::v2m>(kernels::splat(-0.0));
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      const v2d high = kernels::load2(h + i);
      const v2d low = kernels::load2(l + i);
      const v2d close = kernels::load2(c + i);
      const v2d range = high - low;
      const v2d magnitude = reinterpret_cast<v2d>(reinterpret_cast<kernels::v2m>(range) & magnitude_bits);
      const v2d multiplier = magnitude > threshold ? ((close - low) - (high - close)) / range : zero;
      const v2d flow = multiplier * kernels::load2(v + i);
      sum += flow[0];
      dst[k] = sum;
      sum += flow[1];
      dst[k + 1] = sum;
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      sum += money_flow_multiplier(h[i], l[i], c[i]) * v[i];
      dst[k] = sum;
    }
    running = sum;
  });
}

}  // namespace

std::size_t accumulation_distribution_length(SeriesView highs, SeriesView lows, SeriesView closes,
                                             SeriesView volumes) {
  const std::size_t n = highs.size();
  return lows.size() == n && closes.size() == n && volumes.size() == n ? n : 0;
}

Series accumulation_distribution(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes) {
  Lines<Grown> out(accumulation_distribution_length(highs, lows, closes, volumes));
  write_ad(highs, lows, closes, volumes, out);
  return out.take();
}

void accumulation_distribution_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                                    std::span<double> out) {
  Lines<InPlace> writer(out);
  write_ad(highs, lows, closes, volumes, writer);
}

}  // namespace indicators_core::volume
