#include "indicators/volatility/annualized_volatility.hpp"

#include <algorithm>
#include <cmath>

#include "indicators/kernels.hpp"

namespace indicators_core::volatility::annualized_volatility {

namespace {

// Wide vectors go only to helpers inlined into the kernel's target (see
// kernels.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The squared deviations of the expanding windows of bars first .. end - 1
// (the window of bar i: the returns r[0 .. i - 1] and their mean means[i]),
// each summed from 0.0 in window order. Windows side by side in lanes share
// the returns they all hold (every lane adds (r[j] - its mean)^2 for the same
// j, in order); each lane then finishes its own window's last returns alone,
// in order, so that every sum is the scalar loop's.
struct ExpandingSquares {
  template <class V>
  [[gnu::always_inline]] static void run(const double* r, const double* means, std::size_t first, std::size_t end,
                                         double* squares) {
    constexpr std::size_t W = kernels::kLanes<V>;
    constexpr std::size_t L = 4;
    std::size_t i = first;
    for (; i + W * L <= end; i += W * L) {
      V mean[L], ss[L];
#pragma GCC unroll 16
      for (std::size_t k = 0; k < L; ++k) {
        mean[k] = kernels::load<V>(means + i + W * k);
        ss[k] = kernels::broadcast<V>(0.0);
      }
      for (std::size_t j = 0; j < i; ++j) {
        const V x = kernels::broadcast<V>(r[j]);
#pragma GCC unroll 16
        for (std::size_t k = 0; k < L; ++k) {
          const V d = x - mean[k];
          ss[k] += d * d;
        }
      }
      for (std::size_t k = 0; k < L; ++k) {
        for (std::size_t l = 0; l < W; ++l) {
          const std::size_t b = i + W * k + l;
          double sum = ss[k][l];
          for (std::size_t j = i; j < b; ++j) {
            const double d = r[j] - means[b];
            sum += d * d;
          }
          squares[b] = sum;
        }
      }
    }
    for (; i < end; ++i) {
      double sum = 0.0;
      for (std::size_t j = 0; j < i; ++j) {
        const double d = r[j] - means[i];
        sum += d * d;
      }
      squares[i] = sum;
    }
  }
};

#pragma GCC diagnostic pop

}  // namespace

Series annualized_volatility(SeriesView returns, std::optional<std::uint32_t> periods) {
  const double factor = std::sqrt(static_cast<double>(periods.value_or(default_periods)));
  const std::size_t n = returns.size();
  Series out(n, 0.0);
  if (n < 3) return out;

  Series r(n - 1);
  for (std::size_t j = 0; j + 1 < n; ++j) r[j] = std::log(returns[j + 1] / returns[j]);

  // The window grows with i, so the prefix sum of the returns is the sum of
  // r[0..i-1] in order; the squared deviations depend on each mean and are
  // summed afresh (ExpandingSquares), a block of bars at a time.
  Series means(n, 0.0);
  double prefix = 0.0 + r[0];
  for (std::size_t i = 2; i < n; ++i) {
    prefix += r[i - 1];
    means[i] = prefix / static_cast<double>(i);
  }
  Series squares(n, 0.0);
  kernels::run_widest<ExpandingSquares>(r.data(), means.data(), std::size_t{2}, n, squares.data());
  for (std::size_t i = 2; i < n; ++i) {
    const double count = static_cast<double>(i);
    const double sigma = std::sqrt(squares[i] / (count - 1.0));
    const double value = sigma * factor;
    out[i] = std::isnan(value) ? 0.0 : value;
  }
  return out;
}

}  // namespace indicators_core::volatility::annualized_volatility
