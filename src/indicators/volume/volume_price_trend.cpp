#include "indicators/volume/volume_price_trend.hpp"

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::volume_price_trend {

namespace {

// The flow of a bar: its close's change over the close before, times its
// volume (two bars' divisions side by side in pair()).
struct Flow {
  static kernels::v2d pair(const double* c, const double* v, std::size_t i) {
    const kernels::v2d previous = kernels::load2(c + i - 1);
    const kernels::v2d change = (kernels::load2(c + i) - previous) / previous;
    return change * kernels::load2(v + i);
  }
  static double one(const double* c, const double* v, std::size_t i) {
    const double change = (c[i] - c[i - 1]) / c[i - 1];
    return change * v[i];
  }
};

// The running sum of the flows, each formed as the sum takes it (no series
// of its own).
template <class Writer>
void write_volume_price_trend(SeriesView closes, SeriesView volumes, Writer& out) {
  detail::write_running_steps<Flow>(closes.data(), volumes.data(), volume_price_trend_length(closes, volumes), out);
}

}  // namespace

std::size_t volume_price_trend_length(SeriesView closes, SeriesView volumes) {
  return detail::common_length({closes, volumes});
}

Series volume_price_trend(SeriesView closes, SeriesView volumes) {
  return series_result(volume_price_trend_length(closes, volumes),
                       [&](Lines<IntoVectors>& out) { write_volume_price_trend(closes, volumes, out); });
}

void volume_price_trend_into(SeriesView closes, SeriesView volumes, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_volume_price_trend(closes, volumes, writer);
}

}  // namespace indicators_core::volume::volume_price_trend
