#include "indicators/volatility/tarsel_ribbons.hpp"

#include <array>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::tarsel_ribbons {

namespace {

// The bands around the midline already in `out`, from the ATR; with All
// also the second and third pairs and the half-way lines.
template <bool All>
void fill_bands(const Series& atr, double m1, double m2, double m3, TarselRibbonsResult& out) {
  const std::size_t n = atr.size();
  std::array<Series*, 8> lines{&out.s1, &out.r1, &out.s2, &out.r2, &out.s3, &out.r3, &out.mid_upper, &out.mid_lower};
  for (std::size_t k = 0; k < (All ? lines.size() : 2); ++k) lines[k]->assign(n, velmora_core::kNaN);
  // The widths of an average kept while it stays (a flat stretch settles it
  // among the subnormal numbers).
  kernels::Kept<1> kept1;
  [[maybe_unused]] kernels::Kept<1> kept2;
  [[maybe_unused]] kernels::Kept<1> kept3;
  for (std::size_t i = 0; i < n; ++i) {
    const double mid = out.midline[i];
    if (std::isnan(mid) || std::isnan(atr[i])) continue;
    const double w1 = kept1.of([m1](double a) { return m1 * a; }, atr[i]);
    out.r1[i] = mid + w1;
    out.s1[i] = mid - w1;
    if constexpr (All) {
      const double w2 = kept2.of([m2](double a) { return m2 * a; }, atr[i]);
      const double w3 = kept3.of([m3](double a) { return m3 * a; }, atr[i]);
      out.r2[i] = mid + w2;
      out.s2[i] = mid - w2;
      out.r3[i] = mid + w3;
      out.s3[i] = mid - w3;
      out.mid_upper[i] = (out.r1[i] + mid) * 0.5;
      out.mid_lower[i] = (mid + out.s1[i]) * 0.5;
    }
  }
}

}  // namespace

Result<TarselRibbonsResult> tarsel_ribbons(SeriesView highs, SeriesView lows, SeriesView closes,
                                           const std::optional<TarselRibbonsConfig>& config, RibbonLines lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error();

  const std::uint32_t period = velmora_core::setting<&TarselRibbonsConfig::period>(config);
  const std::uint32_t atr_period = velmora_core::setting<&TarselRibbonsConfig::atr_period>(config);
  const double m1 = velmora_core::setting<&TarselRibbonsConfig::s1_mult>(config);
  const double m2 = velmora_core::setting<&TarselRibbonsConfig::s2_mult>(config);
  const double m3 = velmora_core::setting<&TarselRibbonsConfig::s3_mult>(config);
  if (period == 0 || atr_period == 0) return detail::zero_period_error();
  if (!std::isfinite(m1) || !std::isfinite(m2) || !std::isfinite(m3)) {
    return computation_error("TarselRibbons multipliers must be finite");
  }
  if (m1 <= 0.0 || m2 <= 0.0 || m3 <= 0.0) return computation_error("TarselRibbons multipliers must be > 0");

  const Series atr = rma_internal(tr_internal(highs, lows, closes), atr_period);
  TarselRibbonsResult out;
  out.midline = ema_internal(closes, period);
  if (lines == RibbonLines::all) {
    fill_bands<true>(atr, m1, m2, m3, out);
  } else {
    fill_bands<false>(atr, m1, m2, m3, out);
  }
  return out;
}

}  // namespace indicators_core::volatility::tarsel_ribbons
