#include "indicators/volatility/z_score.hpp"

#include <cstddef>
#include <string>

#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::z_score {

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // the wide vectors stay inside their target's functions

// The scores of `count` bars from their values x, window means m and
// deviations (in `dst`, overwritten): (x - m) / sd where sd > 0 and m is a
// number, else 0 (a NaN deviation is not above 0). In the widest vectors,
// then pairs and single lanes (kernels::Narrowing).
struct Scores {
  template <class V>
  [[gnu::always_inline]] static std::size_t steps(std::size_t k, std::size_t count, const double* x,
                                                  const double* mean, double* dst) {
    constexpr std::size_t W = kernels::kLanes<V>;
    for (; k + W <= count; k += W) {
      const V m = kernels::load<V>(mean + k);
      const V sd = kernels::load<V>(dst + k);
      const V z = (kernels::load<V>(x + k) - m) / sd;
      kernels::store(dst + k, (sd > V{}) & (m == m) ? z : V{});
    }
    return k;
  }

};

#pragma GCC diagnostic pop

}  // namespace

namespace {

template <class Writer>
std::optional<IndicatorError> write_z_score(SeriesView values, const std::optional<ZScoreConfig>& config, Writer& out) {
  const std::uint32_t period = velmora_core::setting<&ZScoreConfig::period>(config);
  const std::size_t n = values.size();
  if (n < period) {
    return computation_error("Not enough data points. Need at least " + std::to_string(period) + ", got " +
                             std::to_string(n))
        .error();
  }
  if (period == 0) return detail::zero_period_error().error();
  if (!detail::all_finite({values})) return detail::non_finite_error().error();

  // One pass: the deviation of each window (std_dev_internal's loop) and the
  // running mean of sma_internal (on finite values a plain running sum),
  // combined in whole vectors. Before bar period - 1 both are undefined,
  // which reads 0.
  const std::size_t p = period;
  const double* v = values.data();
  out.fill(p - 1, 0.0);
  kernels::CleanWindowMeans means(v, p);
  out.computed(n, [&](std::size_t first, std::size_t count, double* dst) {
    double mean[kChunkValues];
    kernels::std_dev_windows(v + (first + 1 - p), count, p, dst);
    means.chunk(first, count, mean);
    kernels::run_widest<kernels::Narrowing<Scores>>(count, v + first, mean, dst);
  });
  return std::nullopt;
}

}  // namespace

Result<Series> z_score(SeriesView values, const std::optional<ZScoreConfig>& config) {
  return series_result(values.size(), [&](Lines<IntoVectors>& out) { return write_z_score(values, config, out); });
}

std::optional<IndicatorError> z_score_into(SeriesView values, const std::optional<ZScoreConfig>& config,
                                           std::span<double> out) {
  Lines<InPlace> writer(out);
  return write_z_score(values, config, writer);
}

}  // namespace indicators_core::volatility::z_score
