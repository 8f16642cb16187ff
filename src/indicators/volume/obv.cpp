#include "indicators/volume/obv.hpp"

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::obv {

namespace {

// The step of a bar, chosen without a branch (the closes move either way at
// random): +volume on a rise, -volume on a fall, 0 otherwise. sum +
// (-volume) is sum - volume bit for bit, and adding 0 changes no sum (the
// running sum starts at +0 and so never becomes -0); a NaN step is NaN either
// way. Two bars' steps come from vector compares (lane masks).
struct Step {
  static kernels::v2d pair(const double* c, const double* v, std::size_t i) {
    using kernels::v2d;
    const v2d zero = kernels::splat(0.0);
    const v2d cur = kernels::load2(c + i);
    const v2d prev = kernels::load2(c + i - 1);
    const v2d volume = kernels::load2(v + i);
    const v2d up = cur > prev ? volume : zero;
    return cur < prev ? -volume : up;
  }
  static double one(const double* c, const double* v, std::size_t i) {
    const double up = c[i] > c[i - 1] ? v[i] : 0.0;
    return c[i] < c[i - 1] ? -v[i] : up;
  }
};

template <class Writer>
void write_obv(SeriesView closes, SeriesView volumes, Writer& out) {
  detail::write_running_steps<Step>(closes.data(), volumes.data(), obv_length(closes, volumes), out);
}

}  // namespace

std::size_t obv_length(SeriesView closes, SeriesView volumes) {
  return detail::common_length({closes, volumes});
}

Series obv(SeriesView closes, SeriesView volumes) {
  return series_result(obv_length(closes, volumes), [&](Lines<IntoVectors>& out) { write_obv(closes, volumes, out); });
}

void obv_into(SeriesView closes, SeriesView volumes, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_obv(closes, volumes, writer);
}

}  // namespace indicators_core::volume::obv
