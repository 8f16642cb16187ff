#include "indicators/trend/parabolic_sar.hpp"

#include <cmath>

namespace indicators_core::trend::parabolic_sar {

namespace {

// The picks of the stop and the extreme point: the larger (smaller) of two
// numbers, a where they compare equal (zeros of either sign), as this
// indicator has always picked them: std::fmax(b, a) (std::fmin(b, a)), whose
// answer it is in every case, NaN included (handed to the library itself);
// inline, so that the common case is one instruction rather than a call.
inline double larger(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) [[unlikely]] return std::fmax(b, a);
  return b > a ? b : a;
}
inline double smaller(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) [[unlikely]] return std::fmin(b, a);
  return b < a ? b : a;
}

// Writes the lines (psar_result, trends as numbers) in one pass.
template <class Lines>
std::optional<IndicatorError> write_psar(SeriesView highs, SeriesView lows, SeriesView closes,
                                         const std::optional<PSARConfig>& config, Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
    const double step = velmora_core::setting<&PSARConfig::step>(config);
  const double max_af = velmora_core::setting<&PSARConfig::max>(config);
  const std::size_t n = highs.size();
  if (n == 0) return std::nullopt;

  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  lines.computed(1, [&](std::size_t, std::size_t, double* sar, double* trend) {
    sar[0] = h[0];
    trend[0] = -1.0;
  });
  double prev = h[0];
  bool falling = true;  // the previous bar's trend is -1
  double ep = l[0];
  double af = step;
  lines.compute_finished([&](std::size_t first, std::size_t count, double* sar_out, double* trend_out) {
    // Local copies: the state stays in registers, clear of the stores.
    double s = prev;
    bool was_falling = falling;
    double extreme = ep;
    double factor = af;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      const double raw = s - (s - extreme) * factor;
      double sar = 0.0;
      if (was_falling) {
        sar = larger(raw, h[i - 1]);
        if (i >= 2) sar = larger(sar, h[i - 2]);
        if (h[i] >= sar) sar = extreme;
      } else {
        sar = smaller(raw, l[i - 1]);
        if (i >= 2) sar = smaller(sar, l[i - 2]);
        if (sar >= l[i]) sar = extreme;
      }
      const bool is_falling = sar > c[i];
      const double new_ep = is_falling ? smaller(extreme, l[i]) : larger(extreme, h[i]);
      // Reset on a turn; otherwise grow below the bound with a new extreme.
      const bool grows = (factor < max_af) & !(new_ep == extreme);
      const double grown = grows ? factor + step : factor;
      factor = is_falling != was_falling ? step : grown;
      extreme = new_ep;
      s = sar;
      was_falling = is_falling;
      sar_out[k] = Lines::finish(sar);
      trend_out[k] = is_falling ? -1.0 : 1.0;
    }
    prev = s;
    falling = was_falling;
    ep = extreme;
    af = factor;
  });
  return std::nullopt;
}

}  // namespace

Result<PSARResult> parabolic_sar(SeriesView highs, SeriesView lows, SeriesView closes,
                                 const std::optional<PSARConfig>& config) {
  Lines<IntoVectors, 2> lines(highs.size());
  if (auto e = write_psar(highs, lows, closes, config, lines)) return std::unexpected(std::move(*e));
  const Series& trends = lines.line(1);
  PSARResult out{std::vector<std::int32_t>(trends.size()), std::move(lines.line(0))};
  for (std::size_t i = 0; i < trends.size(); ++i) out.trends[i] = static_cast<std::int32_t>(trends[i]);
  return out;
}

std::optional<IndicatorError> parabolic_sar_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                 const std::optional<PSARConfig>& config,
                                                 Lines<InPlaceFinite, 2>& lines) {
  return write_psar(highs, lows, closes, config, lines);
}

}  // namespace indicators_core::trend::parabolic_sar
