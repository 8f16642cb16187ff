// Module functions of the volatility indicators: bands and channels, true
// range and its average, dispersion and drawdown measures, the projection
// oscillator, the squeeze and the Tarsel indicators.

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "core/config.hpp"
#include "core/numeric.hpp"
#include "indicators/volatility/acceleration_bands.hpp"
#include "indicators/volatility/annualized_volatility.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "indicators/volatility/bollinger_bands.hpp"
#include "indicators/volatility/bollinger_bands_width.hpp"
#include "indicators/volatility/chandelier_exit.hpp"
#include "indicators/volatility/dev.hpp"
#include "indicators/volatility/donchian_channel.hpp"
#include "indicators/volatility/keltner_channel.hpp"
#include "indicators/volatility/max_drawdown.hpp"
#include "indicators/volatility/moving_standard_deviation.hpp"
#include "indicators/volatility/projection_oscillator.hpp"
#include "indicators/volatility/tarsel_momentum_oscillator.hpp"
#include "indicators/volatility/tarsel_ribbons.hpp"
#include "indicators/volatility/tarsel_width_percentile.hpp"
#include "indicators/volatility/true_range.hpp"
#include "indicators/volatility/ttm_squeeze.hpp"
#include "indicators/volatility/ulcer_index.hpp"
#include "indicators/volatility/variance.hpp"
#include "indicators/volatility/z_score.hpp"
#include "python/families.hpp"
#include "python/indicator_road.hpp"
#include "python/validation.hpp"

namespace velmora::indicators {

namespace vol = indicators_core::volatility;

namespace {

PyObject* raise_first(const std::optional<std::string>& failure) { return convert::err(*failure); }

std::optional<std::string> validate_bars(const Series& highs, const Series& lows, const Series& closes,
                                         std::string_view closes_name) {
  return validation::validate_arrays({{highs, "highs"}, {lows, "lows"}, {closes, closes_name}});
}

PyObject* bands_out(indicators_core::Result<vol::BBResult>&& r) {
  if (!r) return indicator_error(r.error());
  return record_out({{"upper", std::move(r->upper)}, {"middle", std::move(r->middle)}, {"lower", std::move(r->lower)}});
}

// ---------------------------------------------------------------------------
// The `bb` argument of the band width: three float lists, as a dict with the
// keys "upper", "middle", "lower" (other keys ignored) or as a list in that
// order. A null inside a band is a band value that is not defined (NaN), so
// the output of bollinger_bands reads back unchanged.

std::expected<std::vector<double>, std::string> read_band(const JsonValue& value) {
  if (!value.is_array()) return std::unexpected(velmora_core::wrong_type_reason(value, "a sequence"));
  std::vector<double> band;
  band.reserve(value.as_array().size());
  for (const JsonValue& element : value.as_array()) {
    if (element.is_null()) {
      band.push_back(velmora_core::kNaN);
      continue;
    }
    auto x = velmora_core::read_f64(element);
    if (!x) return std::unexpected(std::move(x.error()));
    band.push_back(*x);
  }
  return band;
}

std::expected<vol::BBResult, std::string> read_bands(const JsonValue& value) {
  vol::BBResult bands;
  if (value.is_object()) {
    bool seen_upper = false, seen_middle = false, seen_lower = false;
    for (const auto& [key, v] : value.as_object()) {  // byte order: lower, middle, upper
      std::vector<double>* slot = nullptr;
      bool* seen = nullptr;
      if (key == "upper") slot = &bands.upper, seen = &seen_upper;
      else if (key == "middle") slot = &bands.middle, seen = &seen_middle;
      else if (key == "lower") slot = &bands.lower, seen = &seen_lower;
      else continue;
      auto band = read_band(v);
      if (!band) return std::unexpected(std::move(band.error()));
      *slot = std::move(*band);
      *seen = true;
    }
    if (!seen_upper) return std::unexpected(velmora_core::missing_field_reason("upper"));
    if (!seen_middle) return std::unexpected(velmora_core::missing_field_reason("middle"));
    if (!seen_lower) return std::unexpected(velmora_core::missing_field_reason("lower"));
    return bands;
  }
  if (value.is_array()) {
    const auto& a = value.as_array();
    std::vector<double>* slots[] = {&bands.upper, &bands.middle, &bands.lower};
    for (std::size_t i = 0; i < 3; ++i) {
      if (i >= a.size()) return std::unexpected(velmora_core::too_short_reason(a.size(), "BBResult", 3));
      auto band = read_band(a[i]);
      if (!band) return std::unexpected(std::move(band.error()));
      *slots[i] = std::move(*band);
    }
    if (a.size() > 3) return std::unexpected(velmora_core::too_long_reason(a.size()));
    return bands;
  }
  return std::unexpected(velmora_core::wrong_type_reason(value, "struct BBResult"));
}

PyResult<vol::BBResult> from_value(const JsonValue& value) {
  auto bands = read_bands(value);
  if (!bands) {
    convert::err("invalid bb: " + bands.error());
    return py_error;
  }
  return std::move(*bands);
}

// ---------------------------------------------------------------------------
// True range and average true range.

PyObject* true_range(Series highs, Series lows, Series closings) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  auto r = vol::true_range::tr(highs, lows, closings);
  if (!r) return indicator_error(r.error());
  return record_out({{"tr_line", std::move(*r)}});
}

PyObject* average_true_range(Series highs, Series lows, Series closings, OptConfig config) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  auto cfg = read_config<vol::ATRConfig>(std::move(config));
  if (!cfg) return nullptr;
  auto r = vol::average_true_range::atr(highs, lows, closings, *cfg);
  if (!r) return indicator_error(r.error());
  return record_out({{"tr_line", std::move(r->tr_line)}, {"atr_line", std::move(r->atr_line)}});
}

