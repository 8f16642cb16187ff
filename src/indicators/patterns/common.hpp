// Pieces shared by the pattern detectors: the length check of the bar series,
// NaN-ignoring range extremes, the confirmation search ("first bar from here
// on whose value crosses a level") and position ranges in sorted lists.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::common {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// When a detector may use its swing points. A swing point at bar j, judged
// with `lookaround` bars on either side, is known at the close of bar
// j + lookaround. The pattern functions mark a pattern at its first
// confirming bar after its last swing point, as drawn on the whole chart
// (`drawn`); the strategies take a pattern only from the bar at which all of
// its swing points are known (`known`), so that a signal at bar i uses bars up
// to i only.
enum class Swings { drawn, known };

// The bar at which a swing point at bar j is known.
constexpr std::size_t known_at(std::size_t j, std::size_t lookaround) { return j + lookaround; }

// The first bar a pattern's confirmation may take: `from` (the bar after its
// last swing point) for swings as drawn, and not before `known` (the bar at
// which the pattern's swing points are known) for swings as known.
constexpr std::size_t confirm_from(Swings swings, std::size_t from, std::size_t known) {
  return swings == Swings::known ? std::max(from, known) : from;
}

// The first bar a confirmation after a pattern's last swing point j, found
// with `lookaround`, may take: j + 1, and for swings as known not before
// known_at(j, lookaround). A bar past the series finds nothing.
constexpr std::size_t first_after_swing(Swings swings, std::size_t j, std::size_t lookaround) {
  return confirm_from(swings, j + 1, known_at(j, lookaround));
}

// highs, lows and closes against opens (inputs 1, 2, 3), first mismatch.
inline std::optional<IndicatorError> check_bars(SeriesView opens, SeriesView highs, SeriesView lows,
                                                SeriesView closes) {
  return check_equal_lengths({opens, highs, lows, closes});
}

// Largest / smallest of values[first ..= last], NaN ignored, starting from
// -inf / +inf (so a window without a number gives -inf / +inf).
double max_of(SeriesView values, std::size_t first, std::size_t last);
double min_of(SeriesView values, std::size_t first, std::size_t last);

// Answers "the first k >= from with values[k] < level" (or > level). A NaN
// value never qualifies and a NaN level matches nothing. Short distances are
// scanned directly; longer searches descend a lazily built extreme tree, so a
// detector with many unconfirmed candidates stays O(n log n).
class LevelSearch {
 public:
  explicit LevelSearch(SeriesView values) : values_(values) {}

  std::size_t first_below(std::size_t from, double level);
  std::size_t first_above(std::size_t from, double level);

 private:
  SeriesView values_;
  Series min_tree_;  // NaN stored as +inf
  Series max_tree_;  // NaN stored as -inf
  std::size_t leaves_ = 0;
};

// The number of entries of an ascending position list below `limit`.
std::size_t count_below(std::span<const std::size_t> sorted, std::size_t limit);

// count_below of one list for limits that mostly grow a bar at a time (the
// windows of a bar loop): the count steps on from the previous one, and is
// searched for afresh only for a limit below the previous one.
class CountBelow {
 public:
  explicit CountBelow(std::span<const std::size_t> sorted) : sorted_(sorted) {}

  std::size_t operator()(std::size_t limit) {
    if (limit < limit_) {
      count_ = count_below(sorted_, limit);
    } else {
      while (count_ < sorted_.size() && sorted_[count_] < limit) ++count_;
    }
    limit_ = limit;
    return count_;
  }

 private:
  std::span<const std::size_t> sorted_;
  std::size_t limit_ = 0;
  std::size_t count_ = 0;  // entries below limit_
};

// The part of an ascending position list strictly between lo and hi, for
// windows that mostly move forward a bar at a time, each end counted by a
// CountBelow.
class MovingBetween {
 public:
  explicit MovingBetween(std::span<const std::size_t> sorted) : sorted_(sorted), after_(sorted), before_(sorted) {}

  // The entries p with lo < p < hi.
  std::span<const std::size_t> operator()(std::size_t lo, std::size_t hi) {
    // The entries up to lo: those below lo + 1 (all of them for the largest lo).
    const std::size_t first = lo < std::numeric_limits<std::size_t>::max() ? after_(lo + 1) : sorted_.size();
    const std::size_t last = std::max(first, before_(hi));
    return sorted_.subspan(first, last - first);
  }

 private:
  std::span<const std::size_t> sorted_;
  CountBelow after_;
  CountBelow before_;
};

}  // namespace indicators_core::patterns::common
