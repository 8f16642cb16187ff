#include "indicators/volatility/average_true_range.hpp"

#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::average_true_range {

namespace {

// One chunk of both lines, the average's steps fused or not (run_wilder:
// false when the fused steps left their range, the state then untouched).
// The true ranges of two bars at a time are selects in the lanes of a vector
// (the gaps go either way at random); the average's chain of steps, one bar
// after the other, hides their cost.
template <class Lines>
struct Chunk {
  template <bool Fused>
  [[gnu::always_inline]] static bool run(const double* h, const double* l, const double* c, std::size_t first,
                                         std::size_t count, double* tr, double* atr_line,
                                         kernels::WilderAverage* average) {
    using kernels::v2d;
    // A local copy: the state stays in registers, clear of the stores.
    kernels::WilderAverage avg = *average;
    kernels::WilderWatch<kernels::Signs::non_negative> watch;
    std::size_t k = 0;
    if (first == 0 && count > 0) {
      const double t = h[0] - l[0];
      tr[0] = Lines::finish(t);
      atr_line[0] = Lines::finish(avg.next<Fused>(0, t, watch));
      k = 1;
    }
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      kernels::fetch_ahead<2>(k, h + i, l + i, c + i);
      v2d t;
      kernels::true_range_of(kernels::load2(h + i), kernels::load2(l + i), kernels::load2(c + i - 1), t);
      tr[k] = Lines::finish(t[0]);
      tr[k + 1] = Lines::finish(t[1]);
      atr_line[k] = Lines::finish(avg.next<Fused>(i, t[0], watch));
      atr_line[k + 1] = Lines::finish(avg.next<Fused>(i + 1, t[1], watch));
    }
    for (; k < count; ++k) {
      const double t = kernels::true_range_at(h, l, c, first + k);
      tr[k] = Lines::finish(t);
      atr_line[k] = Lines::finish(avg.next<Fused>(first + k, t, watch));
    }
    if (Fused && !watch.inside()) return false;
    *average = avg;
    return true;
  }
};

template <class Lines>
std::optional<IndicatorError> write_atr(SeriesView highs, SeriesView lows, SeriesView closes,
                                        const std::optional<ATRConfig>& config, Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const std::uint32_t period = velmora_core::setting<&ATRConfig::period>(config);
  if (period == 0) return IndicatorError{InvalidPeriod{0}};
  // One pass: the true range of each bar (tr_internal) and its Wilder
  // average (rma_internal), both lines written once.
  kernels::WilderAverage average(period);
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  lines.compute_finished([&](std::size_t first, std::size_t count, double* tr, double* atr_line) {
    kernels::run_wilder<Chunk<Lines>>(average, period, h, l, c, first, count, tr, atr_line, &average);
  });
  return std::nullopt;
}

}  // namespace

Result<ATRResult> atr(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<ATRConfig>& config) {
  return record_result<ATRResult, 2>(highs.size(), [&](auto& lines) {
    return write_atr(highs, lows, closes, config, lines);
  });
}

std::optional<IndicatorError> atr_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                       const std::optional<ATRConfig>& config, Lines<InPlaceFinite, 2>& lines) {
  return write_atr(highs, lows, closes, config, lines);
}

}  // namespace indicators_core::volatility::average_true_range
