/*
 * Range extremes, the level search and the sorted-list count used by the pattern detectors.
 * LevelSearch first scans up to 32 bars from `from` directly. Only a query that gets past them
 * without a match builds a min or max tree over the whole series, once per object, and descends it
 * from the first unscanned bar. Both trees share one leaf count, set by the series length.
 */
#include "indicators/patterns/common.hpp"

#include <algorithm>
#include <cmath>

namespace indicators_core::patterns::common {

double max_of(SeriesView values, std::size_t first, std::size_t last) {
  double best = -kInf;
  // std::fmax returns the other argument when one is NaN, so NaNs are skipped; first > last
  // returns -inf.
  for (std::size_t k = first; k <= last; ++k) best = std::fmax(best, values[k]);
  return best;
}

double min_of(SeriesView values, std::size_t first, std::size_t last) {
  double best = kInf;
  for (std::size_t k = first; k <= last; ++k) best = std::fmin(best, values[k]);
  return best;
}

namespace {

constexpr std::size_t kDirectScan = 32;

// First leaf >= from whose stored value satisfies `hit`, in the subtree of
// `node` covering [lo, hi).
template <class Hit>
std::size_t descend(const Series& tree, std::size_t node, std::size_t lo, std::size_t hi,
                    std::size_t from, Hit hit) {
  // Each node holds its subtree's min (or max), so a node failing `hit` rules out every leaf below
  // it.
  if (hi <= from || !hit(tree[node])) return npos;
  if (hi - lo == 1) return lo;
  const std::size_t mid = lo + (hi - lo) / 2;
  const std::size_t left = descend(tree, 2 * node, lo, mid, from, hit);
  if (left != npos) return left;
  // The left subtree is tried first, so the earliest qualifying leaf wins.
  return descend(tree, 2 * node + 1, mid, hi, from, hit);
}

template <class Pick>
void build_tree(Series& tree, std::size_t& leaves, SeriesView values, double nan_as, Pick pick) {
  leaves = 1;
  while (leaves < values.size()) leaves *= 2;
  // Example: 5 values give 8 leaves at tree[8..15]. tree[13..15] and NaN leaves hold nan_as, which
  // never meets `< level` or `> level`. tree[0] is unused.
  tree.assign(2 * leaves, nan_as);
  for (std::size_t k = 0; k < values.size(); ++k) tree[leaves + k] = std::isnan(values[k]) ? nan_as : values[k];
  for (std::size_t node = leaves - 1; node >= 1; --node) tree[node] = pick(tree[2 * node], tree[2 * node + 1]);
}

}  // namespace


std::size_t LevelSearch::first_below(std::size_t from, double level) {
  const std::size_t n = values_.size();
  // Example: from 10 in 100 bars scans 10..41 directly and searches the tree from 42.
  const std::size_t direct_end = from >= n ? n : std::min(n, from + kDirectScan);
  for (std::size_t k = from; k < direct_end; ++k) {
    if (values_[k] < level) return k;
  }
  if (direct_end >= n) return npos;
  if (min_tree_.empty()) {
    build_tree(min_tree_, leaves_, values_, kInf, [](double a, double b) { return std::min(a, b); });
  }
  return descend(min_tree_, 1, 0, leaves_, direct_end, [level](double v) { return v < level; });
}

std::size_t LevelSearch::first_above(std::size_t from, double level) {
  const std::size_t n = values_.size();
  const std::size_t direct_end = from >= n ? n : std::min(n, from + kDirectScan);
  for (std::size_t k = from; k < direct_end; ++k) {
    if (values_[k] > level) return k;
  }
  if (direct_end >= n) return npos;
  if (max_tree_.empty()) {
    build_tree(max_tree_, leaves_, values_, -kInf, [](double a, double b) { return std::max(a, b); });
  }
  return descend(max_tree_, 1, 0, leaves_, direct_end, [level](double v) { return v > level; });
}

// lower_bound finds the first entry >= limit, and its position is the count: {2, 5, 9} with limit
// 5 gives 1.
std::size_t count_below(std::span<const std::size_t> sorted, std::size_t limit) {
  return static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), limit) - sorted.begin());
}

}  // namespace indicators_core::patterns::common