// ---------------------------------------------------------------------------
// Bands and channels.

PyObject* bollinger_bands(Series closings, OptConfig config) {
  if (auto e = validation::validate_non_empty(closings.size(), "closings")) return raise_first(e);
  auto cfg = read_config<vol::BBConfig>(std::move(config));
  if (!cfg) return nullptr;
  return bands_out(unlocked([&] { return vol::bollinger_bands::bb(closings, *cfg); }));
}

PyObject* bollinger_bands_width(Json bb, OptU32 period) {
  auto bands = from_value(bb);
  if (!bands) return nullptr;
  auto r = vol::bollinger_bands_width::bbw(std::move(*bands), period);
  if (!r) return indicator_error(r.error());
  return record_out({{"width", std::move(r->width)}, {"width_ema", std::move(r->width_ema)}});
}

PyObject* acceleration_bands(Series highs, Series lows, Series closings, OptU32 period, OptF64 multiplier) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  return bands_out(unlocked([&] { return vol::acceleration_bands::ab(highs, lows, closings, period, multiplier); }));
}

PyObject* donchian_channel(Series closings, OptU32 period) {
  if (auto e = validation::validate_non_empty(closings.size(), "closings")) return raise_first(e);
  return bands_out(vol::donchian_channel::dc(closings, period));
}

PyObject* keltner_channel(Series highs, Series lows, Series closings, OptU32 period) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  return bands_out(vol::keltner_channel::kc(highs, lows, closings, period));
}

PyObject* chandelier_exit(Series highs, Series lows, Series closings, OptU32 period) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  auto r = unlocked([&] { return vol::chandelier_exit::ce(highs, lows, closings, period); });
  if (!r) return indicator_error(r.error());
  return record_out({{"long", std::move(r->long_stop)}, {"short", std::move(r->short_stop)}});
}

PyObject* ttm_squeeze(Series highs, Series lows, Series closes, OptU32 bb_period, OptF64 bb_std_dev,
                      OptU32 kc_period) {
  if (auto e = validate_bars(highs, lows, closes, "closes")) return raise_first(e);
  auto r = vol::ttm_squeeze::ttm_squeeze(highs, lows, closes, bb_period, bb_std_dev, kc_period);
  if (!r) return indicator_error(r.error());
  JsonArray in_squeeze, breakout;
  in_squeeze.reserve(r->in_squeeze.size());
  breakout.reserve(r->breakout.size());
  for (bool flag : r->in_squeeze) in_squeeze.emplace_back(flag);
  for (const auto& text : r->breakout) breakout.emplace_back(text);
  return record_out({{"in_squeeze", JsonValue(std::move(in_squeeze))}, {"breakout", JsonValue(std::move(breakout))}});
}

