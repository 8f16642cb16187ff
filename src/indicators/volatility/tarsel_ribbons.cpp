#include "indicators/volatility/tarsel_ribbons.hpp"

#include <array>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::tarsel_ribbons {

RibbonAverages::RibbonAverages(SeriesView highs, SeriesView lows, SeriesView closes, std::size_t period,
                               std::size_t atr_period)
    : h_(highs.data()), l_(lows.data()), c_(closes.data()), midline_(period), average_(atr_period) {}

void RibbonAverages::chunk(std::size_t first, std::size_t count, double* midline, double* atr) {
  // The midline, as ema_internal runs it.
  midline_.chunk(c_ + first, count, midline);
  // The true ranges as tr_internal gives them (high - low at bar 0), then
  // their Wilder average (which may read a chunk twice: the ranges keep a
  // buffer of their own).
  alignas(64) double tr[kChunkValues];
  std::size_t from = 0;
  if (first == 0 && count > 0) {
    tr[0] = h_[0] - l_[0];
    from = 1;
  }
  kernels::true_range_run(h_, l_, c_, first + from, count - from, tr + from);
  average_.run(tr, first, count, atr);
}

namespace {

// The lines of the ribbons written once through `out`: the midline and the
// first pair, and with All the second and third pairs and the half-way
// lines (out's lines in the order of TarselRibbonsResult). Each value is
// stored as out's rule has it; the bands come from the values as computed.
template <bool All, class Out>
std::optional<IndicatorError> write_ribbons(SeriesView highs, SeriesView lows, SeriesView closes,
                                            const std::optional<TarselRibbonsConfig>& config, Out& out) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error().error();

  const std::uint32_t period = velmora_core::setting<&TarselRibbonsConfig::period>(config);
  const std::uint32_t atr_period = velmora_core::setting<&TarselRibbonsConfig::atr_period>(config);
  const double m1 = velmora_core::setting<&TarselRibbonsConfig::s1_mult>(config);
  const double m2 = velmora_core::setting<&TarselRibbonsConfig::s2_mult>(config);
  const double m3 = velmora_core::setting<&TarselRibbonsConfig::s3_mult>(config);
  if (period == 0 || atr_period == 0) return detail::zero_period_error().error();
  if (!std::isfinite(m1) || !std::isfinite(m2) || !std::isfinite(m3)) {
    return computation_error("TarselRibbons multipliers must be finite").error();
  }
  if (m1 <= 0.0 || m2 <= 0.0 || m3 <= 0.0) return computation_error("TarselRibbons multipliers must be > 0").error();

  RibbonAverages averages(highs, lows, closes, period, atr_period);
  // The widths of an average kept while it stays (a flat stretch settles it
  // among the subnormal numbers).
  kernels::SameOperandsMemo<1> kept1;
  [[maybe_unused]] kernels::SameOperandsMemo<1> kept2;
  [[maybe_unused]] kernels::SameOperandsMemo<1> kept3;
  out.compute_finished([&](std::size_t first, std::size_t count, double* midline, double* s1, double* r1,
                           auto*... rest) {
    static_assert(sizeof...(rest) == (All ? 6 : 0));
    alignas(64) double atr[kChunkValues];
    averages.chunk(first, count, midline, atr);
    [[maybe_unused]] double* const more[] = {rest..., nullptr};
    for (std::size_t k = 0; k < count; ++k) {
      const double mid = midline[k];
      midline[k] = Out::finish(mid);
      if (std::isnan(mid) || std::isnan(atr[k])) {
        s1[k] = r1[k] = velmora_core::kNaN;
        if constexpr (All) {
          for (std::size_t j = 0; j < 6; ++j) more[j][k] = velmora_core::kNaN;
        }
        continue;
      }
      const double w1 = kept1.of([m1](double a) { return m1 * a; }, atr[k]);
      const double upper1 = mid + w1;
      const double lower1 = mid - w1;
      r1[k] = Out::finish(upper1);
      s1[k] = Out::finish(lower1);
      if constexpr (All) {
        const double w2 = kept2.of([m2](double a) { return m2 * a; }, atr[k]);
        const double w3 = kept3.of([m3](double a) { return m3 * a; }, atr[k]);
        more[0][k] = Out::finish(mid - w2);  // s2
        more[1][k] = Out::finish(mid + w2);  // r2
        more[2][k] = Out::finish(mid - w3);  // s3
        more[3][k] = Out::finish(mid + w3);  // r3
        more[4][k] = Out::finish((upper1 + mid) * 0.5);  // mid_upper
        more[5][k] = Out::finish((mid + lower1) * 0.5);  // mid_lower
      }
    }
  });
  return std::nullopt;
}

}  // namespace

Result<TarselRibbonsResult> tarsel_ribbons(SeriesView highs, SeriesView lows, SeriesView closes,
                                           const std::optional<TarselRibbonsConfig>& config, RibbonLines lines) {
  if (lines == RibbonLines::all) {
    return record_result<TarselRibbonsResult, 9>(highs.size(), [&](auto& out) {
      return write_ribbons<true>(highs, lows, closes, config, out);
    });
  }
  // The midline and the first pair only; the other lines stay empty.
  Lines<IntoVectors, 3> out(highs.size());
  if (auto e = write_ribbons<false>(highs, lows, closes, config, out)) return std::unexpected(std::move(*e));
  TarselRibbonsResult r;
  r.midline = std::move(out.line(0));
  r.s1 = std::move(out.line(1));
  r.r1 = std::move(out.line(2));
  return r;
}

std::optional<IndicatorError> tarsel_ribbons_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                  const std::optional<TarselRibbonsConfig>& config,
                                                  Lines<InPlaceFinite, 9>& lines) {
  return write_ribbons<true>(highs, lows, closes, config, lines);
}

}  // namespace indicators_core::volatility::tarsel_ribbons
