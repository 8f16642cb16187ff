// Crossing tests and the small data helpers every strategy loop uses.
//
// A crossing needs two consecutive bars: every test answers false at bar 0
// and where i is not an index of each series it reads. The previous bar may
// touch the level (<=, >=), the current bar must be strictly beyond it; any
// NaN among the compared values makes the answer false.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "strategies/framework/types.hpp"

namespace strategies_core {

using SeriesView = std::span<const double>;

inline bool crosses_above_level(SeriesView s, std::size_t i, double level) {
  return i >= 1 && i < s.size() && s[i - 1] <= level && s[i] > level;
}

inline bool crosses_below_level(SeriesView s, std::size_t i, double level) {
  return i >= 1 && i < s.size() && s[i - 1] >= level && s[i] < level;
}

inline bool crosses_above(SeriesView a, SeriesView b, std::size_t i) {
  return i >= 1 && i < a.size() && i < b.size() && a[i - 1] <= b[i - 1] && a[i] > b[i];
}

inline bool crosses_below(SeriesView a, SeriesView b, std::size_t i) {
  return i >= 1 && i < a.size() && i < b.size() && a[i - 1] >= b[i - 1] && a[i] < b[i];
}

// True when the range of the n bars ending at i, relative to closes[i], is at
// most t. Evaluated from i = n on (one bar after the first full window); NaN
// highs and lows are passed over, a NaN ratio answers false. An index or
// window outside the series answers false.
inline bool is_consolidating(SeriesView highs, SeriesView lows, SeriesView closes, std::size_t i, std::size_t n,
                             double t) {
  if (i < n || i >= closes.size() || i >= highs.size() || i >= lows.size()) return false;
  double hi = -std::numeric_limits<double>::infinity();
  double lo = std::numeric_limits<double>::infinity();
  for (std::size_t j = i + 1 - n; j <= i && n > 0; ++j) {
    if (highs[j] > hi) hi = highs[j];
    if (lows[j] < lo) lo = lows[j];
  }
  return (hi - lo) / closes[i] <= t;
}

// s[i], or NaN past the end of s (every comparison with it is then false).
inline double value_at(SeriesView s, std::size_t i) {
  return i < s.size() ? s[i] : std::numeric_limits<double>::quiet_NaN();
}

// An optional series, or the closes standing in for it when absent.
inline SeriesView series_or_closes(const std::optional<SeriesValues>& series, const StrategyInput& input) {
  return series ? SeriesView(*series) : SeriesView(input.closes);
}

// True when every series has the length of the first.
inline bool equal_lengths(std::initializer_list<SeriesView> series) {
  if (series.size() == 0) return true;
  const std::size_t n = series.begin()->size();
  for (const auto& s : series) {
    if (s.size() != n) return false;
  }
  return true;
}

// n signals, signal i given by rule(i) (1, -1 or 0).
template <class Rule>
SignalSeries signals_by_rule(std::size_t n, Rule&& rule) {
  SignalSeries out(n, 0);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int8_t>(rule(i));
  return out;
}

namespace detail {

// A line a series is tested against: `values` (a value at every bar tested),
// or `level` at every bar where `values` is null.
struct Line {
  const double* values = nullptr;
  double level = 0.0;
};

// Bars i of [begin, end) (begin >= 1, each read series defined there) into
// out[i]: 1 where `a` crosses `plus` (upwards, as crosses_above tests, when
// plus_rises; else downwards, as crosses_below), else -1 where it crosses
// `minus` the other way, else 0. Vectors of the widest width the processor
// runs; the same answers as the bar-by-bar tests. Both lines are series, or
// both levels.
void crossings_into(const double* a, Line plus, Line minus, bool plus_rises, std::size_t begin, std::size_t end,
                    std::int8_t* out) noexcept;

// 1 where `up`, else -1 where `down`, else 0.
inline std::int8_t signal_of(bool up, bool down) { return static_cast<std::int8_t>(up ? 1 : down ? -1 : 0); }

// The crossings of `osc` through two levels over bars [from, n), 0 elsewhere.
inline SignalSeries level_signals(SeriesView osc, std::size_t n, double plus, double minus, bool plus_rises,
                                  std::size_t from) {
  SignalSeries out(n, 0);
  const std::size_t begin = std::max<std::size_t>(from, 1);
  const std::size_t end = std::min(n, osc.size());
  if (begin < end) crossings_into(osc.data(), {nullptr, plus}, {nullptr, minus}, plus_rises, begin, end, out.data());
  return out;
}

}  // namespace detail

// n signals, 0 before bar `from`; from there 1 where `s` crosses above
// `buy_line`, else -1 where it crosses below `sell_line`, else 0.
inline SignalSeries crossing_signals(SeriesView s, SeriesView buy_line, SeriesView sell_line, std::size_t n,
                                     std::size_t from) {
  SignalSeries out(n, 0);
  const std::size_t begin = std::max<std::size_t>(from, 1);
  const std::size_t common = std::min({n, s.size(), buy_line.size(), sell_line.size()});
  if (begin < common) {
    detail::crossings_into(s.data(), {buy_line.data()}, {sell_line.data()}, true, begin, common, out.data());
  }
  // Past the shortest series, the test whose series still reach.
  for (std::size_t i = std::max(begin, common); i < n; ++i) {
    out[i] = detail::signal_of(crosses_above(s, buy_line, i), crosses_below(s, sell_line, i));
  }
  return out;
}

// The same against one line: 1 where `a` crosses above `b`, -1 where it
// crosses below.
inline SignalSeries crossing_signals(SeriesView a, SeriesView b, std::size_t n, std::size_t from) {
  return crossing_signals(a, b, b, n, from);
}

// The oscillator rule shared by the level strategies: n signals, 0 before bar
// `from`; from there 1 when `osc` rises through `oversold`, else -1 when it
// falls through `overbought`, else 0.
inline SignalSeries rise_fall_level_signals(SeriesView osc, std::size_t n, double oversold, double overbought,
                                            std::size_t from = 0) {
  return detail::level_signals(osc, n, oversold, overbought, true, from);
}

// The contrarian twin: 1 when `osc` falls through `oversold`, else -1 when it
// rises through `overbought`.
inline SignalSeries fall_rise_level_signals(SeriesView osc, std::size_t n, double oversold, double overbought,
                                            std::size_t from = 0) {
  return detail::level_signals(osc, n, oversold, overbought, false, from);
}

// One level for both directions: 1 where `s` rises through it, -1 where it
// falls through it (0 before bar `from`).
inline SignalSeries level_crossing_signals(SeriesView s, double level, std::size_t n, std::size_t from) {
  return rise_fall_level_signals(s, n, level, level, from);
}

}  // namespace strategies_core
