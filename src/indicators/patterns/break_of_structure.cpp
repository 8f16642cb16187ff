#include "indicators/patterns/break_of_structure.hpp"

#include <span>

#include "indicators/patterns/common.hpp"
#include "indicators/patterns/helpers.hpp"

namespace indicators_core::patterns::break_of_structure {

namespace {

constexpr std::size_t kExtraBars = 5;

// Lower-case comparison with an ASCII name. Under full Unicode case mapping
// no non-ASCII character lowers to one of the letters of "trendline" or
// "either" (only the Kelvin sign lowers to an ASCII letter, "k"), so
// folding ASCII letters alone decides the same way.
bool equals_folded(const std::string& text, std::string_view name) {
  if (text.size() != name.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    char c = text[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[k]) return false;
  }
  return true;
}

// The trendline through the last `points` confirmed swing points, refitted
// only when a new swing point is confirmed.
class Trendline {
 public:
  Trendline(std::span<const std::size_t> swings, SeriesView prices, std::size_t points)
      : swings_(swings), prices_(prices), points_(points) {}

  // The line value at bar i with `confirmed` swing points eligible; nullopt
  // with fewer than `points` of them.
  std::optional<double> at(std::size_t confirmed, std::size_t i) {
    if (confirmed < points_) return std::nullopt;
    if (confirmed != fitted_for_) {
      line_ = helpers::fit_line(swings_.subspan(confirmed - points_, points_), prices_).coefficients;
      fitted_for_ = confirmed;
    }
    return line_[0] * static_cast<double>(i) + line_[1];
  }

 private:
  std::span<const std::size_t> swings_;
  SeriesView prices_;
  std::size_t points_;
  std::size_t fitted_for_ = common::npos;
  helpers::Coefficients line_{0.0, 0.0};
};

}  // namespace

Mode parse_mode(const std::optional<std::string>& mode) {
  if (!mode) return Mode::Horizontal;
  if (equals_folded(*mode, "trendline")) return Mode::Trendline;
  if (equals_folded(*mode, "either")) return Mode::Either;
  return Mode::Horizontal;
}

Result<Series> break_of_structure(SeriesView highs, SeriesView lows, SeriesView closes,
                                  std::optional<std::uint32_t> lookaround_opt, std::optional<std::string> mode_opt,
                                  std::optional<std::uint32_t> trendline_points) {
  if (auto e = check_equal_lengths({highs, lows, closes})) return std::unexpected(std::move(*e));
  const std::size_t lookaround = lookaround_opt.value_or(default_lookaround);
  const std::size_t points = trendline_points.value_or(default_trendline_points);
  const Mode mode = parse_mode(mode_opt);

  const std::size_t n = highs.size();
  Series out(n, 0.0);
  if (n < 2 * lookaround + kExtraBars || points < 2) return out;

  const helpers::IndexList swing_highs = helpers::find_peaks_internal(highs, lookaround);
  const helpers::IndexList swing_lows = helpers::find_troughs_internal(lows, lookaround);
  const bool use_horizontal = mode != Mode::Trendline;
  const bool use_trendline = mode != Mode::Horizontal;
  Trendline upper(swing_highs, highs, points);
  Trendline lower(swing_lows, lows, points);

  std::size_t nh = 0;  // swing highs confirmed before the current bar
  std::size_t nl = 0;
  for (std::size_t i = lookaround + 1; i < n; ++i) {
    while (nh < swing_highs.size() && swing_highs[nh] + lookaround < i) ++nh;
    while (nl < swing_lows.size() && swing_lows[nl] + lookaround < i) ++nl;
    const double close = closes[i];
    const double prev = closes[i - 1];

    bool bullish = false;
    bool bearish = false;
    if (use_horizontal) {
      if (nh > 0) {
        const double level = highs[swing_highs[nh - 1]];
        bullish = close > level && prev <= level;
      }
      if (nl > 0) {
        const double level = lows[swing_lows[nl - 1]];
        bearish = close < level && prev >= level;
      }
    }
    if (use_trendline) {
      // The previous close is compared with the line at bar i as well.
      if (auto v = upper.at(nh, i)) bullish = bullish || (close > *v && prev <= *v);
      if (auto v = lower.at(nl, i)) bearish = bearish || (close < *v && prev >= *v);
    }
    if (bullish == bearish) continue;

    const bool two_each = nh >= 2 && nl >= 2;
    if (bullish) {
      const bool lower_structure = two_each && highs[swing_highs[nh - 2]] > highs[swing_highs[nh - 1]] &&
                                   lows[swing_lows[nl - 2]] > lows[swing_lows[nl - 1]];
      out[i] = lower_structure ? 2.0 : 1.0;
    } else {
      const bool higher_structure = two_each && highs[swing_highs[nh - 1]] > highs[swing_highs[nh - 2]] &&
                                    lows[swing_lows[nl - 1]] > lows[swing_lows[nl - 2]];
      out[i] = higher_structure ? -2.0 : -1.0;
    }
  }
  return out;
}

}  // namespace indicators_core::patterns::break_of_structure
