#include "indicators/volatility/acceleration_bands.hpp"

#include <bit>
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::acceleration_bands {

namespace {

using kernels::v2d;

// The widened high and the narrowed low of bar i, as the bands average them.
struct Raw {
  double up;
  double low;
};
Raw raw_at(const double* h, const double* l, double m, std::size_t i) {
  const double s = h[i] + l[i];
  const double factor = std::fabs(s) > 1e-10 ? (h[i] - l[i]) / s : 0.0;
  return {(factor * m + 1.0) * h[i], (1.0 - factor * m) * l[i]};
}

// raw_at of bars i .. i + count - 1 into up[0 .. count) and low[0 .. count),
// two bars a step (the same operations in each lane); true when all of them
// are finite (x - x has no bit set for a finite x, and is NaN otherwise).
bool raw_run(const double* h, const double* l, double m, std::size_t i, std::size_t count, double* up, double* low) {
  const v2d ms = kernels::splat(m);
  const v2d one = kernels::splat(1.0);
  kernels::v2m bits = {};
  std::size_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const v2d hs = kernels::load2(h + i + k);
    const v2d ls = kernels::load2(l + i + k);
    const v2d factor = kernels::over_range(hs - ls, hs + ls, 1e-10);
    const v2d fm = factor * ms;
    const v2d u = (fm + one) * hs;
    const v2d w = (one - fm) * ls;
    kernels::store2(up + k, u);
    kernels::store2(low + k, w);
    bits |= std::bit_cast<kernels::v2m>(u - u) | std::bit_cast<kernels::v2m>(w - w);
  }
  bool clean = !kernels::any_lane(bits);
  for (; k < count; ++k) {
    const Raw r = raw_at(h, l, m, i + k);
    up[k] = r.up;
    low[k] = r.low;
    clean = clean && std::isfinite(r.up) && std::isfinite(r.low);
  }
  return clean;
}

// The three running means of the bands (sma_internal of the widened highs,
// the closes and the narrowed lows), kept together.
struct Means {
  explicit Means(std::size_t p) : up(p), middle(p), low(p) {}
  kernels::RunningMean up;
  kernels::RunningMean middle;
  kernels::RunningMean low;
};

// Writes the bands, each line written once: the window of bar p - 1, then
// the later bars a chunk at a time, the leaving bar's widened high and
// narrowed low formed again as it leaves.
template <class Lines>
std::optional<IndicatorError> write_ab(SeriesView highs, SeriesView lows, SeriesView closes,
                                       std::optional<std::uint32_t> period, std::optional<double> multiplier,
                                       Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  if (highs.empty()) return IndicatorError{Computation{"Highs, lows, and closings arrays cannot be empty"}};
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  const double m = multiplier.value_or(default_multiplier);

  const std::size_t n = highs.size();
  if (p > n) {
    lines.fill(n, velmora_core::kNaN);
    return std::nullopt;
  }
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  Means means(p);
  for (std::size_t i = 0; i < p; ++i) {
    const Raw r = raw_at(h, l, m, i);
    means.up.add(r.up);
    means.middle.add(c[i]);
    means.low.add(r.low);
  }
  lines.fill(p - 1, velmora_core::kNaN);
  lines.computed(p, [&](std::size_t, std::size_t, double* upper, double* middle, double* lower) {
    upper[0] = means.up.mean();
    middle[0] = means.middle.mean();
    lower[0] = means.low.mean();
  });
  lines.compute_finished([&](std::size_t first, std::size_t count, double* upper, double* middle, double* lower) {
    // While no NaN is in a window or enters it in this chunk, each running
    // mean is a plain sum: the same adds, in the same order (see write_sma).
    // The chunk is computed so, the upper and lower sums side by side; only
    // a chunk where a NaN entered (or, for the outer bands, any value that
    // is not finite) is computed again below, from the same state.
    // A value equal to the one before it may complete a window of one
    // number, whose mean RunningMean gives: such a chunk is computed again
    // too.
    if (means.up.clean() && means.middle.clean() && means.low.clean() && p > 1) {
      alignas(64) double up_in[kChunkValues], low_in[kChunkValues];
      alignas(64) double up_out[kChunkValues], low_out[kChunkValues];
      const bool raw_clean = raw_run(h, l, m, first, count, up_in, low_in);
      raw_run(h, l, m, first - p, count, up_out, low_out);
      bool nan_close = false;
      const v2d pf = kernels::splat(means.up.divisor());
      const double pm = means.middle.divisor();
      v2d sums = {means.up.sum(), means.low.sum()};
      double sum = means.middle.sum();
      v2d bands_before = {means.up.newest(), means.low.newest()};
      double close_before = means.middle.newest();
      kernels::MaskOf<v2d> band_repeats = {};
      bool repeat_seen = false;
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        nan_close |= std::isnan(c[i]);
        const v2d entering = {up_in[k], low_in[k]};
        band_repeats |= entering == bands_before;
        bands_before = entering;
        repeat_seen |= c[i] == close_before;
        close_before = c[i];
        sums += v2d{up_in[k], low_in[k]};
        sums -= v2d{up_out[k], low_out[k]};
        sum += c[i];
        sum -= c[i - p];
        const v2d bands = Lines::finish2(sums / pf);
        upper[k] = bands[0];
        lower[k] = bands[1];
        middle[k] = Lines::finish(sum / pm);
      }
      if (raw_clean && !nan_close && !repeat_seen && !kernels::any_lane(band_repeats)) {
        means.up.resume(sums[0], bands_before[0]);
        means.middle.resume(sum, close_before);
        means.low.resume(sums[1], bands_before[1]);
        return;
      }
    }
    // A local copy: the running states stay in registers, clear of the
    // stores.
    Means state = means;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = first + k;
      const Raw in = raw_at(h, l, m, i);
      const Raw out = raw_at(h, l, m, i - p);
      state.up.add(in.up);
      state.up.remove(out.up);
      state.middle.add(c[i]);
      state.middle.remove(c[i - p]);
      state.low.add(in.low);
      state.low.remove(out.low);
      upper[k] = Lines::finish(state.up.mean());
      middle[k] = Lines::finish(state.middle.mean());
      lower[k] = Lines::finish(state.low.mean());
    }
    means = state;
  });
  return std::nullopt;
}

}  // namespace

Result<BBResult> ab(SeriesView highs, SeriesView lows, SeriesView closes, std::optional<std::uint32_t> period,
                    std::optional<double> multiplier) {
  return record_result<BBResult, 3>(highs.size(), [&](auto& lines) {
    return write_ab(highs, lows, closes, period, multiplier, lines);
  });
}

std::optional<IndicatorError> ab_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, std::optional<double> multiplier,
                                      Lines<InPlaceFinite, 3>& lines) {
  return write_ab(highs, lows, closes, period, multiplier, lines);
}

}  // namespace indicators_core::volatility::acceleration_bands
