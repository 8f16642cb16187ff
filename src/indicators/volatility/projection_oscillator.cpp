#include "indicators/volatility/projection_oscillator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/buffers.hpp"
#include "indicators/kernels.hpp"
#include "indicators/volatility/common.hpp"

namespace indicators_core::volatility::projection_oscillator {

namespace {

// Wide vectors go only to helpers inlined into the kernel's target (see
// kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The slopes of moving_least_square over windows that slide, with the
// positions themselves as the abscissae, side by side in lanes (a
// WindowLoop kernel): each lane sums one window afresh, oldest point first,
// exactly as the scalar loop does. `origin` is the series' first value: the
// abscissa of s[k] is its distance from there (a whole number, exact).
struct SlidingSlopes {
  static constexpr bool kRecomputable = true;
  static constexpr std::size_t kVectors = 3;  // four sums and the abscissae a vector
  template <class V, std::size_t L>
  [[gnu::always_inline]] static void block(const double* s, std::size_t p, double* o, const double* origin) {
    constexpr std::size_t W = kernels::kLanes<V>;
    V lanes;
    for (std::size_t l = 0; l < W; ++l) lanes[l] = static_cast<double>(l);
    const double first = static_cast<double>(s - origin);
    V x[L], sx[L], sxx[L], sy[L], sxy[L];
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      x[j] = kernels::broadcast<V>(first + static_cast<double>(W * j)) + lanes;
      sx[j] = sxx[j] = sy[j] = sxy[j] = kernels::broadcast<V>(0.0);
    }
    const V one = kernels::broadcast<V>(1.0);
    for (std::size_t k = 0; k < p; ++k) {
#pragma GCC unroll 16
      for (std::size_t j = 0; j < L; ++j) {
        const V y = kernels::load<V>(s + k + W * j);
        sx[j] += x[j];
        sxx[j] += x[j] * x[j];
        sy[j] += y;
        sxy[j] += x[j] * y;
        x[j] += one;
      }
    }
    const V m = kernels::broadcast<V>(static_cast<double>(p));
    const V limit = kernels::broadcast<V>(1e-10);
    const V zero = kernels::broadcast<V>(0.0);
#pragma GCC unroll 16
    for (std::size_t j = 0; j < L; ++j) {
      const V d = m * sxx[j] - sx[j] * sx[j];
      const V slope = (m * sxy[j] - sx[j] * sy[j]) / d;
      kernels::store(o + W * j, (d > limit) | (d < -limit) ? slope : zero);
    }
  }
};

#pragma GCC diagnostic pop

// The slopes of moving_least_square(period, x, y) for x = 0, 1, 2, ... (its
// intercepts left out), a chunk at a time, chunks in order from position 0:
// the prefix sums carried while the window starts at position 0, then the
// sliding windows side by side (each window summed afresh, so a chunk's
// windows need nothing from the chunks before).
class IndexSlopes {
 public:
  IndexSlopes(std::size_t period, SeriesView y) : y_(y.data()), period_(period), growing_(std::min(y.size(), period)) {}

  // The slopes of positions first .. first + count - 1 into out[0 .. count).
  void chunk(std::size_t first, std::size_t count, double* out) {
    std::size_t k = 0;
    for (; k < count && first + k < growing_; ++k) {
      const std::size_t i = first + k;
      const double xi = static_cast<double>(i);
      px_ += xi;
      pxx_ += xi * xi;
      py_ += y_[i];
      pxy_ += xi * y_[i];
      const double m = static_cast<double>(i + 1);
      const double d = m * pxx_ - px_ * px_;
      out[k] = std::fabs(d) > 1e-10 ? (m * pxy_ - px_ * py_) / d : 0.0;
    }
    if (k < count) {
      const std::size_t i = first + k;
      kernels::run_widest<kernels::WindowLoop<SlidingSlopes>>(y_ + (i + 1 - period_), count - k, period_, out + k, y_);
    }
    // A window of one number is level: its slope is 0, where the sums may
    // leave a few ulps that the projection multiplies by the position. (A
    // chunk without repeated values has no such window but the one of
    // position 0 alone, whose slope is 0 already.)
    if (count == 0 || (period_ > 1 && equal_.passed_without_repeats(y_, first, count))) return;
    for (std::size_t j = 0; j < count; ++j) {
      equal_.see(y_[first + j]);
      if (equal_.covers(std::min(first + j + 1, period_)) && out[j] - out[j] == 0.0) out[j] = 0.0;
    }
  }