// ---------------------------------------------------------------------------
// Dispersion and drawdown measures.

template <class Config, auto Core>
PyObject* dispersion(Series values, OptConfig config) {
  if (auto e = validation::validate_non_empty(values.size(), "values")) return raise_first(e);
  auto cfg = read_config<Config>(std::move(config));
  if (!cfg) return nullptr;
  return result_or_err(unlocked([&] { return Core(values, *cfg); }));
}

PyObject* mean_absolute_deviation(Series values, OptConfig config) {
  return dispersion<vol::MeanAbsoluteDeviationConfig, &vol::dev::dev>(std::move(values), std::move(config));
}

PyObject* moving_standard_deviation(Series values, OptConfig config) {
  return dispersion<vol::MSTDConfig, &vol::moving_standard_deviation::mstd>(std::move(values), std::move(config));
}

PyObject* rolling_variance(Series values, OptConfig config) {
  if (auto e = validation::validate_non_empty(values.size(), "values")) return raise_first(e);
  auto cfg = read_config<vol::VarianceConfig>(std::move(config));
  if (!cfg) return nullptr;
  // Written straight into the array NumPy owns.
  return convert::f64_written(
      values.size(),
      [&](std::span<double> out) { return unlocked([&] { return vol::variance::variance_into(values, *cfg, out); }); },
      indicator_error);
}

PyObject* z_score(Series values, OptConfig config) {
  return dispersion<vol::ZScoreConfig, &vol::z_score::z_score>(std::move(values), std::move(config));
}

PyObject* annualized_volatility(Series returns, OptU32 periods) {
  return convert::f64_out(unlocked([&] { return vol::annualized_volatility::annualized_volatility(returns, periods); }));
}

PyObject* max_drawdown(Series values, U32 period) {
  return result_or_err(vol::max_drawdown::max_drawdown(values, period));
}

PyObject* ulcer_index(Series values, OptU32 period) {
  return result_or_err(unlocked([&] { return vol::ulcer_index::ulcer_index(values, period); }));
}

// ---------------------------------------------------------------------------
// Projection oscillator.

PyObject* projection_oscillator(Series highs, Series lows, Series closings, OptU32 period, OptU32 smooth) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  auto r = unlocked([&] { return vol::projection_oscillator::po(highs, lows, closings, period, smooth); });
  if (!r) return indicator_error(r.error());
  return record_out({{"po_result", std::move(r->po_result)}, {"spo_result", std::move(r->spo_result)}});
}

// ---------------------------------------------------------------------------
// Tarsel indicators.

PyObject* tarsel_ribbons(Series highs, Series lows, Series closes, OptConfig config) {
  if (auto e = validate_bars(highs, lows, closes, "closes")) return raise_first(e);
  auto cfg = read_config<vol::TarselRibbonsConfig>(std::move(config));
  if (!cfg) return nullptr;
  auto r = unlocked([&] { return vol::tarsel_ribbons::tarsel_ribbons(highs, lows, closes, *cfg); });
  if (!r) return indicator_error(r.error());
  return record_out({{"midline", std::move(r->midline)},
                     {"s1", JsonValue(r->s1)},
                     {"r1", JsonValue(r->r1)},
                     {"s2", JsonValue(r->s2)},
                     {"r2", JsonValue(r->r2)},
                     {"s3", JsonValue(r->s3)},
                     {"r3", JsonValue(r->r3)},
                     {"mid_upper", std::move(r->mid_upper)},
                     {"mid_lower", std::move(r->mid_lower)}});
}

}  // namespace

