#include "indicators/volatility/bollinger_bands.hpp"

#include <cmath>
#include <cstring>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::bollinger_bands {

namespace {

template <class Lines>
std::optional<IndicatorError> write_bb(SeriesView values, const std::optional<BBConfig>& config, Lines& lines) {
  const std::uint32_t period = config ? config->period.value_or(BBConfig::default_period) : BBConfig::default_period;
  const double k_factor = config ? config->std_dev.value_or(BBConfig::default_std_dev) : BBConfig::default_std_dev;
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  if (!detail::all_finite({values})) return detail::non_finite_error().error();

  // One pass: the deviation of each window (std_dev_internal's loop), the
  // running mean of sma_internal and the two bands, each written once.
  const std::size_t n = values.size();
  const std::size_t p = period;
  if (p > n) {
    lines.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* v = values.data();
  lines.fill(p - 1, velmora_core::kNaN);
  kernels::RunningMean running(p);
  for (std::size_t i = 0; i + 1 < p; ++i) running.add(v[i]);
  lines.compute_finished(
      [&](std::size_t first, std::size_t count, double* upper, double* middle, double* lower) {
        kernels::std_dev_windows(v + (first + 1 - p), count, p, upper);
        kernels::RunningMean mean = running;
        const auto mid_at = [&](std::size_t i) {
          mean.add(v[i]);
          if (i >= p) mean.remove(v[i - p]);
          return mean.mean();
        };
        // Two bars a step, their bands computed and stored side by side. A
        // NaN deviation or mean gives NaN bands through the arithmetic itself.
        const LinePair factor = {k_factor, k_factor};
        std::size_t k = 0;
        for (; k + 2 <= count; k += 2) {
          const double mid0 = mid_at(first + k);
          const LinePair mid = {mid0, mid_at(first + k + 1)};
          LinePair sd;
          std::memcpy(&sd, upper + k, sizeof sd);
          const LinePair up = Lines::finish2(sd * factor + mid);
          const LinePair low = Lines::finish2(mid - sd * factor);
          const LinePair middle_pair = Lines::finish2(mid);
          std::memcpy(upper + k, &up, sizeof up);
          std::memcpy(middle + k, &middle_pair, sizeof middle_pair);
          std::memcpy(lower + k, &low, sizeof low);
        }
        for (; k < count; ++k) {
          const double mid = mid_at(first + k);
          const double sd = upper[k];
          middle[k] = Lines::finish(mid);
          upper[k] = Lines::finish(sd * k_factor + mid);
          lower[k] = Lines::finish(mid - sd * k_factor);
        }
        running = mean;
      });
  return std::nullopt;
}

}  // namespace

Result<BBResult> bb(SeriesView values, const std::optional<BBConfig>& config) {
  Lines<Grown, 3> lines(values.size());
  if (auto e = write_bb(values, config, lines)) return std::unexpected(std::move(*e));
  return BBResult{std::move(lines.line(0)), std::move(lines.line(1)), std::move(lines.line(2))};
}

std::optional<IndicatorError> bb_into(SeriesView values, const std::optional<BBConfig>& config,
                                      Lines<InPlaceFinite, 3>& lines) {
  return write_bb(values, config, lines);
}

}  // namespace indicators_core::volatility::bollinger_bands
