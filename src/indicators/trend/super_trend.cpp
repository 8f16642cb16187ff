#include "indicators/trend/super_trend.hpp"

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::super_trend {

namespace {

using kernels::v2d;

// The bands carried from one bar to the next: upper, lower.
using Bands = v2d;

// One chunk of the two lines, the Wilder average's steps fused or not
// (run_wilder: false when the fused steps left their range, the states then
// untouched).
template <class Lines>
struct Chunk {
  template <bool Fused>
  [[gnu::always_inline]] static bool run(const double* h, const double* l, const double* c, std::size_t p, double m,
                                         std::size_t first, std::size_t count, double* direction, double* line_out,
                                         kernels::WilderAverage* average, Bands* carried) {
    // Local copies: the states stay in registers, clear of the stores.
    kernels::WilderAverage atr = *average;
    Bands bands = *carried;
    kernels::WilderWatch<kernels::Signs::non_negative> watch;
    [[maybe_unused]] kernels::SameOperandsMemo<1> kept_width;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t j = first + k;
      // The true range as tr_internal computes it and its average as
      // rma_internal does, from the first bar on.
      const double tr = j == 0 ? h[0] - l[0] : kernels::true_range_at(h, l, c, j);
      const double a = atr.next<Fused>(j, tr, watch);
      if (j + 1 < p) {
        line_out[k] = 0.0;
        direction[k] = 0.0;
        continue;
      }
      const double mid = (h[j] + l[j]) * 0.5;
      double width;
      if constexpr (Fused) {
        width = a * m;
      } else {
        // The divisions' steps run an average settled among the subnormal
        // numbers (a flat stretch): its width is kept while it stays.
        width = kept_width.of([m](double x) { return x * m; }, a);
      }
      const double basic_upper = mid + width;
      const double basic_lower = mid - width;
      const Bands basic = {basic_upper, basic_lower};
      double line = basic_upper;
      if (j + 1 == p) {
        bands = basic;
      } else {
        // upper: basic_upper < prev upper || prev_close > prev upper;
        // lower: basic_lower > prev lower || prev_close < prev lower, the
        // same comparisons of the negated values in the second lane (a
        // select each, no branch: the tests go either way at random).
        const Bands prev = bands;
        const double prev_close = c[j - 1];
        const v2d flip = {1.0, -1.0};
        const v2d prev_flipped = prev * flip;
        const auto take = (basic * flip < prev_flipped) | (v2d{prev_close, -prev_close} > prev_flipped);
        bands = take ? basic : prev;
        line = prev[0] >= prev_close ? bands[0] : bands[1];
      }
      line_out[k] = Lines::finish(line);
      direction[k] = c[j] > line ? 1.0 : -1.0;
    }
    if (Fused && !watch.inside()) return false;
    *average = atr;
    *carried = bands;
    return true;
  }
};

// Writes the lines (direction, super_trend) in one pass: the true range,
// its Wilder average and the bands' recurrence bar by bar.
template <class Lines>
std::optional<IndicatorError> write_super_trend(SeriesView highs, SeriesView lows, SeriesView closes,
                                                std::optional<std::uint32_t> period,
                                                std::optional<double> multiplier, Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const std::size_t p = period.value_or(kDefaultPeriod);
  const double m = multiplier.value_or(kDefaultMultiplier);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = highs.size();
  if (n < p) {
    lines.fill(n, 0.0);
    return std::nullopt;
  }
  kernels::WilderAverage average(p);
  Bands carried = {0.0, 0.0};
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  lines.compute_finished([&](std::size_t first, std::size_t count, double* direction, double* line) {
    kernels::run_wilder<Chunk<Lines>>(average, p, h, l, c, p, m, first, count, direction, line, &average, &carried);
  });
  return std::nullopt;
}

}  // namespace

Result<SuperTrendResult> super_trend(SeriesView highs, SeriesView lows, SeriesView closes,
                                     std::optional<std::uint32_t> period, std::optional<double> multiplier) {
  Lines<IntoVectors, 2> lines(highs.size());
  if (auto e = write_super_trend(highs, lows, closes, period, multiplier, lines)) {
    return std::unexpected(std::move(*e));
  }
  const Series& direction = lines.line(0);
  SuperTrendResult out{std::move(lines.line(1)), std::vector<std::int32_t>(direction.size())};
  for (std::size_t i = 0; i < direction.size(); ++i) out.direction[i] = static_cast<std::int32_t>(direction[i]);
  return out;
}

std::optional<IndicatorError> super_trend_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                               std::optional<std::uint32_t> period,
                                               std::optional<double> multiplier, Lines<InPlaceFinite, 2>& lines) {
  return write_super_trend(highs, lows, closes, period, multiplier, lines);
}

}  // namespace indicators_core::trend::super_trend
