#include "indicators/volume/volume_price_trend.hpp"

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::volume_price_trend {

namespace {

// The running sum of the flows, written once through `out` (Lines), each
// flow formed as the sum takes it (no series of its own).
template <class Writer>
void write_volume_price_trend(SeriesView closes, SeriesView volumes, Writer& out) {
  const std::size_t n = volume_price_trend_length(closes, volumes);
  if (n == 0) return;
  const double* c = closes.data();
  const double* v = volumes.data();
  // The flow of bar 0 is 0, and 0 + 0 is +0: the sum starts at +0.
  out.push(0.0);
  double running = 0.0;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    double sum = running;
    // The flows of two bars in the lanes of a vector (their divisions side
    // by side), then added to the sum one after the other.
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      kernels::fetch_ahead<2>(k, c + i, v + i);
      const kernels::v2d previous = kernels::load2(c + i - 1);
      const kernels::v2d change = (kernels::load2(c + i) - previous) / previous;
      const kernels::v2d flow = change * kernels::load2(v + i);
      sum += flow[0];
      dst[k] = sum;
      sum += flow[1];
      dst[k + 1] = sum;
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      const double change = (c[i] - c[i - 1]) / c[i - 1];
      sum += change * v[i];
      dst[k] = sum;
    }
    running = sum;
  });
}

}  // namespace

std::size_t volume_price_trend_length(SeriesView closes, SeriesView volumes) {
  return detail::same_lengths({closes, volumes}) ? closes.size() : 0;
}

Series volume_price_trend(SeriesView closes, SeriesView volumes) {
  Lines<Grown> out(volume_price_trend_length(closes, volumes));
  write_volume_price_trend(closes, volumes, out);
  return out.take();
}

void volume_price_trend_into(SeriesView closes, SeriesView volumes, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_volume_price_trend(closes, volumes, writer);
}

}  // namespace indicators_core::volume::volume_price_trend
