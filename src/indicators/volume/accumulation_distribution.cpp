#include "indicators/volume/accumulation_distribution.hpp"

#include "indicators/volume/money_flow.hpp"

namespace indicators_core::volume {

namespace {

template <class Writer>
void write_ad(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes, Writer& out) {
  const std::size_t n = accumulation_distribution_length(highs, lows, closes, volumes);
  double running = 0.0;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    double sum = running;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      sum += money_flow_multiplier(highs[i], lows[i], closes[i]) * volumes[i];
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
  SeriesWriter out(accumulation_distribution_length(highs, lows, closes, volumes));
  write_ad(highs, lows, closes, volumes, out);
  return out.take();
}

void accumulation_distribution_into(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                                    std::span<double> out) {
  SpanWriter writer(out);
  write_ad(highs, lows, closes, volumes, writer);
}

}  // namespace indicators_core::volume