// The common body of tarsel_width_percentile and twp.
PyObject* tarsel_width_percentile(Series highs, Series lows, Series closes, OptConfig config) {
  if (auto e = validate_bars(highs, lows, closes, "closes")) return raise_first(e);
  auto cfg = read_config<vol::TarselWidthPercentileConfig>(std::move(config));
  if (!cfg) return nullptr;
  return result_or_err(unlocked([&] { return vol::tarsel_width_percentile::tarsel_width_percentile(highs, lows, closes, *cfg); }));
}

// The common body of tarsel_momentum_oscillator and tmo.
PyObject* tarsel_momentum_oscillator(Series highs, Series lows, Series closes, OptConfig config) {
  namespace mom = indicators_core::momentum;
  if (auto e = validate_bars(highs, lows, closes, "closes")) return raise_first(e);
  auto cfg = read_config<mom::TarselMomentumOscillatorConfig>(std::move(config));
  if (!cfg) return nullptr;
  auto r = unlocked([&] { return mom::tarsel_momentum_oscillator::tarsel_momentum_oscillator(highs, lows, closes, *cfg); });
  if (!r) return indicator_error(r.error());
  return record_out({{"duration", std::move(r->duration)},
                     {"price_move", std::move(r->price_move)},
                     {"separation", std::move(r->separation)},
                     {"level", std::move(r->level)},
                     {"combined", std::move(r->combined)}});
}

}  // namespace velmora::indicators

namespace velmora::families {

std::span<const Binding> volatility() {
  namespace ind = velmora::indicators;
  static const Binding table[] = {
      bind<"ab", &ind::acceleration_bands, Work::heavy>(),
      bind<"acceleration_bands", &ind::acceleration_bands, Work::heavy>(),
      bind<"annualized_volatility", &ind::annualized_volatility, Work::heavy>(),
      bind<"atr", &ind::average_true_range>(),
      bind<"average_true_range", &ind::average_true_range>(),
      bind<"bb", &ind::bollinger_bands, Work::heavy>(),
      bind<"bollinger_bands", &ind::bollinger_bands, Work::heavy>(),
      bind<"bbw", &ind::bollinger_bands_width>(),
      bind<"bollinger_bands_width", &ind::bollinger_bands_width>(),
      bind<"ce", &ind::chandelier_exit, Work::heavy>(),
      bind<"chandelier_exit", &ind::chandelier_exit, Work::heavy>(),
      bind<"dev", &ind::mean_absolute_deviation, Work::heavy>(),
      bind<"mean_absolute_deviation", &ind::mean_absolute_deviation, Work::heavy>(),
      bind<"dc", &ind::donchian_channel>(),
      bind<"donchian_channel", &ind::donchian_channel>(),
      bind<"kc", &ind::keltner_channel>(),
      bind<"keltner_channel", &ind::keltner_channel>(),
      bind<"max_drawdown", &ind::max_drawdown>(),
      bind<"mstd", &ind::moving_standard_deviation, Work::heavy>(),
      bind<"moving_standard_deviation", &ind::moving_standard_deviation, Work::heavy>(),
      bind<"po", &ind::projection_oscillator, Work::heavy>(),
      bind<"projection_oscillator", &ind::projection_oscillator, Work::heavy>(),
      bind<"tr", &ind::true_range>(),
      bind<"true_range", &ind::true_range>(),
      bind<"ttm_squeeze", &ind::ttm_squeeze>(),
      bind<"ulcer_index", &ind::ulcer_index, Work::heavy>(),
      bind<"variance", &ind::rolling_variance, Work::heavy>(),
      bind<"rolling_variance", &ind::rolling_variance, Work::heavy>(),
      bind<"z_score", &ind::z_score, Work::heavy>(),
      bind<"tarsel_ribbons", &ind::tarsel_ribbons, Work::heavy>(),
      bind<"tarsel_width_percentile", &ind::tarsel_width_percentile, Work::heavy>(),
      bind<"twp", &ind::tarsel_width_percentile, Work::heavy>(),
      bind<"tarsel_momentum_oscillator", &ind::tarsel_momentum_oscillator, Work::heavy>(),
      bind<"tmo", &ind::tarsel_momentum_oscillator, Work::heavy>(),
  };
  return table;
}

}  // namespace velmora::families