 private:
  const double* y_;
  std::size_t period_;
  std::size_t growing_;  // the positions whose window starts at position 0
  double px_ = 0.0, pxx_ = 0.0, py_ = 0.0, pxy_ = 0.0;
  kernels::EqualRun equal_;  // over the positions before the next chunk
};

// The two lines written once through `out` (po_result, spo_result), a chunk
// at a time: the projections of the highs and the lows (slope * index +
// value) are written chunk by chunk into series of their own, which the
// window extremes of the chunk then read (each window reaches period - 1
// positions back); the oscillator of the chunk goes to its line, and its
// EMA is taken from those values as computed, before out's rule rewrites
// the chunk.
template <class Out>
std::optional<IndicatorError> write_po(SeriesView highs, SeriesView lows, SeriesView closes,
                                       std::optional<std::uint32_t> period, std::optional<std::uint32_t> smooth,
                                       Out& out) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  if (highs.empty()) return computation_error("Highs, lows, and closings arrays cannot be empty").error();
  const std::uint32_t p = period.value_or(default_period);
  if (p == 0) return detail::zero_period_error().error();
  const std::uint32_t s = smooth.value_or(default_smooth);
  if (s == 0) return detail::zero_period_error().error();

  const std::size_t n = highs.size();
  velmora_core::UnsetVector<double> projected_high(n);
  velmora_core::UnsetVector<double> projected_low(n);
  IndexSlopes high_slopes(p, highs);
  IndexSlopes low_slopes(p, lows);
  kernels::WindowExtremeChunks<kernels::GreaterOrEqual> upper(projected_high.data(), n, p,
                                                              -std::numeric_limits<double>::infinity());
  kernels::WindowExtremeChunks<kernels::LessOrEqual> lower(projected_low.data(), n, p,
                                                           std::numeric_limits<double>::infinity());
  kernels::EmaChunks spo(s);
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  out.compute([&](std::size_t first, std::size_t count, double* po_line, double* spo_line) {
    double* ph = projected_high.data() + first;
    double* pl = projected_low.data() + first;
    high_slopes.chunk(first, count, ph);
    low_slopes.chunk(first, count, pl);
    for (std::size_t k = 0; k < count; ++k) {
      const double index = static_cast<double>(first + k);
      ph[k] = ph[k] * index + h[first + k];
      pl[k] = pl[k] * index + l[first + k];
    }
    alignas(64) double up[kChunkValues];
    alignas(64) double low[kChunkValues];
    upper.chunk(first, count, up);
    lower.chunk(first, count, low);
    for (std::size_t k = 0; k < count; ++k) {
      double po = 0.0;
      if (!std::isnan(up[k]) && !std::isnan(low[k])) {
        const double range = up[k] - low[k];
        if (std::fabs(range) > 1e-10) po = (c[first + k] - low[k]) * 100.0 / range;
      }
      po_line[k] = po;
    }
    spo.chunk(po_line, count, spo_line);
  });
  return std::nullopt;
}

}  // namespace

std::vector<std::pair<double, double>> moving_least_square(std::size_t period,
                                                                         std::span<const std::uint64_t> x,
                                                                         SeriesView y) {
  std::vector<std::pair<double, double>> out;
  out.reserve(y.size());
  // While the window still starts at position 0 its sums are prefix sums: the
  // same additions in the same order as summing the window afresh, so they
  // are carried from one position to the next. Once the window slides, each
  // window is summed afresh, oldest point first.
  double px = 0.0, pxx = 0.0, py = 0.0, pxy = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (i >= x.size()) {
      out.emplace_back(0.0, 0.0);
      continue;
    }
    const std::size_t first = period >= i + 1 ? 0 : i + 1 - period;
    const double m = static_cast<double>(i + 1 - first);
    double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
    if (first == 0) {
      const double xi = static_cast<double>(x[i]);
      px += xi;
      pxx += xi * xi;
      py += y[i];
      pxy += xi * y[i];
      sx = px, sxx = pxx, sy = py, sxy = pxy;
    } else {
      for (std::size_t k = first; k <= i; ++k) {
        const double xk = static_cast<double>(x[k]);
        sx += xk;
        sxx += xk * xk;
        sy += y[k];
        sxy += xk * y[k];
      }
    }
    const double d = m * sxx - sx * sx;
    if (std::fabs(d) > 1e-10) {
      const double slope = (m * sxy - sx * sy) / d;
      out.emplace_back(slope, (sy - sx * slope) / m);
    } else {
      out.emplace_back(0.0, 0.0);
    }
  }
  return out;
}

Result<ProjectionOscillatorResult> po(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, std::optional<std::uint32_t> smooth) {
  return record_result<ProjectionOscillatorResult, 2>(highs.size(), [&](auto& out) {
    return write_po(highs, lows, closes, period, smooth, out);
  });
}

std::optional<IndicatorError> po_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                      std::optional<std::uint32_t> period, std::optional<std::uint32_t> smooth,
                                      Lines<InPlaceFinite, 2>& lines) {
  return write_po(highs, lows, closes, period, smooth, lines);
}

}  // namespace indicators_core::volatility::projection_oscillator
