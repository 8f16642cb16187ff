#include "indicators/volatility/average_true_range.hpp"

#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::average_true_range {

namespace {

template <class Lines>
Result<void> write_atr(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<ATRConfig>& config,
                       Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::uint32_t period = config ? config->period.value_or(ATRConfig::default_period) : ATRConfig::default_period;
  if (period == 0) return detail::zero_period_error();
  // One pass: the true ranges of a chunk (tr_internal), then their Wilder
  // average (rma_internal), both lines written once.
  kernels::WilderAverage average(period);
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  lines.compute([&](std::size_t first, std::size_t count, double* tr, double* atr_line) {
    if (first == 0) {
      tr[0] = h[0] - l[0];
      kernels::true_range_run(h, l, c, 1, count - 1, tr + 1);
    } else {
      kernels::true_range_run(h, l, c, first, count, tr);
    }
    average.run(tr, first, count, atr_line);
  });
  return {};
}

}  // namespace

Result<ATRResult> atr(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<ATRConfig>& config) {
  GrownLines<2> lines(highs.size());
  if (auto r = write_atr(highs, lows, closes, config, lines); !r) return std::unexpected(std::move(r.error()));
  return ATRResult{std::move(lines.line(0)), std::move(lines.line(1))};
}

Result<void> atr_into(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<ATRConfig>& config,
                      CallerLines<2>& lines) {
  return write_atr(highs, lows, closes, config, lines);
}

}  // namespace indicators_core::volatility::average_true_range
