#include "indicators/market/breadth.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/statistics/common.hpp"

namespace indicators_core::market {

Series advance_decline_line(SeriesView advances, SeriesView declines) {
  const std::size_t n = std::min(advances.size(), declines.size());
  Series out;
  out.reserve(n);
  double line = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (advances[i] > declines[i]) {
      line = line + 1.0;
    } else if (declines[i] > advances[i]) {
      line = line + (-1.0);
    }
    out.push_back(line);
  }
  return out;
}

namespace {

// The refusals that come before the values are read, in their order, for
// inputs that are not empty.
std::optional<IndicatorError> mcclellan_refusal(SeriesView advances, SeriesView declines) {
  if (advances.size() != declines.size()) {
    return computation_error("Advances and declines arrays must be equal length").error();
  }
  const std::size_t n = advances.size();
  if (n < kMcClellanSlow) {
    return computation_error("Advances and declines arrays must have at least 39 data points").error();
  }
  return std::nullopt;
}

// The gap of the two averages of the net advances (kernels::EmaGap) in one
// pass, each bar's net advance formed as the averages take it: NaN at bars
// 0 .. 37, where the slow average has no seed. The check for a NaN or
// infinite count rides on the loop: false (the writing stopped) at the
// first chunk that holds one.
template <class Out>
bool write_mcclellan(SeriesView advances, SeriesView declines, Out& out) {
  kernels::EmaGap gap(kMcClellanFast, kMcClellanSlow);
  const double* a = advances.data();
  const double* d = declines.data();
  return out.computed(advances.size(), [&](std::size_t first, std::size_t count, double* dst) {
    kernels::FiniteTally tally;
    gap.chunk_of(
        count,
        [&](std::size_t k) {
          const double up = a[first + k];
          const double down = d[first + k];
          tally.see(up);
          tally.see(down);
          return up - down;
        },
        dst);
    return tally.all_finite();
  });
}

}  // namespace

Result<Series> mcclellan_oscillator(SeriesView advances, SeriesView declines) {
  if (advances.empty() || declines.empty()) return Series{};
  if (auto e = mcclellan_refusal(advances, declines)) return std::unexpected(std::move(*e));
  Lines<Grown> out(advances.size());
  if (!write_mcclellan(advances, declines, out)) return statistics::detail::non_finite_error();
  return out.take();
}

std::optional<IndicatorError> mcclellan_oscillator_into(SeriesView advances, SeriesView declines,
                                                        std::span<double> out) {
  if (advances.empty() || declines.empty()) return std::nullopt;
  if (auto e = mcclellan_refusal(advances, declines)) return e;
  Lines<InPlace> lines(out);
  if (!write_mcclellan(advances, declines, lines)) return statistics::detail::non_finite_error().error();
  return std::nullopt;
}

}  // namespace indicators_core::market
