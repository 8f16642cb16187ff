#include "indicators/patterns/helpers.hpp"

#include <algorithm>
#include <cmath>

namespace indicators_core::patterns::helpers {

namespace {

// Strict local extremes; `rejects(neighbour, centre)` drops the centre.
// With a short lookaround every comparison of a bar is made (none of them
// has an effect), so that whether a bar is kept costs no branch: on noisy
// prices it is a coin toss. A longer one stops at the first neighbour that
// drops the centre, which on noisy prices comes at once, so that the work
// does not grow with the lookaround. The kept positions go to a small buffer
// first, a chunk of bars at a time.
template <class Rejects>
IndexList find_extremes(SeriesView values, std::size_t lookaround, Rejects rejects) {
  const std::size_t n = values.size();
  IndexList out;
  // n <= 2 * lookaround, written without overflow.
  if (lookaround >= n || n - lookaround <= lookaround) return out;
  constexpr std::size_t kChunk = 256;
  // The longest lookaround whose comparisons are all made; a longer one
  // stops at the first neighbour that drops the centre.
  constexpr std::size_t kAllCompared = 4;
  std::size_t kept[kChunk];
  const std::size_t end = n - lookaround;
  for (std::size_t first = lookaround; first < end; first += kChunk) {
    const std::size_t last = std::min(end, first + kChunk);
    std::size_t count = 0;
    for (std::size_t j = first; j < last; ++j) {
      const double centre = values[j];
      bool keep = true;
      if (lookaround <= kAllCompared) {
        for (std::size_t k = 1; k <= lookaround; ++k) {
          keep &= !rejects(values[j - k], centre) & !rejects(values[j + k], centre);
        }
      } else {
        for (std::size_t k = 1; k <= lookaround; ++k) {
          if (rejects(values[j - k], centre) || rejects(values[j + k], centre)) {
            keep = false;
            break;
          }
        }
      }
      kept[count] = j;
      count += keep ? 1 : 0;
    }
    out.insert(out.end(), kept, kept + count);
  }
  return out;
}

}  // namespace

IndexList find_peaks_internal(SeriesView values, std::size_t lookaround) {
  return find_extremes(values, lookaround, [](double neighbour, double centre) { return neighbour >= centre; });
}

IndexList find_troughs_internal(SeriesView values, std::size_t lookaround) {
  return find_extremes(values, lookaround, [](double neighbour, double centre) { return neighbour <= centre; });
}

Coefficients LineSums::solve() const {
  if (count < 2) return {0.0, 0.0};
  const double n = static_cast<double>(count);
  const double den = sxx * n - sx * sx;
  const double slope = std::fabs(den) > 1e-10 ? (sxy * n - sy * sx) / den : 0.0;
  const double intercept = (sy - sx * slope) / n;
  return {slope, intercept};
}

Coefficients linear_regression_internal(SeriesView points) {
  if (points.size() < 4 || points.size() % 2 != 0) return {0.0, 0.0};
  LineSums sums;
  for (std::size_t k = 0; k + 1 < points.size(); k += 2) sums.add(points[k], points[k + 1]);
  return sums.solve();
}

Series zig_zag_filter_internal(SeriesView values, double deviation) {
  Series out;
  if (values.empty()) return out;
  out.reserve(values.size());
  std::size_t pivot = 0;
  out.push_back(values[0]);
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double change = std::fabs((values[i] - values[pivot]) / values[pivot]);
    if (deviation <= change) {
      pivot = i;
      out.push_back(values[i]);
    } else {
      out.push_back(values[pivot]);
    }
  }
  return out;
}

LineFit fit_line(std::span<const std::size_t> indices, SeriesView values) {
  // The point list itself is never needed: the sums are accumulated in the
  // order the point list would hold them.
  LineSums sums;
  double total = 0.0;
  for (std::size_t p : indices) {
    const double y = values[p];
    sums.add(static_cast<double>(p), y);
    total += y;
  }
  return {sums.solve(), total / static_cast<double>(indices.size())};
}

}  // namespace indicators_core::patterns::helpers
