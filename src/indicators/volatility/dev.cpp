/*
 * Computes the rolling mean absolute deviation. write_dev checks the period, writes the NaN
 * warm-up, then fills each chunk with the vectorized DeviationWindows loop, using
 * AbsoluteDeviations to sum and scale each window. After that, the LevelWindows tracker sets the
 * windows it settles to 0. dev and dev_into share write_dev and differ only in the writer: one
 * builds a new series and the other fills the caller's span.
 */
#include "indicators/volatility/dev.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::dev {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The mean absolute deviation of each window (kernels::DeviationWindows):
// the absolute deviations from the window's mean, oldest first, over p.
struct AbsoluteDeviations {
  static constexpr bool kRecomputable = false;
  template <class V>
  [[gnu::always_inline]] static void add(V& total, const V& d) {
    using M = kernels::MaskOf<V>;
    // -0.0 has only the sign bit set, so its complement masks that bit off and turns each
    // deviation into its magnitude without a branch.
    const M magnitude_bits = ~reinterpret_cast<M>(kernels::broadcast<V>(-0.0));
    total += reinterpret_cast<V>(reinterpret_cast<M>(d) & magnitude_bits);
  }
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void write(const double*, std::size_t p, const V*, const V* total, double* o) {
    constexpr std::size_t W = kernels::kLanes<V>;
    // Dividing by p, not by a count of values, is exact only because every window reaching this
    // point is full.
    const V pv = kernels::broadcast<V>(static_cast<double>(p));
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) kernels::store(o + W * j, total[j] / pv);
  }
};

#pragma GCC diagnostic pop

}  // namespace

namespace {

template <class Writer>
std::optional<IndicatorError> write_dev(SeriesView values, const std::optional<MeanAbsoluteDeviationConfig>& config,
                                        Writer& out) {
  const std::uint32_t period = velmora_core::setting<&MeanAbsoluteDeviationConfig::period>(config);
  if (period == 0) return detail::zero_period_error().error();
  const std::size_t n = values.size();
  const std::size_t p = period;
  // A period longer than the series is not an error: every slot is NaN.
  if (p > n) {
    out.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* v = values.data();
  // The p - 1 windows that are not yet full get NaN before any window is computed.
  out.fill(p - 1, velmora_core::kNaN);
  // A window of one number deviates 0 from its mean, where the window's
  // rounded mean may miss the number.
  kernels::LevelWindows level(v, p);
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    using Loop = kernels::WindowLoop<kernels::DeviationWindows<AbsoluteDeviations>>;
    // The pointer is moved back p - 1 places, so it lands on the oldest value of the window that
    // ends at position first.
    kernels::run_widest<Loop>(v + (first + 1 - p), count, p, dst);
    // Runs after the deviation loop, so its zeros overwrite the computed values of the windows it
    // settles.
    level.settle(first, count, dst, [](double) { return 0.0; });
  });
  return std::nullopt;
}

}  // namespace

Result<Series> dev(SeriesView values, const std::optional<MeanAbsoluteDeviationConfig>& config) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_dev(values, config, out); });
}

std::optional<IndicatorError> dev_into(SeriesView values, const std::optional<MeanAbsoluteDeviationConfig>& config,
                                       std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_dev(values, config, writer);
}

}  // namespace indicators_core::volatility::dev
