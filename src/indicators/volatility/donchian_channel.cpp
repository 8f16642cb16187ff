#include "indicators/volatility/donchian_channel.hpp"

#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::donchian_channel {

namespace {

template <class Lines>
std::optional<IndicatorError> write_dc(SeriesView values, std::optional<std::uint32_t> period, Lines& lines) {
  if (values.empty()) return IndicatorError{Computation{"Closings array cannot be empty"}};
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  if (!detail::all_finite({values})) return IndicatorError{Computation{std::string(kNonFiniteText)}};

  // One pass, chunk by chunk: the trailing extremes of moving_max_internal
  // and moving_min_internal (the same folds, windows side by side), and the
  // middle line from them while they are in cache. The values are finite,
  // so only a middle line whose sum overflows can be non-finite.
  const std::size_t n = values.size();
  kernels::TrailingExtremes<kernels::Greater> highest(values.data(), n, p);
  kernels::TrailingExtremes<kernels::Less> lowest(values.data(), n, p);
  lines.compute_finished([&](std::size_t first, std::size_t count, double* upper, double* middle, double* lower) {
    highest.chunk(first, count, upper);
    lowest.chunk(first, count, lower);
    for (std::size_t k = 0; k < count; ++k) middle[k] = Lines::finish((upper[k] + lower[k]) * 0.5);
  });
  return std::nullopt;
}

}  // namespace

Result<BBResult> dc(SeriesView values, std::optional<std::uint32_t> period) {
  return record_result<BBResult, 3>(values.size(), [&](auto& lines) { return write_dc(values, period, lines); });
}

std::optional<IndicatorError> dc_into(SeriesView values, std::optional<std::uint32_t> period,
                                      Lines<InPlaceFinite, 3>& lines) {
  return write_dc(values, period, lines);
}

}  // namespace indicators_core::volatility::donchian_channel
