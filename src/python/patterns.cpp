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
#include "python/indicator_io.hpp"
#include "python/validation.hpp"

namespace velmora::indicators {

namespace pat = indicators_core::patterns;

namespace {

// Hands the four series with their argument names to validation::validate_arrays, in the order
// opens, highs, lows, closes. An engaged result is the message that ohlc_detector raises; an empty
// optional lets detection go ahead.
std::optional<std::string> validate_ohlc(const SeriesArg& opens, const SeriesArg& highs, const SeriesArg& lows,
                                         const SeriesArg& closes) {
  return validation::validate_arrays({{opens, "opens"}, {highs, "highs"}, {lows, "lows"}, {closes, "closes"}});
}

// Builds the returned array from a helper's index list. Each index passes through
// velmora_core::cap_u32 before it is appended. The vector is reserved to the list's size up front,
// so the loop never reallocates, and it is then handed over by move to convert::u32_out_owned.
PyObject* indices_out(const pat::helpers::IndexList& indices) {
  std::vector<std::uint32_t> out;
  out.reserve(indices.size());
  for (std::size_t p : indices) out.push_back(velmora_core::cap_u32(p));
  return convert::u32_out_owned(std::move(out));
}

// ---------------------------------------------------------------------------
// Helpers: no validation, an empty array is answered as such.

PyObject* find_peaks_fn(Arg<"values", SeriesArg> values, Arg<"lookaround", U32> lookaround) {
  // The search runs inside unlocked, as the heavy detectors do. The index list is turned into a
  // Python array only after unlocked returns.
  return indices_out(unlocked([&] { return pat::helpers::find_peaks_internal(values, lookaround); }));
}

PyObject* find_troughs_fn(Arg<"values", SeriesArg> values, Arg<"lookaround", U32> lookaround) {
  return indices_out(unlocked([&] { return pat::helpers::find_troughs_internal(values, lookaround); }));
}

PyObject* linear_regression_fn(Arg<"points", SeriesArg> points) {
  // Unlike the peak and trough searches, the fit is called directly rather than inside unlocked.
  // Its coefficients go out through convert::f64_out.
  const pat::helpers::Coefficients c = pat::helpers::linear_regression_internal(points);
  return convert::f64_out(c);
}

PyObject* zig_zag_filter_fn(Arg<"values", SeriesArg> values, Arg<"deviation", F64> deviation) {
  // Called directly like the fit, with the filtered values passed straight to convert::f64_out.
  return convert::f64_out(pat::helpers::zig_zag_filter_internal(values, deviation));
}

// ---------------------------------------------------------------------------
// Detectors over opens, highs, lows and closes, or over highs, lows and
// closes: the series checked, then Detect(series..., params...), without the
// interpreter lock when the declaration D is heavy. Bound as
// OhlcDetector<D, &detect, parameters...> or HlcDetector<...> below.

template <class D, class Detect>
PyObject* detected(Detect&& detect) {
  // heavy_of<D>() picks the branch at compile time. A heavy declaration runs detect inside
  // unlocked, a light one calls it in place. Both hand the detector's result to result_or_err,
  // which gives the value returned to Python.
  if constexpr (indicators_core::declare::heavy_of<D>()) {
    return result_or_err(unlocked(detect));
  } else {
    return result_or_err(detect());
  }
}

// P are the parameter types listed in the table row, for example MustPass<"cup_depth", OptF64>.
// They become this function's trailing parameters and reach Detect after the four series, in the
// same order.
template <class D, auto Detect, class... P>
PyObject* ohlc_detector(Arg<"opens", SeriesArg> opens, Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows,
                        Arg<"closes", SeriesArg> closes, P... params) {
  // Validation comes first, so a bad series raises its message and returns before any detection
  // runs.
  if (auto e = validate_ohlc(opens, highs, lows, closes)) return convert::err(*e);
  return detected<D>([&] { return Detect(opens, highs, lows, closes, params...); });
}

template <class D, auto Detect, class... P>
PyObject* hlc_detector(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closes", SeriesArg> closes,
                       P... params) {
  // Three series are checked by validate_bars, with "closes" as the name given, instead of the
  // four-array check of the OHLC path.
  if (auto e = validation::validate_bars(highs, lows, closes, "closes")) return convert::err(*e);
  return detected<D>([&] { return Detect(highs, lows, closes, params...); });
}

// Power of three: the bars checked as the other detectors over highs, lows
// and closes check them, the signals written straight into the array.
PyObject* power_of_three_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closes", SeriesArg> closes,
                            Arg<"accumulation_period", OptU32> accumulation_period,
                            Arg<"accumulation_threshold", OptF64> accumulation_threshold,
                            Arg<"manipulation_threshold", OptF64> manipulation_threshold,
                            Arg<"manipulation_bars", OptU32> manipulation_bars) {
  // The bars get the same check as in hlc_detector. The output has highs.size() elements, and
  // power_of_three_into fills that span inside unlocked. indicator_error is passed to
  // convert::f64_written along with the length and the filling function.
  if (auto e = validation::validate_bars(highs, lows, closes, "closes")) return convert::err(*e);
  return convert::f64_written(
      highs.size(),
      [&](std::span<double> out) {
        return unlocked([&] {
          return pat::power_of_three::power_of_three_into(highs, lows, closes, accumulation_period,
                                                          accumulation_threshold, manipulation_threshold,
                                                          manipulation_bars, out);
        });
      },
      indicator_error);
}

}  // namespace

}  // namespace velmora::indicators

