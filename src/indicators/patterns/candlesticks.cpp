/*
 * Detects candlestick patterns of one to three bars, writing +1 or -1 at the bar that completes a
 * pattern and leaving 0 elsewhere. Each public detector fills in its optional parameters from the
 * header defaults, then hands a loop to detect. detect checks the lengths, allocates the zeroed
 * output and passes a Bars view of the four series. The loops build Candle values through Bars::at
 * and share its strong and small body-to-range tests.
 */
#include "indicators/patterns/candlesticks.hpp"

#include <algorithm>
#include <cmath>

#include "indicators/patterns/common.hpp"

namespace indicators_core::patterns::candlesticks {

namespace {

// Body and shadows are absolute distances, so a bar whose open equals its close has a zero body
// and counts as neither bullish nor bearish.
struct Candle {
  double o, h, l, c;

  double body() const { return std::fabs(c - o); }
  double range() const { return h - l; }
  bool bullish() const { return c > o; }
  bool bearish() const { return o > c; }
  double upper_shadow() const { return h - std::max(o, c); }
  double lower_shadow() const { return std::min(o, c) - l; }
  // range > 0 and body / range >= ratio
  bool strong(double ratio) const { return range() > 0.0 && body() / range() >= ratio; }
  // range > 0 and body / range <= ratio
  bool small(double ratio) const { return range() > 0.0 && body() / range() <= ratio; }
};

struct Bars {
  SeriesView o, h, l, c;
  Candle at(std::size_t k) const { return {o[k], h[k], l[k], c[k]}; }
};

// The length check, the zero output and the bar view of every detector.
template <class Body>
Result<Series> detect(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes, Body body) {
  if (auto e = common::check_bars(opens, highs, lows, closes)) return std::unexpected(std::move(*e));
  // The output is sized from opens, whose length check_bars has matched against the other three
  // series.
  Series out(opens.size(), 0.0);
  body(Bars{opens, highs, lows, closes}, out);
  return out;
}

}  // namespace

Result<Series> single_candle_signal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                    std::optional<double> body_ratio, std::optional<double> shadow_multiplier,
                                    std::optional<std::uint32_t> trend_bars, bool bullish, bool lower_shadow) {
  const double r = body_ratio.value_or(default_single_body_ratio);
  const double m = shadow_multiplier.value_or(default_shadow_multiplier);
  const std::size_t t = trend_bars.value_or(default_trend_bars);
  return detect(opens, highs, lows, closes, [&](const Bars& bars, Series& out) {
    for (std::size_t i = 1; i < out.size(); ++i) {
      const Candle k = bars.at(i);
      if (!k.small(r)) continue;
      const double body = k.body();
      const double long_side = lower_shadow ? k.lower_shadow() : k.upper_shadow();
      const double short_side = lower_shadow ? k.upper_shadow() : k.lower_shadow();
      // With a body of 0.2 and m = 2, a lower-shadow candle needs a lower shadow of at least 0.4
      // and an upper shadow of at most 0.2. The candle's own colour is not tested.
      if (!(long_side >= m * body && short_side <= body)) continue;
      // The trend compares only two closes, t bars apart and ending at i - 1. For example, t = 5
      // at i = 6 compares closes[0] with closes[5].
      if (i <= t) continue;
      const double before = bars.c[i - 1 - t];
      const double last = bars.c[i - 1];
      if (bullish && before > last) out[i] = 1.0;
      if (!bullish && last > before) out[i] = -1.0;
    }
  });
}

Result<Series> harami_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                               std::optional<double> body_ratio, bool bullish) {
  const double r = body_ratio.value_or(default_harami_body_ratio);
  return detect(opens, highs, lows, closes, [&](const Bars& bars, Series& out) {
    for (std::size_t i = 1; i < out.size(); ++i) {
      const double o0 = bars.o[i - 1], c0 = bars.c[i - 1], o1 = bars.o[i], c1 = bars.c[i];
      // With r = 0.5 and a first body of 2.0, the second body may be at most 1.0.
      const bool small_second = std::fabs(c1 - o1) <= r * std::fabs(c0 - o0);
      if (bullish && o0 > c0 && c1 > o1 && o1 >= c0 && c1 <= o0 && small_second) out[i] = 1.0;
      if (!bullish && c0 > o0 && o1 > c1 && o1 <= c0 && c1 >= o0 && small_second) out[i] = -1.0;
    }
  });
}

Result<Series> piercing_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                 bool bullish) {
  return detect(opens, highs, lows, closes, [&](const Bars& bars, Series& out) {
    for (std::size_t i = 1; i < out.size(); ++i) {
      const double o0 = bars.o[i - 1], c0 = bars.c[i - 1], o1 = bars.o[i], c1 = bars.c[i];
      // The bullish case also needs c1 below o0, and the bearish case c1 above o0, so the second
      // close stays inside the first body.
      const double mid = (c0 + o0) * 0.5;
      if (bullish && o0 > c0 && c1 < o0 && c1 > mid && o1 < bars.l[i - 1]) out[i] = 1.0;
      if (!bullish && c0 > o0 && c1 > o0 && c1 < mid && o1 > bars.h[i - 1]) out[i] = -1.0;
    }
  });
}

