#include "indicators/volume/force_index.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volume/common.hpp"

namespace indicators_core::volume::force_index {

namespace {

std::size_t period_of(const std::optional<FIConfig>& config) {
  return velmora_core::setting<&FIConfig::period>(config);
}

// ema_internal of the forces, written once through `out` (Lines), the
// forces formed as the average takes them (no series of their own): the
// seed, the mean of the first `period` forces, through EmaStream, then the
// recursion chunk by chunk.
template <class Writer>
void write_force_index(SeriesView closes, SeriesView volumes, const std::optional<FIConfig>& config, Writer& out) {
  const std::size_t n = force_index_length(closes, volumes, config);
  if (n == 0) return;
  const std::size_t period = period_of(config);
  if (period > n) return out.fill(n, velmora_core::kNaN);
  const double* c = closes.data();
  const double* v = volumes.data();
  // The first close stands for its own change.
  const auto force = [c, v](std::size_t i) { return i == 0 ? c[0] * v[0] : (c[i] - c[i - 1]) * v[i]; };
  kernels::EmaStream ema(period);
  for (std::size_t i = 0; i + 1 < period; ++i) ema.next(force(i));
  out.fill(period - 1, velmora_core::kNaN);
  out.push(ema.next(force(period - 1)));
  const kernels::EmaStep step = ema.step();
  double prev = ema.value();
  kernels::UnchangedStepMemo still;
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    // The series as values of their own, held in registers (as captures of
    // this lambda they would be loaded again after every store to dst).
    const double* const cf = c + first;
    const double* const vf = v + first;
    prev = kernels::recursion_run(step, still, prev, count, dst,
                                  [cf, vf](std::size_t k) { return (cf[k] - cf[k - 1]) * vf[k]; });
  });
}

}  // namespace

std::size_t force_index_length(SeriesView closes, SeriesView volumes, const std::optional<FIConfig>& config) {
  return detail::same_lengths({closes, volumes}) && period_of(config) != 0 ? closes.size() : 0;
}

Series force_index(SeriesView closes, SeriesView volumes, const std::optional<FIConfig>& config) {
  return series_result(force_index_length(closes, volumes, config),
                       [&](Lines<IntoVectors>& out) { write_force_index(closes, volumes, config, out); });
}

void force_index_into(SeriesView closes, SeriesView volumes, const std::optional<FIConfig>& config,
                      std::span<double> out) {
  Lines<InPlace> writer(out);
  write_force_index(closes, volumes, config, writer);
}

}  // namespace indicators_core::volume::force_index
