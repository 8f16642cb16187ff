// Module functions of the chart and candlestick pattern detectors and their
// helpers (peaks, troughs, line fit, zig-zag filter).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/numeric.hpp"
#include "indicators/patterns/family.hpp"
#include "python/declared.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/indicator_road.hpp"
#include "python/validation.hpp"

namespace velmora::indicators {

namespace pat = indicators_core::patterns;

namespace {

std::optional<std::string> validate_ohlc(const Series& opens, const Series& highs, const Series& lows,
                                         const Series& closes) {
  return validation::validate_arrays({{opens, "opens"}, {highs, "highs"}, {lows, "lows"}, {closes, "closes"}});
}

PyObject* indices_out(const pat::helpers::IndexList& indices) {
  std::vector<std::uint32_t> out;
  out.reserve(indices.size());
  for (std::size_t p : indices) out.push_back(velmora_core::cap_u32(p));
  return convert::u32_out_owned(std::move(out));
}

// ---------------------------------------------------------------------------
// Helpers: no validation, an empty array is answered as such.

PyObject* find_peaks_fn(Arg<"values", Series> values, Arg<"lookaround", U32> lookaround) {
  return indices_out(unlocked([&] { return pat::helpers::find_peaks_internal(values, lookaround); }));
}

PyObject* find_troughs_fn(Arg<"values", Series> values, Arg<"lookaround", U32> lookaround) {
  return indices_out(unlocked([&] { return pat::helpers::find_troughs_internal(values, lookaround); }));
}

PyObject* linear_regression_fn(Arg<"points", Series> points) {
  const pat::helpers::Coefficients c = pat::helpers::linear_regression_internal(points);
  return convert::f64_out(c);
}

PyObject* zig_zag_filter_fn(Arg<"values", Series> values, Arg<"deviation", F64> deviation) {
  return convert::f64_out(pat::helpers::zig_zag_filter_internal(values, deviation));
}

// ---------------------------------------------------------------------------
// Detectors over opens, highs, lows, closes.

PyObject* cup_and_handle_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                            Arg<"closes", Series> closes, Given<"cup_depth", OptF64> cup_depth,
                            Given<"handle_retracement", OptF64> handle_retracement,
                            Given<"min_duration", OptU32> min_duration) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(
      unlocked([&] { return pat::cup_and_handle::cup_and_handle(opens, highs, lows, closes, cup_depth, handle_retracement, min_duration); }));
}

PyObject* double_bottom_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                           Arg<"closes", Series> closes, Given<"tolerance", OptF64> tolerance,
                           Given<"min_separation", OptU32> min_separation, Given<"lookaround", OptU32> lookaround) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(
      unlocked([&] { return pat::double_bottom::double_bottom(opens, highs, lows, closes, tolerance, min_separation, lookaround); }));
}

PyObject* double_top_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                        Arg<"closes", Series> closes, Given<"tolerance", OptF64> tolerance,
                        Given<"min_separation", OptU32> min_separation, Given<"lookaround", OptU32> lookaround) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(unlocked([&] { return pat::double_top::double_top(opens, highs, lows, closes, tolerance, min_separation, lookaround); }));
}

PyObject* elliott_wave_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                          Arg<"closes", Series> closes, Given<"wave2_retracement", OptF64> wave2_retracement,
                          Given<"wave4_retracement", OptF64> wave4_retracement,
                          Given<"wave3_min_extension", OptF64> wave3_min_extension,
                          Given<"min_wave_separation", OptU32> min_wave_separation,
                          Given<"lookaround", OptU32> lookaround,
                          Given<"retracement_tolerance", OptF64> retracement_tolerance) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(unlocked([&] { return pat::elliott_wave::elliott_wave(opens, highs, lows, closes, wave2_retracement,
                                                       wave4_retracement, wave3_min_extension, min_wave_separation,
                                                       lookaround, retracement_tolerance); }));
}

PyObject* bullish_engulfing_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                               Arg<"closes", Series> closes) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(pat::engulfing::bullish_engulfing(opens, highs, lows, closes));
}

PyObject* bearish_engulfing_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                               Arg<"closes", Series> closes) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(pat::engulfing::bearish_engulfing(opens, highs, lows, closes));
}

PyObject* flags_pennants_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                            Arg<"closes", Series> closes, Given<"pole_length", OptU32> pole_length,
                            Given<"consolidation_bars", OptU32> consolidation_bars,
                            Given<"breakout_threshold", OptF64> breakout_threshold) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(unlocked([&] { return pat::flags_pennants::flags_pennants(opens, highs, lows, closes, pole_length,
                                                           consolidation_bars, breakout_threshold); }));
}

