#include "indicators/trend/adx.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::adx {

namespace {

// True range and directional movement of one bar (bar 0: high - low, no
// movement).
struct Movement {
  double tr;
  double plus;
  double minus;
};

// The larger of high - low and the gap to the high, then of that and the
// gap to the low, as selects (lane by lane where T is v2d).
template <class T>
inline T true_range_selects(T range, T high_gap, T low_gap) {
  const T m = range > high_gap ? range : high_gap;
  return m > low_gap ? m : low_gap;
}

// The true range as ADX defines it, fmax(fmax(high - low, |gap to the high|),
// |gap to the low|), fmax keeping a number over NaN. The gaps lie inside or
// outside the bar's range at random in real data (opens away from the
// previous close), so the maxima are selects, not branches: unless a gap is
// NaN or both are 0, each select gives fmax's answer (of two equal non-zero
// values the bits both hold; a NaN high - low, inf - inf, loses to the first
// gap; and where high - low ties the first gap at 0 the second gap, above
// 0, is the answer), and the rest go to std::fmax itself.
inline double adx_true_range(double range, double high_gap, double low_gap) {
  if (!(high_gap + low_gap > 0.0)) [[unlikely]] return std::fmax(std::fmax(range, high_gap), low_gap);
  return true_range_selects(range, high_gap, low_gap);
}

// The directional movement of `move` against `other`, lane by lane: move
// where it is above 0 and above other, else 0 (+DM from up and down, -DM
// from down and up; at most one of a bar's is above 0). Lane masks rather
// than branches: the direction of the move is a coin toss and branches
// would mispredict.
inline kernels::v2d movement_beyond(kernels::v2d move, kernels::v2d other) {
  const kernels::v2d zero = kernels::splat(0.0);
  return (move > zero) & (move > other) ? move : zero;
}

// Bar i >= 1.
inline Movement movement_after_first(const double* h, const double* l, const double* c, std::size_t i) {
  const double prev_close = c[i - 1];
  const double tr = adx_true_range(h[i] - l[i], std::fabs(h[i] - prev_close), std::fabs(l[i] - prev_close));
  const double up = h[i] - h[i - 1];
  const double down = l[i - 1] - l[i];
  const kernels::v2d dm = movement_beyond(kernels::v2d{up, down}, kernels::v2d{down, up});
  return {tr, dm[0], dm[1]};
}

// The movements of bars i and i + 1 (i >= 1) side by side: lane j of each
// member is bar i + j, with the operations of movement_after_first.
struct Movements {
  kernels::v2d tr;
  kernels::v2d plus;
  kernels::v2d minus;
};
inline Movements movements_of_pair(const double* h, const double* l, const double* c, std::size_t i) {
  using kernels::v2d;
  const v2d high = kernels::load<v2d>(h + i);
  const v2d low = kernels::load<v2d>(l + i);
  const v2d prev_high = kernels::load<v2d>(h + i - 1);
  const v2d prev_low = kernels::load<v2d>(l + i - 1);
  const v2d prev_close = kernels::load<v2d>(c + i - 1);
  const v2d range = high - low;
  const v2d high_gap = kernels::magnitude(high - prev_close);
  const v2d low_gap = kernels::magnitude(low - prev_close);
  v2d tr;
  if (kernels::any_lane(!(high_gap + low_gap > kernels::splat(0.0)))) [[unlikely]] {
    tr = v2d{adx_true_range(range[0], high_gap[0], low_gap[0]), adx_true_range(range[1], high_gap[1], low_gap[1])};
  } else {
    tr = true_range_selects(range, high_gap, low_gap);
  }
  const v2d up = high - prev_high;
  const v2d down = prev_low - low;
  return {tr, movement_beyond(up, down), movement_beyond(down, up)};
}

inline Movement movement_at(const double* h, const double* l, const double* c, std::size_t i) {
  if (i == 0) return {h[0] - l[0], 0.0, 0.0};
  return movement_after_first(h, l, c, i);
}

// +DI and -DI from the smoothed range and movements (division first, then
// the factor 100; both 0 unless the range is above 0), side by side.
inline kernels::v2d directional(double s_tr, kernels::v2d dm) {
  if (!(s_tr > 0.0)) return kernels::splat(0.0);
  return dm / kernels::splat(s_tr) * kernels::splat(100.0);
}

// DX of a +DI, -DI pair: 100 * |+DI - -DI| / (+DI + -DI), 0 where that sum
// is not above 0.
inline double dx_of(kernels::v2d di) {
  const double sum = di[0] + di[1];
  return sum > 0.0 ? std::fabs(di[0] - di[1]) / sum * 100.0 : 0.0;
}

// dx_of of two bars' DI pairs at once, the same operations in each lane.
inline kernels::v2d dx_pair(kernels::v2d first, kernels::v2d second) {
  using kernels::v2d;
  const v2d plus = {first[0], second[0]};
  const v2d minus = {first[1], second[1]};
  const v2d sum = plus + minus;
  return sum > kernels::splat(0.0) ? kernels::magnitude(plus - minus) / sum * kernels::splat(100.0)
                                   : kernels::splat(0.0);
}

// How many bars the DX average runs behind the true-range average in the
// loop from bar p on (a power of two, enough for a bar's DX to be known long
// before its average's turn).
constexpr std::size_t kLag = 8;

// The state carried from chunk to chunk: the running sums of the first p
// bars, then the four averages.
struct State {
  double sum_tr = 0.0;
  kernels::v2d sum_dm = {0.0, 0.0};
  double sum_dx = 0.0;
  double s_tr = 0.0;
  double s_dx = 0.0;
  kernels::v2d dm = {0.0, 0.0};  // +DM and -DM averages
};

// Averages a flat bar left unchanged, with their DI lines and DX (see
// flat_chunk); NaN: none yet.
struct Still {
  double tr = velmora_core::kNaN;
  kernels::v2d dm = kernels::splat(velmora_core::kNaN);
  kernels::v2d di = kernels::splat(velmora_core::kNaN);
  double dx = velmora_core::kNaN;
  // The ADX average's step of a DX that left it unchanged (a DX of 0 decays
  // it to a subnormal fixed point).
  kernels::UnchangedStepMemo adx;
};

using kernels::same_bits;

// One chunk of the three lines, bars first .. first + count - 1 (chunks in
// order from bar 0), `state` carried from the chunk before to the next.
template <class Lines>
void chunk(const double* h, const double* l, const double* c, std::size_t p, const kernels::WilderConstants& constants,
           std::size_t first, std::size_t count, double* plus_di, double* minus_di, double* adx_line, State& state) {
  using kernels::v2d;
  // Local copies: the state and the constants stay in registers, clear of
  // the stores.
  State st = state;
  const kernels::WilderConstants wilder = constants;
  std::size_t k = 0;
  // The first p bars: running means. The +DM and -DM averages (and the DI
  // lines) share two-lane divisions, the same operations in each lane.
  for (; k < count && first + k < p; ++k) {
    const std::size_t i = first + k;
    const Movement m = movement_at(h, l, c, i);
    const double n_bars = static_cast<double>(i + 1);
    st.sum_tr += m.tr;
    st.s_tr = st.sum_tr / n_bars;
    st.sum_dm += v2d{m.plus, m.minus};
    st.dm = st.sum_dm / kernels::splat(n_bars);
    const v2d di = directional(st.s_tr, st.dm);
    const v2d stored = Lines::finish2(di);
    plus_di[k] = stored[0];
    minus_di[k] = stored[1];
    st.sum_dx += dx_of(di);
    st.s_dx = st.sum_dx / n_bars;
    adx_line[k] = st.s_dx;  // never infinite, see below
  }
  // From bar p on every average takes Wilder's step, (previous * (p - 1)
  // + value) / p, one chain a bar for each average
  // (kernels::wilder_divided). The chains bound this loop, and the
  // divisions (the steps', the DI lines' and DX's). A two-lane step or
  // division costs what a scalar one does, so the lanes go in pairs: the DX
  // average runs kLag bars behind, in the second lane of the true-range
  // average's step (by then its DX is long known, so neither chain waits
  // for the other), and the DX values of two bars share one division. The NaN rule costs one operation a bar here: the
  // DI values are summed, a sum that is not finite shows a chunk that may
  // hold one that is not (or values that overflow their sum; its rewrite
  // then changes nothing), and such a chunk is rewritten once after the
  // loop. The ADX line needs no such check: DX lies in [0, 100] or is NaN
  // (|a - b| <= a + b for a, b >= 0), and its average is never infinite
  // either.
  const std::size_t steps_from = k;
  v2d di_sum = kernels::splat(0.0);
  // Lane 0: the true-range average; lane 1: the DX average, kLag bars
  // behind (until then it takes steps of 1 from 1, which nothing reads).
  v2d averages = {st.s_tr, 1.0};
  v2d dm = st.dm;
  double lagged_dx[kLag];  // the DX of chunk position j at j % kLag
  // One bar's averages, its DI lines written; `dx` is the DX that lane 1
  // takes in.
  const auto step_with = [&](std::size_t at, double dx, double tr, v2d moves) __attribute__((always_inline)) {
    averages = kernels::wilder_divided(averages, v2d{tr, dx}, wilder);
    dm = kernels::wilder_divided(dm, moves, wilder);
    const v2d di = directional(averages[0], dm);
    if constexpr (Lines::kFiniteRule) di_sum += di;
    plus_di[at] = di[0];
    minus_di[at] = di[1];
    return di;
  };
  const auto step = [&](std::size_t at, double dx) __attribute__((always_inline)) {
    const Movement m = movement_after_first(h, l, c, first + at);  // first + at >= p >= 1
    return step_with(at, dx, m.tr, v2d{m.plus, m.minus});
  };
  const std::size_t lead_end = std::min(count, steps_from + kLag);
  for (; k < lead_end; ++k) lagged_dx[k % kLag] = dx_of(step(k, 1.0));
  averages[1] = st.s_dx;
  for (; k + 1 < count; k += 2) {
    const Movements mv = movements_of_pair(h, l, c, first + k);
    const v2d d0 = step_with(k, lagged_dx[k % kLag], mv.tr[0], v2d{mv.plus[0], mv.minus[0]});
    adx_line[k - kLag] = averages[1];
    const v2d d1 = step_with(k + 1, lagged_dx[(k + 1) % kLag], mv.tr[1], v2d{mv.plus[1], mv.minus[1]});
    adx_line[k + 1 - kLag] = averages[1];
    const v2d dx = dx_pair(d0, d1);
    lagged_dx[k % kLag] = dx[0];
    lagged_dx[(k + 1) % kLag] = dx[1];
  }
  if (k < count) {
    const v2d di = step(k, lagged_dx[k % kLag]);
    adx_line[k - kLag] = averages[1];
    lagged_dx[k % kLag] = dx_of(di);
    ++k;
  }
  // The DX averages of the last bars, which lane 1 did not reach.
  double s_dx = averages[1];
  for (std::size_t j = count - std::min(count - steps_from, kLag); j < count; ++j) {
    s_dx = kernels::wilder_divided(s_dx, lagged_dx[j % kLag], wilder);
    adx_line[j] = s_dx;
  }
  if constexpr (Lines::kFiniteRule) {
    if (!std::isfinite(di_sum[0] + di_sum[1])) {
      for (double* line : {plus_di, minus_di}) {
        finite_or_nan(line + steps_from, k - steps_from, line + steps_from);
      }
    }
  }
  st.s_tr = averages[0];
  st.s_dx = s_dx;
  st.dm = dm;
  state = st;
}

// A chunk that starts with an average between 0 and the normal numbers:
// a flat stretch (no range, no movement) decays the three averages toward
// 0, to fixed points that are often subnormal numbers, where every step
// and division costs microcode assists on x86, for every later bar of the
// stretch. Bar by bar, each step as the loop takes it, the DX average
// without its lag; a flat bar from averages that such a bar
// left unchanged (`still`, learned here) keeps them, their DI lines and DX
// without the arithmetic.
template <class Lines>
[[gnu::cold, gnu::noinline]] void flat_chunk(const double* h, const double* l, const double* c,
                                             const kernels::WilderConstants& wilder, std::size_t first,
                                             std::size_t count, double* plus_di, double* minus_di, double* adx_line,
                                             State& st, Still& still) {
  using kernels::v2d;
  for (std::size_t k = 0; k < count; ++k) {
    const Movement m = movement_after_first(h, l, c, first + k);  // first >= p >= 1
    const bool flat = m.tr == 0.0 && m.plus == 0.0 && m.minus == 0.0;
    v2d di;
    double dx;
    if (flat && same_bits(st.s_tr, still.tr) && same_bits(st.dm[0], still.dm[0]) &&
        same_bits(st.dm[1], still.dm[1])) {
      di = still.di;
      dx = still.dx;
    } else {
      const double s_tr = kernels::wilder_divided(st.s_tr, m.tr, wilder);
      const v2d dm = kernels::wilder_divided(st.dm, v2d{m.plus, m.minus}, wilder);
      di = directional(s_tr, dm);
      dx = dx_of(di);
      if (flat && same_bits(s_tr, st.s_tr) && same_bits(dm[0], st.dm[0]) && same_bits(dm[1], st.dm[1])) {
        still.tr = s_tr;
        still.dm = dm;
        still.di = di;
        still.dx = dx;
      }
      st.s_tr = s_tr;
      st.dm = dm;
    }
    const v2d stored = Lines::finish2(di);
    plus_di[k] = stored[0];
    minus_di[k] = stored[1];
    if (!still.adx.keeps(dx, st.s_dx)) {
      const double s_dx = kernels::wilder_divided(st.s_dx, dx, wilder);
      still.adx.saw(dx, st.s_dx, s_dx);
      st.s_dx = s_dx;
    }
    adx_line[k] = st.s_dx;
  }
}

// A chunk after the true-range average became NaN (a bar with no high and
// low, say), which it stays: every later step of it is NaN, both DI lines
// are 0, DX is 0 and the ADX average only decays toward 0. Its steps with DX
// 0 reach a fixed point, 0 or a subnormal number (j times the least one, for
// a j below half the period), from which every later step gives the same
// value; the steps are taken (as the loop takes them) only until then. Taking them all would cost a microcode assist
// per operation on subnormal numbers, for every later bar.
void without_range(const kernels::WilderConstants& wilder, std::size_t count, double* plus_di, double* minus_di,
                   double* adx_line, State& st) {
  std::fill(plus_di, plus_di + count, 0.0);
  std::fill(minus_di, minus_di + count, 0.0);
  double s_dx = st.s_dx;
  std::size_t j = 0;
  for (; j < count; ++j) {
    const double next = kernels::wilder_divided(s_dx, 0.0, wilder);
    if (same_bits(next, s_dx)) break;
    s_dx = next;
    adx_line[j] = s_dx;
  }
  std::fill(adx_line + j, adx_line + count, s_dx);
  st.s_dx = s_dx;
}

template <class Lines>
std::optional<IndicatorError> write_adx(SeriesView highs, SeriesView lows, SeriesView closes,
                                        const std::optional<ADXConfig>& config, Lines& lines) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return e;
  const std::uint64_t p = velmora_core::setting<&ADXConfig::period>(config);
  if (p == 0) return IndicatorError{InvalidPeriod{0}};
  const std::size_t n = highs.size();
  if (n <= p) {
    // p + 1 in 64 bits: a period of 4294967295 asks for 4294967296 bars.
    return IndicatorError{Computation{"Not enough data points. Need at least " + std::to_string(p + 1) + ", got " +
                                      std::to_string(n)}};
  }

