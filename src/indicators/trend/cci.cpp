#include "indicators/trend/cci.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/typical_price.hpp"

namespace indicators_core::trend::cci {

namespace {

using kernels::v2d;
using kernels::v2m;

// The mean deviation of 2 * L consecutive windows ending at bars e, e+1, ...
// side by side in lanes (each lane the scalar loop of one window: deviations
// summed from the newest bar backwards), and whether each window is flat.
// The window means come in `o`, which receives the readings.
template <std::size_t L>
void cci_block(const double* tp, std::size_t e, std::size_t p, double pf, double* o) {
  const v2m magnitude_bits = ~reinterpret_cast<v2m>(kernels::splat(-0.0));
  v2d mean[L];
  v2d newest[L];
  v2d dev[L];
  v2m flat[L];
#pragma GCC unroll 8
  for (std::size_t j = 0; j < L; ++j) {
    mean[j] = kernels::load2(o + e + 2 * j);
    newest[j] = kernels::load2(tp + e + 2 * j);
    dev[j] = kernels::splat(0.0);
    flat[j] = v2m{-1, -1};
  }
  for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < L; ++j) {
      const v2d x = kernels::load2(tp + e + 2 * j - k);
      dev[j] += reinterpret_cast<v2d>(reinterpret_cast<v2m>(x - mean[j]) & magnitude_bits);
      flat[j] &= x == newest[j];
    }
  }
  const v2d pv = kernels::splat(pf);
  const v2d scale = kernels::splat(0.015);
  const v2d zero = kernels::splat(0.0);
  const v2d nan = kernels::splat(velmora_core::kNaN);
#pragma GCC unroll 8
  for (std::size_t j = 0; j < L; ++j) {
    const v2d md = dev[j] / pv;
    const v2d reading = md != zero ? (newest[j] - mean[j]) / (md * scale) : zero;
    const v2d r = flat[j] ? zero : reading;
    kernels::store2(o + e + 2 * j, mean[j] != mean[j] ? nan : r);
  }
}

}  // namespace

Result<Series> cci(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<CCIConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::size_t p = config ? config->period.value_or(CCIConfig::default_period) : CCIConfig::default_period;
  if (p == 0) return detail::zero_period_error();
  const std::size_t n = highs.size();
  const Series tp = typical_price::typical_price_internal(highs, lows, closes);
  // The window means go into the result, where each is replaced by its reading.
  Series out = sma_internal(tp, p);
  if (p > n) return out;
  const double pf = static_cast<double>(p);
  double* o = out.data();
  std::size_t i = p - 1;
  for (; n - i >= 2 * kernels::kChains; i += 2 * kernels::kChains) cci_block<kernels::kChains>(tp.data(), i, p, pf, o);
  for (; n - i >= 2; i += 2) cci_block<1>(tp.data(), i, p, pf, o);
  for (; i < n; ++i) {
    const double m = o[i];
    if (std::isnan(m)) {
      o[i] = velmora_core::kNaN;
      continue;
    }
    // Mean deviation around this window's mean, summed from bar i backwards.
    double dev = 0.0;
    bool flat = true;
    for (std::size_t j = 0; j < p; ++j) {
      dev += std::fabs(tp[i - j] - m);
      flat = flat && tp[i - j] == tp[i];
    }
    const double md = dev / pf;
    // A window of equal typical prices has no deviation; the running sum of
    // the average may still leave a rounding residue in m, which must not
    // turn into a full-scale reading of ±1/0.015.
    if (flat) {
      o[i] = 0.0;
      continue;
    }
    o[i] = md != 0.0 ? (tp[i] - m) / (md * 0.015) : 0.0;
  }
  return out;
}

}  // namespace indicators_core::trend::cci
