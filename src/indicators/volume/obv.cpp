#include "indicators/volume/obv.hpp"

#include "indicators/volume/common.hpp"

namespace indicators_core::volume::obv {

Series obv(SeriesView closes, SeriesView volumes) {
  if (!detail::same_lengths({closes, volumes}) || closes.empty()) return {};
  const std::size_t n = closes.size();
  const double* c = closes.data();
  const double* v = volumes.data();
  Series out = reserved_series(n);
  out.push_back(0.0);
  double running = 0.0;
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        double sum = running;
        // Kept as branches: a select computes both "sum + volume" and
        // "sum - volume", and with both operands NaN the compiler's choice
        // of operand order would decide which NaN comes out.
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first + k;
          if (c[i] > c[i - 1]) {
            sum += v[i];
          } else if (c[i] < c[i - 1]) {
            sum -= v[i];
          }
          dst[k] = sum;
        }
        running = sum;
      },
      out);
  return out;
}

}  // namespace indicators_core::volume::obv
