/*
 * Ranks the relative width of the first ribbon band pair against the widths of the preceding
 * lookback bars. tarsel_width_percentile validates the inputs and has tarsel_ribbons compute only
 * the midline and the first pair. It then turns each bar into a width in percent of the midline
 * and hands the widths to rank_against_preceding. That function recounts short windows at every
 * bar; for longer ones it maps widths to ranks and slides the window over a Fenwick tree of
 * counts.
 */
#include "indicators/volatility/tarsel_width_percentile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/volatility/common.hpp"
#include "indicators/volatility/tarsel_ribbons.hpp"

namespace indicators_core::volatility::tarsel_width_percentile {

namespace {

// Counts of window values per rank of the distinct widths (Fenwick tree), so
// that "how many window values are <= w" costs O(log n).
class RankCounts {
 public:
  explicit RankCounts(std::size_t size) : tree_(size + 1, 0) {}
  void add(std::size_t rank, std::int64_t delta) {
    // Tree slots are rank + 1 because slot 0 is unused; i & (~i + 1) is the lowest set bit of i,
    // so from slot 6 the update moves to 8, then 16.
    for (std::size_t i = rank + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // Number of values whose rank is below `rank_end`.
  std::int64_t below(std::size_t rank_end) const {
    std::int64_t total = 0;
    // Steps down by the same lowest bit: below(6) sums slots 6 and 4, which cover ranks 0 to 5.
    for (std::size_t i = rank_end; i > 0; i -= i & (~i + 1)) total += tree_[i];
    return total;
  }

 private:
  std::vector<std::int64_t> tree_;
};

// Windows up to this long are counted value by value at every bar; longer
// ones keep their counts in the tree.
constexpr std::size_t kCountedLookback = 256;

}  // namespace

Series rank_against_preceding(SeriesView values, std::size_t lookback) {
  if (lookback <= kCountedLookback) return counted_percent_ranks(values, lookback);
  const std::size_t n = values.size();

  // Rank of each defined value among the distinct defined values.
  std::vector<double> distinct;
  for (double w : values) {
    if (!std::isnan(w)) distinct.push_back(w);
  }
  std::sort(distinct.begin(), distinct.end());
  // Equal widths share one rank, so a query at rank + 1 counts ties as at or below.
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const auto rank_of = [&](double w) {
    return static_cast<std::size_t>(std::lower_bound(distinct.begin(), distinct.end(), w) - distinct.begin());
  };

  // Slide the window values[i - lookback .. i - 1] over the series.
  Series out(n, velmora_core::kNaN);
  RankCounts counts(distinct.size());
  std::int64_t valid = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Before the removal the tree holds exactly values[i - lookback .. i - 1]. Querying first,
    // then removing the leaving value, then adding values[i] keeps values[i] out of its own
    // window.
    if (i >= lookback) {
      if (!std::isnan(values[i])) {
        const std::int64_t below = counts.below(rank_of(values[i]) + 1);  // values <= values[i]
        // valid counts the defined values in the window, so a window holding only NaN leaves the
        // bar NaN.
        if (valid > 0) out[i] = static_cast<double>(below) / static_cast<double>(valid) * 100.0;
      }
      const double leaving = values[i - lookback];
      if (!std::isnan(leaving)) {
        counts.add(rank_of(leaving), -1);
        --valid;
      }
    }
    if (!std::isnan(values[i])) {
      counts.add(rank_of(values[i]), 1);
      ++valid;
    }
  }
  return out;
}

Result<Series> tarsel_width_percentile(SeriesView highs, SeriesView lows, SeriesView closes,
                                       const std::optional<TarselWidthPercentileConfig>& config) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  if (!detail::all_finite({highs, lows, closes})) return detail::non_finite_error();

    const std::uint32_t period = velmora_core::setting<&TarselWidthPercentileConfig::period>(config);
  const std::uint32_t atr_period = velmora_core::setting<&TarselWidthPercentileConfig::atr_period>(config);
  const double s1_mult = velmora_core::setting<&TarselWidthPercentileConfig::s1_mult>(config);
  const std::uint32_t lookback = velmora_core::setting<&TarselWidthPercentileConfig::lookback>(config);
  if (period == 0 || atr_period == 0 || lookback == 0) return detail::zero_period_error();
  if (!(std::isfinite(s1_mult) && s1_mult > 0.0)) {
    return computation_error("TarselWidthPercentile s1_mult must be finite and > 0");
  }

  TarselRibbonsConfig ribbon_config;
  ribbon_config.period = period;
  ribbon_config.atr_period = atr_period;
  ribbon_config.s1_mult = s1_mult;
  // write_ribbons refuses all three multipliers unless each is finite and above 0, so the unused
  // pairs get the defaults.
  ribbon_config.s2_mult = TarselRibbonsConfig::default_s2_mult;
  ribbon_config.s3_mult = TarselRibbonsConfig::default_s3_mult;
  auto ribbons = tarsel_ribbons::tarsel_ribbons(highs, lows, closes, ribbon_config,
                                                tarsel_ribbons::RibbonLines::first_pair);
  if (!ribbons) return std::unexpected(std::move(ribbons.error()));

  const std::size_t n = highs.size();
  Series width(n, velmora_core::kNaN);
  for (std::size_t i = 0; i < n; ++i) {
    const double mid = ribbons->midline[i];
    const double r1 = ribbons->r1[i], s1 = ribbons->s1[i];
    // The width is the band spread in percent of the midline: s1_mult 1.5, ATR 2 and midline 100
    // give 6 / 100 * 100 = 6. A zero midline is skipped rather than divided by.
    if (std::isnan(mid) || mid == 0.0 || std::isnan(r1) || std::isnan(s1)) continue;
    width[i] = (r1 - s1) / std::fabs(mid) * 100.0;
  }

  return rank_against_preceding(width, lookback);
}

}  // namespace indicators_core::volatility::tarsel_width_percentile
