#include "indicators/momentum/rsi.hpp"

#include <algorithm>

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

}  // namespace

RsiChunks::RsiChunks(SeriesView values, std::size_t period)
    : v_(values.data()), start_(period - 1), defined_(period >= 2 && values.size() > period) {
  if (!defined_) return;
  const double pf = static_cast<double>(period);
  for (std::size_t i = 1; i <= period; ++i) g_ += gain_at(v_, i);
  for (std::size_t i = 1; i <= period; ++i) l_ += loss_at(v_, i);
  g_ /= pf;
  l_ /= pf;
  // The first value stands at period - 1: the smoothing step already applies
  // there, so the change at period - 1 counts twice.
  h_ = 1.0 / pf;
  c_ = 1.0 - h_;
}

void RsiChunks::chunk(std::size_t first, std::size_t count, double* dst) {
  if (!defined_) {
    std::fill_n(dst, count, velmora_core::kNaN);
    return;
  }
  std::size_t k = 0;
  for (; k < count && first + k < start_; ++k) dst[k] = velmora_core::kNaN;
  if (k == count) return;
  if (kernels::below_normal(g_) || kernels::below_normal(l_)) [[unlikely]] {
    flat_run(first + k, count - k, dst + k);
  } else {
    steady_run(first + k, count - k, dst + k);
  }
}

// Two bars per step: the averages advance one bar at a time, then the two
// readings share their divisions in the lanes of a vector. The series, the
// factors and the averages are read into locals, held in registers: read
// through the object they would be loaded again after every store to dst,
// which might alias them, and the averages' chains would wait on those
// loads.
void RsiChunks::steady_run(std::size_t first, std::size_t count, double* dst) {
  using kernels::v2d;
  const v2d one = kernels::splat(1.0);
  const v2d hundred = kernels::splat(100.0);
  const v2d no_loss = kernels::splat(kRsiNoLoss);
  const v2d zero = kernels::splat(0.0);
  const double* const v = v_;
  const double c = c_;
  const double h = h_;
  double gain = g_;
  double loss = l_;
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const std::size_t i = first + k;
    // The changes of the two bars, their gains and losses as selects (the
    // price moves either way at random; a NaN change is neither).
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
  g_ = gain;
  l_ = loss;
}

// Bar by bar, for averages a flat stretch decayed below the normal numbers:
// a bar without a change, from averages that such a bar left unchanged (with
// their reading), keeps them and the reading without the arithmetic; each
// other step and reading as steady_run takes them.
void RsiChunks::flat_run(std::size_t first, std::size_t count, double* dst) {
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = first + k;
    const double gi = gain_at(v_, i);
    const double li = loss_at(v_, i);
    const bool flat = gi == 0.0 && li == 0.0;
    if (flat && g_ == still_gain_ && l_ == still_loss_) {
      dst[k] = still_reading_;
      continue;
    }
    const double gain = g_ * c_ + gi * h_;
    const double loss = l_ * c_ + li * h_;
    dst[k] = reading(gain, loss);
    if (flat && gain == g_ && loss == l_) {
      still_gain_ = g_;
      still_loss_ = l_;
      still_reading_ = dst[k];
    }
    g_ = gain;
    l_ = loss;
  }
}

namespace {

// The readings written once through `out` (Lines), front to back.
template <class Writer>
void write_rsi(SeriesView values, const std::optional<RSIConfig>& config, Writer& out) {
  const std::size_t n = values.size();
  const std::size_t p = velmora_core::setting<&RSIConfig::period>(config);
  if (p < 2 || n <= p) return out.fill(n, velmora_core::kNaN);
  RsiChunks readings(values, p);
  out.fill(p - 1, velmora_core::kNaN);
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) { readings.chunk(first, count, dst); });
}

}  // namespace

Series rsi(SeriesView values, const std::optional<RSIConfig>& config) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { write_rsi(values, config, out); });
}

void rsi_into(SeriesView values, const std::optional<RSIConfig>& config, std::span<double> out) {
  Lines<InPlace> writer(out);
  write_rsi(values, config, writer);
}

}  // namespace indicators_core::momentum