namespace velmora::families {

// Instantiates ohlc_detector for one declaration D, detector and parameter list, then binds its
// address to D through declared::HandWritten. HlcDetector below does the same for the three-series
// path.
template <class D, auto Detect, class... P>
using OhlcDetector = declared::HandWritten<D, &indicators::ohlc_detector<D, Detect, P...>>;
template <class D, auto Detect, class... P>
using HlcDetector = declared::HandWritten<D, &indicators::hlc_detector<D, Detect, P...>>;

std::span<const Binding> patterns() {
  using namespace velmora::indicators;
  namespace pat = indicators_core::patterns;
  // The table for Family::patterns starts with declared::Declared<pat::Family>, followed by one
  // binding per function. Most detector parameters are wrapped in MustPass, while the wedges and
  // break-of-structure parameters use Arg. The peak, trough, regression, zig-zag and
  // power-of-three functions are bound as the hand-written functions defined above.
  return order::table<order::Family::patterns, declared::Declared<pat::Family>,
      OhlcDetector<pat::BullishEngulfing, &pat::engulfing::bullish_engulfing>,
      OhlcDetector<pat::BearishEngulfing, &pat::engulfing::bearish_engulfing>,
      OhlcDetector<pat::CupAndHandle, &pat::cup_and_handle::cup_and_handle, MustPass<"cup_depth", OptF64>,
                   MustPass<"handle_retracement", OptF64>, MustPass<"min_duration", OptU32>>,
      OhlcDetector<pat::DoubleBottom, &pat::double_bottom::double_bottom, MustPass<"tolerance", OptF64>,
                   MustPass<"min_separation", OptU32>, MustPass<"lookaround", OptU32>>,
      OhlcDetector<pat::DoubleTop, &pat::double_top::double_top, MustPass<"tolerance", OptF64>,
                   MustPass<"min_separation", OptU32>, MustPass<"lookaround", OptU32>>,
      OhlcDetector<pat::ElliottWave, &pat::elliott_wave::elliott_wave, MustPass<"wave2_retracement", OptF64>,
                   MustPass<"wave4_retracement", OptF64>, MustPass<"wave3_min_extension", OptF64>,
                   MustPass<"min_wave_separation", OptU32>, MustPass<"lookaround", OptU32>,
                   MustPass<"retracement_tolerance", OptF64>>,
      declared::HandWritten<pat::FindPeaks, &find_peaks_fn>,
      declared::HandWritten<pat::FindTroughs, &find_troughs_fn>,
      declared::HandWritten<pat::LinearRegression, &linear_regression_fn>,
      OhlcDetector<pat::FlagsPennants, &pat::flags_pennants::flags_pennants, MustPass<"pole_length", OptU32>,
                   MustPass<"consolidation_bars", OptU32>, MustPass<"breakout_threshold", OptF64>>,
      OhlcDetector<pat::HeadAndShoulders, &pat::head_and_shoulders::head_and_shoulders,
                   MustPass<"min_distance", OptU32>, MustPass<"tolerance", OptF64>, MustPass<"deviation", OptF64>>,
      OhlcDetector<pat::Stars, &pat::stars::stars, MustPass<"body_ratio_threshold", OptF64>,
                   MustPass<"gap_threshold", OptF64>>,
      OhlcDetector<pat::Triangles, &pat::triangles::triangles, MustPass<"min_points", OptU32>,
                   MustPass<"tolerance", OptF64>, MustPass<"convergence_tolerance", OptF64>>,
      OhlcDetector<pat::Wedges, &pat::wedges::wedges, Arg<"min_points", OptU32>, Arg<"slope_tolerance", OptF64>,
                   Arg<"lookback", OptU32>>,
      declared::HandWritten<pat::ZigZagFilter, &zig_zag_filter_fn>,
      HlcDetector<pat::BreakOfStructure, &pat::break_of_structure::break_of_structure, Arg<"lookaround", OptU32>,
                  Arg<"mode", OptText>, Arg<"trendline_points", OptU32>>,
      declared::HandWritten<pat::PowerOfThree, &power_of_three_fn>>();
}

}  // namespace velmora::families
