#include "indicators/momentum/rsi.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

namespace {

// A NaN change (NaN on either side) is neither gain nor loss.
inline double gain_at(const double* v, std::size_t i) {
  const double d = v[i] - v[i - 1];
  return d > 0.0 ? d : 0.0;
}

inline double loss_at(const double* v, std::size_t i) {
  const double d = v[i] - v[i - 1];
  return d < 0.0 ? -d : 0.0;
}

// The reading of a bar from its averages (the lanes of the loop below take
// the same operations).
inline double reading(double gain, double loss) {
  return loss == 0.0 ? kRsiNoLoss : 100.0 - 100.0 / (gain / loss + 1.0);
}

// A flat stretch (no change from bar to bar) decays both averages toward 0,
// to fixed points that are often subnormal numbers, where every step and
// reading costs microcode assists on x86, for every later bar of the
// stretch. A chunk that starts with an average between 0 and the normal
// numbers goes bar by bar (flat_run): a bar without a gain or a loss, from
// averages that such a bar left unchanged (Still, with their reading), keeps
// them and the reading without the arithmetic.
struct Still {
  double gain = velmora_core::kNaN;  // equal to no average until learned
  double loss = velmora_core::kNaN;
  double reading = velmora_core::kNaN;
};

// The readings of bars first .. first + count - 1 into dst, the averages g
// and l advanced, each step and reading as the loop below takes them.
[[gnu::cold, gnu::noinline]] void flat_run(const double* v, std::size_t first, std::size_t count, double* dst,
                                           double c, double h, double& g, double& l, Still& still) {
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = first + k;
    const double gi = gain_at(v, i);
    const double li = loss_at(v, i);
    const bool flat = gi == 0.0 && li == 0.0;
    if (flat && g == still.gain && l == still.loss) {
      dst[k] = still.reading;
      continue;
    }
    const double gain = g * c + gi * h;
    const double loss = l * c + li * h;
    dst[k] = reading(gain, loss);
    if (flat && gain == g && loss == l) still = {g, l, dst[k]};
    g = gain;
    l = loss;
  }
}

// The readings of bars first .. first + count - 1 into dst, the averages g
// and l advanced, two bars per step. The series and the factors come in as
// values, held in registers: read through the captures of the chunk's lambda
// they would be loaded again after every store to dst, which might alias
// them, and the averages' chains would wait on those loads.
void steady_run(const double* v, std::size_t first, std::size_t count, double* dst, double c, double h,
                double& g, double& l) {
  // Two bars per step: the averages advance one bar at a time, then the
  // two readings share their divisions in the lanes of a vector.
  using kernels::v2d;
  const v2d one = kernels::splat(1.0);
  const v2d hundred = kernels::splat(100.0);
  const v2d no_loss = kernels::splat(kRsiNoLoss);
  const v2d zero = kernels::splat(0.0);
  double gain = g;
  double loss = l;
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const std::size_t i = first + k;
    kernels::fetch_ahead<2>(k, v + i);
    // The changes of the two bars, their gains and losses as selects
    // (the price moves either way at random; a NaN change is neither).
    const v2d d = kernels::load2(v + i) - kernels::load2(v + i - 1);
    const v2d gains = d > zero ? d : zero;
    const v2d losses = d < zero ? -d : zero;
    const double g0 = gain * c + gains[0] * h;
    const double l0 = loss * c + losses[0] * h;
    gain = g0 * c + gains[1] * h;
    loss = l0 * c + losses[1] * h;
    const v2d gs = {g0, gain};
    const v2d ls = {l0, loss};
    kernels::store2(dst + k, ls == zero ? no_loss : hundred - hundred / (gs / ls + one));
  }
  for (; k < count; ++k) {
    const std::size_t i = first + k;
    gain = gain * c + gain_at(v, i) * h;
    loss = loss * c + loss_at(v, i) * h;
    dst[k] = reading(gain, loss);
  }
  g = gain;
  l = loss;
}

// The readings written once through `out` (Lines), front to back.
template <class Writer>
void write_rsi(SeriesView values, const std::optional<RSIConfig>& config, Writer& out) {
  const std::size_t n = values.size();
  const std::size_t p = velmora_core::setting<&RSIConfig::period>(config);
  if (p < 2 || n <= p) return out.fill(n, velmora_core::kNaN);
  const double* v = values.data();

  const double pf = static_cast<double>(p);
  double g = 0.0;
  double l = 0.0;
  for (std::size_t i = 1; i <= p; ++i) g += gain_at(v, i);
  for (std::size_t i = 1; i <= p; ++i) l += loss_at(v, i);
  g /= pf;
  l /= pf;

  // The first value stands at p - 1: the smoothing step already applies there,
  // so the change at p - 1 counts twice.
  const double h = 1.0 / pf;
  const double c = 1.0 - h;
  out.fill(p - 1, velmora_core::kNaN);
  Still still;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    if (kernels::below_normal(g) || kernels::below_normal(l)) [[unlikely]] {
      return flat_run(v, first, count, dst, c, h, g, l, still);
    }
    steady_run(v, first, count, dst, c, h, g, l);
  });
}

}  // namespace

Series rsi(SeriesView values, const std::optional<RSIConfig>& config) {
  Lines<Grown> out(values.size());
  write_rsi(values, config, out);
  return out.take();
}

void rsi_into(SeriesView values, const std::optional<RSIConfig>& config, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_rsi(values, config, writer);
}

}  // namespace indicators_core::momentum
