#include "indicators/volume/obv.hpp"

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::obv {

namespace {

template <class Writer>
void write_obv(SeriesView closes, SeriesView volumes, Writer& out) {
  const std::size_t n = obv_length(closes, volumes);
  if (n == 0) return;
  const double* c = closes.data();
  const double* v = volumes.data();
  out.push(0.0);
  double running = 0.0;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    double sum = running;
    // The step is chosen without a branch (the closes move either way at
    // random): +volume on a rise, -volume on a fall, 0 otherwise. sum +
    // (-volume) is sum - volume bit for bit, and adding 0 changes no sum
    // (the running sum starts at +0 and so never becomes -0); a NaN step is
    // NaN either way.
    // The steps of two bars come from vector compares (lane masks, so no
    // branch), then join the running sum one after the other.
    using kernels::v2d;
    const v2d zero = kernels::splat(0.0);
    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      const v2d cur = kernels::load2(c + i);
      const v2d prev = kernels::load2(c + i - 1);
      const v2d volume = kernels::load2(v + i);
      const v2d up = cur > prev ? volume : zero;
      const v2d step = cur < prev ? -volume : up;
      sum += step[0];
      dst[k] = sum;
      sum += step[1];
      dst[k + 1] = sum;
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      const double up = c[i] > c[i - 1] ? v[i] : 0.0;
      const double step = c[i] < c[i - 1] ? -v[i] : up;
      sum += step;
      dst[k] = sum;
    }
    running = sum;
  });
}

}  // namespace

std::size_t obv_length(SeriesView closes, SeriesView volumes) {
  return detail::same_lengths({closes, volumes}) ? closes.size() : 0;
}

Series obv(SeriesView closes, SeriesView volumes) {
  Lines<Grown> out(obv_length(closes, volumes));
  write_obv(closes, volumes, out);
  return out.take();
}

void obv_into(SeriesView closes, SeriesView volumes, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_obv(closes, volumes, writer);
}

}  // namespace indicators_core::volume::obv