  // One pass: true range and directional movement, their three Wilder
  // averages (rma_internal: a running mean for the first p bars, then
  // (previous * (p - 1) + value) / p), the DI lines, DX and its Wilder
  // average, with no intermediate series.
  const double* h = highs.data();
  const double* l = lows.data();
  const double* c = closes.data();
  const kernels::WilderConstants constants(p);
  State state;
  Still still;
  lines.compute_finished([&](std::size_t first, std::size_t count, double* plus_di, double* minus_di,
                             double* adx_line) {
    // The chunks past a missing bar or in a flat stretch take passes of
    // their own.
    if (first >= p && std::isnan(state.s_tr)) {
      without_range(constants, count, plus_di, minus_di, adx_line, state);
    } else if (first >= p && (kernels::below_normal(state.s_tr) || kernels::below_normal(state.dm[0]) ||
                              kernels::below_normal(state.dm[1]))) [[unlikely]] {
      flat_chunk<Lines>(h, l, c, constants, first, count, plus_di, minus_di, adx_line, state, still);
    } else {
      chunk<Lines>(h, l, c, static_cast<std::size_t>(p), constants, first, count, plus_di, minus_di, adx_line, state);
    }
  });
  return std::nullopt;
}

}  // namespace

Result<ADXResult> adx(SeriesView highs, SeriesView lows, SeriesView closes, const std::optional<ADXConfig>& config) {
  return record_result<ADXResult, 3>(highs.size(), [&](auto& lines) {
    return write_adx(highs, lows, closes, config, lines);
  });
}

std::optional<IndicatorError> adx_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                       const std::optional<ADXConfig>& config, Lines<InPlaceFinite, 3>& lines) {
  return write_adx(highs, lows, closes, config, lines);
}

}  // namespace indicators_core::trend::adx
