#include "indicators/trend/tema.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::tema {

namespace {

// The three chained averages of one bar: each stage an EMA of the previous
// stage restarted at that stage's first defined value.
class TripleStream {
 public:
  explicit TripleStream(std::size_t period) : e1_(period), e2_(period), e3_(period) {}

  void next(double x, double& e1, double& e2, double& e3) {
    e1 = e1_.next(x);
    e2 = e2_.next(e1);
    e3 = e3_.next(e2);
  }

 private:
  kernels::EmaStream e1_;
  kernels::ChainedEma e2_;
  kernels::ChainedEma e3_;
};

}  // namespace

TripleEma triple_ema(SeriesView values, std::size_t period) {
  const std::size_t n = values.size();
  TripleEma t{reserved_series(n), reserved_series(n), reserved_series(n)};
  TripleStream state(period);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* e1, double* e2, double* e3) {
        TripleStream stream = state;
        for (std::size_t k = 0; k < count; ++k) stream.next(values[first + k], e1[k], e2[k], e3[k]);
        state = stream;
      },
      t.e1, t.e2, t.e3);
  return t;
}

Result<Series> tema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  const std::size_t n = values.size();
  Series out = reserved_series(n);
  TripleStream state(p);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        // A local copy: the states stay in registers, clear of the stores.
        TripleStream stream = state;
        for (std::size_t k = 0; k < count; ++k) {
          double e1, e2, e3;
          stream.next(values[first + k], e1, e2, e3);
          dst[k] = !std::isnan(e3) ? (3.0 * e1 - 3.0 * e2) + e3 : velmora_core::kNaN;
        }
        state = stream;
      },
      out);
  return out;
}

}  // namespace indicators_core::trend::tema
