#include "indicators/market/breadth.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/lines.hpp"
#include "indicators/statistics/common.hpp"

namespace indicators_core::market {

namespace {

// The line written once through `out` (Lines), over its first out.size()
// bars. The line is the number of bars up less the number of bars down, kept
// as an integer and converted at each bar: steps of 1.0 and -1.0 from 0.0 are
// exact on whole numbers below 2^53 in magnitude, and a return to zero gives
// +0 (1 + (-1) and -1 + 1 round to +0), so the double line holds those very
// values, which the conversion gives. Each bar's step is chosen without a
// branch (the counts go either way at random); a NaN count compares false
// both ways and leaves the line as it is.
template <class Writer>
void write_advance_decline_line(SeriesView advances, SeriesView declines, Writer& out) {
  const double* a = advances.data();
  const double* d = declines.data();
  std::int64_t line = 0;
  out.compute([&](std::size_t first, std::size_t count, double* dst) {
    std::int64_t at = line;
    std::size_t k = 0;
    // The steps of two bars from vector compares: a lane's mask is -1 where
    // its comparison holds, so (declines > advances) - (advances > declines)
    // is +1 up, -1 down and 0 otherwise.
    for (; k + 2 <= count; k += 2) {
      const std::size_t i = first + k;
      const kernels::v2d advancing = kernels::load2(a + i);
      const kernels::v2d declining = kernels::load2(d + i);
      const kernels::v2m step = (declining > advancing) - (advancing > declining);
      at += step[0];
      dst[k] = static_cast<double>(at);
      at += step[1];
      dst[k + 1] = static_cast<double>(at);
    }
    for (; k < count; ++k) {
      const std::size_t i = first + k;
      at += static_cast<std::int64_t>(a[i] > d[i]) - static_cast<std::int64_t>(d[i] > a[i]);
      dst[k] = static_cast<double>(at);
    }
    line = at;
  });
}

}  // namespace

Series advance_decline_line(SeriesView advances, SeriesView declines) {
  return series_result(std::min(advances.size(), declines.size()),
                       [&](Lines<IntoVectors>& out) { write_advance_decline_line(advances, declines, out); });
}

void advance_decline_line_into(SeriesView advances, SeriesView declines, std::span<double> out) {
  Lines<InPlace> writer(out.first(std::min({out.size(), advances.size(), declines.size()})));
  write_advance_decline_line(advances, declines, writer);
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
  Lines<IntoVectors> out(advances.size());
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
