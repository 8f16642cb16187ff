#include "indicators/trend/mass_index.hpp"

#include <cmath>
#include <memory>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::mass_index {

namespace {

// moving_sum_internal of a line from its first defined (non-NaN) value on,
// as detail::chained(line, period, &moving_sum_internal) computes it, fed
// one value at a time: NaN until the line is first defined, then partial
// sums while the window fills, then the newest value added and the one
// leaving taken away (read back from a ring of the last `period` values). A
// period of 0 takes each value away as soon as it is added. n: the line's
// length (no ring when the window never fills within it).
class ChainedMovingSum {
 public:
  ChainedMovingSum(std::size_t period, std::size_t n)
      : period_(period), ring_(period > 0 && period < n ? std::make_unique_for_overwrite<double[]>(period) : nullptr) {}

  double next(double x) {
    if (!started_) {
      if (std::isnan(x)) return velmora_core::kNaN;
      started_ = true;
    }
    sum_ += x;
    if (fed_ < period_) {
      if (ring_) ring_[fed_] = x;
      ++fed_;
      return sum_;
    }
    if (period_ == 0) {
      sum_ -= x;
      return sum_;
    }
    const double leaving = ring_[slot_];
    ring_[slot_] = x;
    slot_ = slot_ + 1 == period_ ? 0 : slot_ + 1;
    sum_ -= leaving;
    return sum_;
  }

 private:
  std::size_t period_;
  std::unique_ptr<double[]> ring_;
  double sum_ = 0.0;
  std::size_t fed_ = 0;   // values summed while the window fills
  std::size_t slot_ = 0;  // the oldest value of a full window
  bool started_ = false;
};

// Writes the mass index in one pass: the ranges of a chunk, both EMAs
// advancing together (kernels::EmaChain), their ratio and its moving sum bar
// by bar, each value from the operands the separate passes give it.
template <class Out>
std::optional<IndicatorError> write_mass_index(SeriesView highs, SeriesView lows,
                                               std::optional<std::uint32_t> ema_period,
                                               std::optional<std::uint32_t> mi_period, Out& out) {
  if (auto e = check_equal_lengths({highs, lows})) return e;
  const std::size_t ep = ema_period.value_or(kDefaultEmaPeriod);
  const std::size_t mp = mi_period.value_or(kDefaultMiPeriod);
  if (ep == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = highs.size();
  const double* h = highs.data();
  const double* l = lows.data();
  kernels::EmaChain<2> emas(ep);
  ChainedMovingSum sums(mp, n);
  double last_ratio = velmora_core::kNaN;
  out.compute([&](std::size_t first, std::size_t count, double* dst) {
    alignas(64) double range[kChunkValues];
    for (std::size_t k = 0; k < count; ++k) range[k] = h[first + k] - l[first + k];
    // A local state: the running sum stays in registers, clear of the stores.
    ChainedMovingSum sum = std::move(sums);
    double ratio = last_ratio;
    emas.chunk(range, count, [&](std::size_t k, const double* e, auto... unchanged) {
      // Averages unchanged from the bar before (kernels::SameAsBarBefore) keep its
      // ratio: no division of subnormal averages at every bar of a flat run.
      if constexpr (sizeof...(unchanged) == 0) {
        ratio = velmora_core::kNaN;
        if (!std::isnan(e[0]) && !std::isnan(e[1])) ratio = e[1] == 0.0 ? 0.0 : e[0] / e[1];
      }
      dst[k] = sum.next(ratio);
    });
    last_ratio = ratio;
    sums = std::move(sum);
  });
  return std::nullopt;
}

}  // namespace

Result<Series> mass_index(SeriesView highs, SeriesView lows, std::optional<std::uint32_t> ema_period,
                          std::optional<std::uint32_t> mi_period) {
  return series_result(highs.size(), [&](Lines<IntoVectors>& out) {
    return write_mass_index(highs, lows, ema_period, mi_period, out);
  });
}

std::optional<IndicatorError> mass_index_into(SeriesView highs, SeriesView lows,
                                              std::optional<std::uint32_t> ema_period,
                                              std::optional<std::uint32_t> mi_period, std::span<double> out) {
  Lines<InPlace> lines(out);
  return write_mass_index(highs, lows, ema_period, mi_period, lines);
}

}  // namespace indicators_core::trend::mass_index
