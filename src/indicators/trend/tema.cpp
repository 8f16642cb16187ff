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
  TripleEma t{make_series(n, 0.0), make_series(n, 0.0), make_series(n, 0.0)};
  TripleStream stream(period);
  for (std::size_t i = 0; i < n; ++i) stream.next(values[i], t.e1[i], t.e2[i], t.e3[i]);
  return t;
}

Result<Series> tema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  const std::size_t n = values.size();
  Series out = make_series(n, velmora_core::kNaN);
  TripleStream stream(p);
  for (std::size_t i = 0; i < n; ++i) {
    double e1, e2, e3;
    stream.next(values[i], e1, e2, e3);
    if (!std::isnan(e3)) out[i] = (3.0 * e1 - 3.0 * e2) + e3;
  }
  return out;
}

}  // namespace indicators_core::trend::tema