Result<Series> tweezer_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                std::optional<double> shadow_tolerance, bool bullish) {
  const double s = shadow_tolerance.value_or(default_shadow_tolerance);
  return detect(opens, highs, lows, closes, [&](const Bars& bars, Series& out) {
    // Starting at j = 3 keeps c[j - 3] in range for the trend test, and the mark goes on the later
    // bar of the pair.
    const SeriesView value = bullish ? bars.l : bars.h;
    for (std::size_t j = 3; j + 1 < out.size(); ++j) {
      // With s = 0.001, lows of 100.00 and 100.05 give 0.05 / 100.05, about 0.0005, and match.
      // fmax keeps the divisor at least 1e-9 when b is zero or negative.
      const double a = value[j], b = value[j + 1];
      // The later value is the denominator; a NaN quotient counts as equal.
      if (std::fabs(b - a) / std::fmax(b, 1e-9) > s) continue;
      if (bullish && bars.c[j - 3] > bars.c[j]) out[j + 1] = 1.0;
      if (!bullish && bars.c[j] > bars.c[j - 3]) out[j + 1] = -1.0;
    }
  });
}

Result<Series> soldiers_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                 std::optional<double> min_body_ratio, bool bullish) {
  const double r = min_body_ratio.value_or(default_soldiers_min_body_ratio);
  return detect(opens, highs, lows, closes, [&](const Bars& bars, Series& out) {
    for (std::size_t k = 2; k < out.size(); ++k) {
      const Candle a = bars.at(k - 2), b = bars.at(k - 1), c = bars.at(k);
      // With r = 0.5, each body must cover at least half its bar's range. Each open must then lie
      // strictly inside the previous body, and each close must lie strictly beyond the previous
      // close.
      if (!(a.strong(r) && b.strong(r) && c.strong(r))) continue;
      if (bullish && a.bullish() && b.bullish() && c.bullish() && a.o < b.o && b.o < a.c && b.c > a.c &&
          b.o < c.o && c.o < b.c && c.c > b.c) {
        out[k] = 1.0;
      }
      if (!bullish && a.bearish() && b.bearish() && c.bearish() && a.o > b.o && b.o > a.c && b.c < a.c &&
          b.o > c.o && c.o > b.c && c.c < b.c) {
        out[k] = -1.0;
      }
    }
  });
}

Result<Series> inside_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                               std::optional<double> min_body_ratio, bool bullish) {
  const double r = min_body_ratio.value_or(default_inside_min_body_ratio);
  return detect(opens, highs, lows, closes, [&](const Bars& bars, Series& out) {
    // Only the third candle's colour and strength are tested. The first two candles are bounded
    // only by the open and close inequalities.
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
      const Candle a = bars.at(i - 1), b = bars.at(i), c = bars.at(i + 1);
      if (bullish && c.bullish() && c.strong(r) && b.c <= a.o && a.c <= b.o && c.c > a.o) out[i + 1] = 1.0;
      if (!bullish && c.bearish() && c.strong(r) && a.o <= b.c && b.o <= a.c && c.c < a.c) out[i + 1] = -1.0;
    }
  });
}

Result<Series> outside_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                std::optional<double> min_body_ratio, bool bullish) {
  const double r = min_body_ratio.value_or(default_outside_min_body_ratio);
  return detect(opens, highs, lows, closes, [&](const Bars& bars, Series& out) {
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
      const Candle a = bars.at(i - 1), b = bars.at(i), c = bars.at(i + 1);
      // b's body engulfs a's body, and b must be strong. c needs only the same colour and a close
      // beyond b's close, with no strength test.
      if (bullish && a.bearish() && b.o <= a.c && b.c >= a.o && b.bullish() && b.strong(r) && c.bullish() &&
          c.c > b.c) {
        out[i + 1] = 1.0;
      }
      if (!bullish && a.bullish() && b.o >= a.c && b.c <= a.o && b.bearish() && b.strong(r) && c.bearish() &&
          c.c < b.c) {
        out[i + 1] = -1.0;
      }
    }
  });
}

Result<Series> abandoned_baby(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<double> body_ratio, std::optional<double> min_body_ratio) {
  const double d = body_ratio.value_or(default_baby_body_ratio);
  const double r = min_body_ratio.value_or(default_baby_min_body_ratio);
  return detect(opens, highs, lows, closes, [&](const Bars& bars, Series& out) {
    for (std::size_t k = 2; k < out.size(); ++k) {
      const Candle first = bars.at(k - 2), baby = bars.at(k - 1), third = bars.at(k);
      // small needs a positive range, so a baby whose high equals its low is rejected.
      if (!baby.small(d)) continue;
      // The gaps compare whole bar ranges with the first candle's close. The else-if mirrors this
      // case, so a bar gets at most one mark.
      if (first.bearish() && first.strong(r) && baby.h < first.c && third.l > baby.h && third.bullish() &&
          third.strong(r)) {
        out[k] = 1.0;
      } else if (first.bullish() && first.strong(r) && baby.l > first.c && third.h < baby.l && third.bearish() &&
                 third.strong(r)) {
        out[k] = -1.0;
      }
    }
  });
}

}  // namespace indicators_core::patterns::candlesticks