PyObject* head_and_shoulders_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                                Arg<"closes", Series> closes, Given<"min_distance", OptU32> min_distance,
                                Given<"tolerance", OptF64> tolerance, Given<"deviation", OptF64> deviation) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(unlocked([&] { return pat::head_and_shoulders::head_and_shoulders(opens, highs, lows, closes, min_distance,
                                                                   tolerance, deviation); }));
}

PyObject* stars_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                   Arg<"closes", Series> closes, Given<"body_ratio_threshold", OptF64> body_ratio_threshold,
                   Given<"gap_threshold", OptF64> gap_threshold) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(pat::stars::stars(opens, highs, lows, closes, body_ratio_threshold, gap_threshold));
}

PyObject* triangles_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                       Arg<"closes", Series> closes, Given<"min_points", OptU32> min_points,
                       Given<"tolerance", OptF64> tolerance,
                       Given<"convergence_tolerance", OptF64> convergence_tolerance) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(
      unlocked([&] { return pat::triangles::triangles(opens, highs, lows, closes, min_points, tolerance, convergence_tolerance); }));
}

PyObject* wedges_fn(Arg<"opens", Series> opens, Arg<"highs", Series> highs, Arg<"lows", Series> lows,
                    Arg<"closes", Series> closes, Arg<"min_points", OptU32> min_points,
                    Arg<"slope_tolerance", OptF64> slope_tolerance, Arg<"lookback", OptU32> lookback) {
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return result_or_err(unlocked([&] { return pat::wedges::wedges(opens, highs, lows, closes, min_points, slope_tolerance, lookback); }));
}

// ---------------------------------------------------------------------------
// Detectors over highs, lows, closes.

PyObject* break_of_structure_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"closes", Series> closes,
                                Arg<"lookaround", OptU32> lookaround, Arg<"mode", OptText> mode,
                                Arg<"trendline_points", OptU32> trendline_points) {
  if (auto e = validation::validate_bars(highs, lows, closes, "closes")) return convert::err(*e);
  return result_or_err(unlocked([&] { return pat::break_of_structure::break_of_structure(highs, lows, closes, lookaround, std::move(mode),
                                                                   trendline_points); }));
}

PyObject* power_of_three_fn(Arg<"highs", Series> highs, Arg<"lows", Series> lows, Arg<"closes", Series> closes,
                            Arg<"accumulation_period", OptU32> accumulation_period,
                            Arg<"accumulation_threshold", OptF64> accumulation_threshold,
                            Arg<"manipulation_threshold", OptF64> manipulation_threshold,
                            Arg<"manipulation_bars", OptU32> manipulation_bars) {
  if (auto e = validation::validate_bars(highs, lows, closes, "closes")) return convert::err(*e);
  return result_or_err(unlocked([&] { return pat::power_of_three::power_of_three(highs, lows, closes, accumulation_period,
                                                           accumulation_threshold, manipulation_threshold,
                                                           manipulation_bars); }));
}

}  // namespace

}  // namespace velmora::indicators

namespace velmora::families {

std::span<const Binding> patterns() {
  using namespace velmora::indicators;
  namespace pat = indicators_core::patterns;
  return order::table<order::Family::patterns, declared::Declared<pat::Family>,
      declared::Hand<pat::BullishEngulfing, &bullish_engulfing_fn>,
      declared::Hand<pat::BearishEngulfing, &bearish_engulfing_fn>,
      declared::Hand<pat::CupAndHandle, &cup_and_handle_fn>,
      declared::Hand<pat::DoubleBottom, &double_bottom_fn>,
      declared::Hand<pat::DoubleTop, &double_top_fn>,
      declared::Hand<pat::ElliottWave, &elliott_wave_fn>,
      declared::Hand<pat::FindPeaks, &find_peaks_fn>,
      declared::Hand<pat::FindTroughs, &find_troughs_fn>,
      declared::Hand<pat::LinearRegression, &linear_regression_fn>,
      declared::Hand<pat::FlagsPennants, &flags_pennants_fn>,
      declared::Hand<pat::HeadAndShoulders, &head_and_shoulders_fn>,
      declared::Hand<pat::Stars, &stars_fn>,
      declared::Hand<pat::Triangles, &triangles_fn>,
      declared::Hand<pat::Wedges, &wedges_fn>,
      declared::Hand<pat::ZigZagFilter, &zig_zag_filter_fn>,
      declared::Hand<pat::BreakOfStructure, &break_of_structure_fn>,
      declared::Hand<pat::PowerOfThree, &power_of_three_fn>>();
}

}  // namespace velmora::families
