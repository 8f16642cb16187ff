// Module functions of the volatility indicators: bands and channels, true
// range and its average, dispersion and drawdown measures, the projection
// oscillator, the squeeze and the Tarsel indicators.

#include <algorithm>
#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/config.hpp"
#include "core/numeric.hpp"
#include "indicators/volatility/family.hpp"
#include "python/declared.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/indicator_io.hpp"
#include "python/validation.hpp"

namespace velmora::indicators {

namespace vol = indicators_core::volatility;

namespace {

using validation::raise_first;
using validation::validate_bars;

// The keys of the three-band records, in the order their lines are written.
constexpr std::array<std::string_view, 3> kBandKeys{"upper", "middle", "lower"};

// ---------------------------------------------------------------------------
// The `bb` argument of the band width: three float lists, as a dict with the
// keys "upper", "middle", "lower" (other keys ignored) or as a list in that
// order. A null inside a band is a band value that is not defined (NaN), so
// the output of bollinger_bands reads back unchanged.

std::expected<indicators_core::Series, std::string> read_band(const JsonValue& value) {
  if (!value.is_array()) return std::unexpected(velmora_core::wrong_type_reason(value, "a sequence"));
  indicators_core::Series band;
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

// The bands as a record of the generic reader: the fields "upper",
// "middle", "lower" in that order, read from an object by key or from a list
// by position, with the reader's messages under the record name "BBResult".
struct BandsRecord {
  static constexpr std::string_view name = "BBResult";
  vol::BBResult bands;

  template <indicators_core::Series vol::BBResult::*Band>
  static constexpr velmora_core::RecordField<BandsRecord> band(std::string_view key) {
    return {key, true, [](BandsRecord& record, JsonValue& value) -> std::expected<void, std::string> {
              auto values = read_band(value);
              if (!values) return std::unexpected(std::move(values.error()));
              record.bands.*Band = std::move(*values);
              return {};
            }};
  }
  static constexpr auto record_fields() {
    return std::array{band<&vol::BBResult::upper>("upper"), band<&vol::BBResult::middle>("middle"),
                      band<&vol::BBResult::lower>("lower")};
  }
};

// Reads the bands out of `value` (consumed).
PyResult<vol::BBResult> from_value(JsonValue& value) {
  auto record = velmora_core::read_record<BandsRecord>(std::move(value));
  if (!record) {
    convert::err("invalid bb: " + record.error());
    return py_error;
  }
  return std::move(record->bands);
}

// The `bb` argument as the argument road converts it. An exact dict whose
// "upper", "middle" and "lower" are one-dimensional native float64 ndarrays
// holds the three arrays, read once every argument is converted (`direct`),
// with no JSON value made of them; its other values are converted as the
// JSON conversion of the dict would (the same failures, in the same order)
// and kept aside. Any other argument is its JSON value, read by the record
// reader with its messages. A held array that Python code changes before
// it is read turns the argument into the JSON form, made from the arrays as
// they are then.
struct BandsArg {
  bool direct = false;
  SeriesArg bands[3];  // direct: upper, middle, lower
  JsonValue json;      // otherwise; with `direct`, the other values of the dict

  // The JSON form of a direct argument, made from the arrays it holds as
  // they are now; false with the exception set.
  bool to_json() {
    JsonObject& object = json.as_object();
    for (std::size_t b = 0; b < kBandKeys.size(); ++b) {
      if (bands[b].array() == nullptr) continue;
      PyRef array(bands[b].array());
      Py_INCREF(array.get());
      auto value = convert::any_to_json(array.get());
      if (!value) return false;
      object.insert_or_assign(std::string(kBandKeys[b]), std::move(*value));
      bands[b] = SeriesArg();
    }
    direct = false;
    return true;
  }
};

bool read_bands(PyObject* object, BandsArg& out) {
  out = BandsArg{};
  if (object == nullptr) object = Py_None;
  if (!PyDict_CheckExact(object)) {
    auto json = convert::any_to_json(object);
    if (!json) return false;
    out.json = std::move(*json);
    return true;
  }
  JsonObject rest;
  bool held[3] = {false, false, false};
  const bool read = convert::each_item(object, [&](std::string_view key, PyObject* value) {
    std::string name(key);  // copied before the value's conversion
    const auto band = static_cast<std::size_t>(std::find(kBandKeys.begin(), kBandKeys.end(), name) - kBandKeys.begin());
    if (band < kBandKeys.size()) {
      if (auto array = args::hold_float64(value)) {
        out.bands[band] = std::move(*array);
        held[band] = true;
        rest.erase(name);
        return true;
      }
      held[band] = false;
      out.bands[band] = SeriesArg();
    }
    auto json = convert::any_to_json(value);
    if (!json) return false;
    rest.insert_or_assign(std::move(name), std::move(*json));
    return true;
  });
  if (!read) return false;
  out.json = JsonValue(std::move(rest));
  out.direct = true;
  // Some band is not such an array: the JSON form of the whole dict.
  return (held[0] && held[1] && held[2]) || out.to_json();
}

}  // namespace
}  // namespace velmora::indicators

namespace velmora::args {
template <>
struct Kind<indicators::BandsArg> {
  static bool convert_to(PyObject* o, indicators::BandsArg& out) { return indicators::read_bands(o, out); }
  // The longest band (of the JSON form: the longest array among its
  // values).
  static std::size_t bars(const indicators::BandsArg& bb) {
    std::size_t longest = 0;
    if (bb.direct) {
      for (const SeriesArg& band : bb.bands) longest = std::max(longest, band.bars());
      return longest;
    }
    const auto measure = [&](const JsonValue& v) {
      if (v.is_array()) longest = std::max(longest, v.as_array().size());
    };
    if (bb.json.is_object()) {
      for (const auto& [key, value] : bb.json.as_object()) measure(value);
    } else if (bb.json.is_array()) {
      for (const JsonValue& value : bb.json.as_array()) measure(value);
    }
    return longest;
  }
  static int recheck(indicators::BandsArg& bb) {
    if (!bb.direct) return 0;
    for (const SeriesArg& band : bb.bands) {
      if (band.changed()) return bb.to_json() ? 1 : -1;
    }
    return 0;
  }
  // Read in place: the body copies them into the bands it computes over.
  static bool pin(indicators::BandsArg& bb, bool) {
    if (!bb.direct) return true;
    for (SeriesArg& band : bb.bands) {
      if (!band.pin(false)) return false;
    }
    return true;
  }
};
}  // namespace velmora::args

namespace velmora::indicators {
namespace {

// ---------------------------------------------------------------------------
// Bands and channels. True range, average true range, Bollinger Bands, the
// mean absolute deviation, variance and z-score are made from their
// declarations.

// The bands of a `bb` argument: copies of the held arrays, each non-finite
// value NaN as the JSON form reads it; or the JSON form read.
PyResult<vol::BBResult> bands_of(BandsArg& bb) {
  if (!bb.direct) return from_value(bb.json);
  vol::BBResult out;
  indicators_core::Series* lines[3] = {&out.upper, &out.middle, &out.lower};
  for (std::size_t b = 0; b < 3; ++b) {
    const SeriesArg& band = bb.bands[b];
    lines[b]->resize(band.size());
    indicators_core::finite_or_nan(band.data(), band.size(), lines[b]->data());
  }
  return out;
}

PyObject* bollinger_bands_width(Arg<"bb", BandsArg> bb, Arg<"period", OptU32> period) {
  auto bands = bands_of(bb);
  if (!bands) return nullptr;
  auto r = unlocked([&] { return vol::bollinger_bands_width::bbw(std::move(*bands), period); });
  if (!r) return indicator_error(r.error());
  return record_out({{"width", std::move(r->width)}, {"width_ema", std::move(r->width_ema)}});
}

PyObject* acceleration_bands(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                             Arg<"period", OptU32> period, Arg<"multiplier", OptF64> multiplier) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  return record_written<kBandKeys>(highs.size(), [&](auto& lines) {
    return unlocked([&] { return vol::acceleration_bands::ab_into(highs, lows, closings, period, multiplier, lines); });
  });
}

PyObject* donchian_channel(Arg<"closings", SeriesArg> closings, Arg<"period", OptU32> period) {
  if (auto e = validation::validate_non_empty(closings.size(), "closings")) return raise_first(e);
  return record_written<kBandKeys>(closings.size(), [&](auto& lines) {
    return vol::donchian_channel::dc_into(closings, period, lines);
  });
}

PyObject* keltner_channel(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                          Arg<"period", OptU32> period) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  return record_written<kBandKeys>(highs.size(), [&](auto& lines) {
    return vol::keltner_channel::kc_into(highs, lows, closings, period, lines);
  });
}

PyObject* chandelier_exit(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                          Arg<"period", OptU32> period) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  static constexpr std::array<std::string_view, 2> kStopKeys{"long", "short"};
  return record_written<kStopKeys>(highs.size(), [&](auto& lines) {
    return unlocked([&] { return vol::chandelier_exit::ce_into(highs, lows, closings, period, lines); });
  });
}

// The squeeze's lines as a trip through JSON values would give them: the
// flags as a bool array; the breakouts as a list of None and the direction's
// text (one str object per distinct text), or, when there is none at all, a
// float64 array of NaN (the reading of an array of nulls).
PyObject* flags_out(const std::vector<bool>& flags) {
  const auto copy = std::make_unique_for_overwrite<bool[]>(flags.size());
  std::copy(flags.begin(), flags.end(), copy.get());
  return convert::bool_out(std::span<const bool>(copy.get(), flags.size()));
}

PyObject* breakouts_out(const std::vector<std::optional<std::string>>& texts) {
  if (std::none_of(texts.begin(), texts.end(), [](const auto& t) { return t.has_value(); })) {
    std::span<double> data;
    PyObject* nan_line = convert::f64_new(texts.size(), data);
    if (nan_line != nullptr) std::fill(data.begin(), data.end(), velmora_core::kNaN);
    return nan_line;
  }
  PyRef list(PyList_New(static_cast<Py_ssize_t>(texts.size())));
  if (!list) return nullptr;
  std::vector<std::pair<std::string_view, PyRef>> made;  // the str object of each text met
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyObject* item = Py_None;
    if (texts[i]) {
      auto it = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == *texts[i]; });
      if (it == made.end()) {
        PyRef text(PyUnicode_FromStringAndSize(texts[i]->data(), static_cast<Py_ssize_t>(texts[i]->size())));
        if (!text) return nullptr;
        made.emplace_back(*texts[i], std::move(text));
        it = made.end() - 1;
      }
      item = it->second.get();
    }
    Py_INCREF(item);
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);  // steals
  }
  return list.release();
}

PyObject* ttm_squeeze(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closes", SeriesArg> closes,
                      MustPass<"bb_period", OptU32> bb_period, MustPass<"bb_std_dev", OptF64> bb_std_dev,
                      MustPass<"kc_period", OptU32> kc_period) {
  if (auto e = validate_bars(highs, lows, closes, "closes")) return raise_first(e);
  auto r = unlocked(
      [&] { return vol::ttm_squeeze::ttm_squeeze(highs, lows, closes, bb_period, bb_std_dev, kc_period); });
  if (!r) return indicator_error(r.error());
  static constexpr std::array<std::string_view, 2> kKeys{"breakout", "in_squeeze"};
  std::array<PyObject*, 2> values{breakouts_out(r->breakout), nullptr};
  if (values[0] != nullptr) values[1] = flags_out(r->in_squeeze);
  return fixed_record<kKeys>(values);
}

// ---------------------------------------------------------------------------
// Dispersion and drawdown measures.

PyObject* moving_standard_deviation(Arg<"values", SeriesArg> values, Arg<"config", OptConfig> config) {
  if (auto e = validation::validate_non_empty(values.size(), "values")) return raise_first(e);
  auto cfg = read_config<vol::MSTDConfig>(std::move(config));
  if (!cfg) return nullptr;
  return convert::f64_written(
      values.size(),
      [&](std::span<double> out) {
        return unlocked([&] { return vol::moving_standard_deviation::mstd_into(values, *cfg, out); });
      },
      indicator_error);
}

PyObject* annualized_volatility(Arg<"returns", SeriesArg> returns, Arg<"periods", OptU32> periods) {
  return convert::f64_out(unlocked([&] { return vol::annualized_volatility::annualized_volatility(returns, periods); }));
}

PyObject* max_drawdown(Arg<"values", SeriesArg> values, Arg<"period", U32> period) {
  return result_or_err(unlocked([&] { return vol::max_drawdown::max_drawdown(values, period); }));
}

PyObject* ulcer_index(Arg<"values", SeriesArg> values, Arg<"period", OptU32> period) {
  return convert::f64_written(
      values.size(),
      [&](std::span<double> out) {
        return unlocked([&] { return vol::ulcer_index::ulcer_index_into(values, period, out); });
      },
      indicator_error);
}

// ---------------------------------------------------------------------------
// Projection oscillator.

PyObject* projection_oscillator(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                                Arg<"period", OptU32> period, Arg<"smooth", OptU32> smooth) {
  if (auto e = validate_bars(highs, lows, closings, "closings")) return raise_first(e);
  static constexpr std::array<std::string_view, 2> kKeys{"po_result", "spo_result"};
  return record_written<kKeys>(highs.size(), [&](auto& lines) {
    return unlocked([&] { return vol::projection_oscillator::po_into(highs, lows, closings, period, smooth, lines); });
  });
}

// ---------------------------------------------------------------------------
// Tarsel indicators.

PyObject* tarsel_ribbons(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closes", SeriesArg> closes,
                         Arg<"config", OptConfig> config) {
  if (auto e = validate_bars(highs, lows, closes, "closes")) return raise_first(e);
  auto cfg = read_config<vol::TarselRibbonsConfig>(std::move(config));
  if (!cfg) return nullptr;
  static constexpr std::array<std::string_view, 9> kRibbonKeys{"midline", "s1", "r1", "s2", "r2",
                                                               "s3", "r3", "mid_upper", "mid_lower"};
  return record_written<kRibbonKeys>(highs.size(), [&](auto& lines) {
    return unlocked([&] { return vol::tarsel_ribbons::tarsel_ribbons_into(highs, lows, closes, *cfg, lines); });
  });
}

}  // namespace

// The common body of tarsel_width_percentile and twp (whose configuration
// must be passed: Config is then MustPass<"config", OptConfig>).
template <class Config = Arg<"config", OptConfig>>
PyObject* tarsel_width_percentile(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closes", SeriesArg> closes,
                                  Config config) {
  if (auto e = validate_bars(highs, lows, closes, "closes")) return raise_first(e);
  auto cfg = read_config<vol::TarselWidthPercentileConfig>(std::move(config));
  if (!cfg) return nullptr;
  return result_or_err(unlocked([&] { return vol::tarsel_width_percentile::tarsel_width_percentile(highs, lows, closes, *cfg); }));
}

}  // namespace velmora::indicators

namespace velmora::families {

std::span<const Binding> volatility() {
  namespace ind = velmora::indicators;
  namespace vol = indicators_core::volatility;
  return order::table<order::Family::volatility, declared::Declared<vol::Family>,
      declared::HandWritten<vol::AccelerationBands, &ind::acceleration_bands>,
      declared::HandWritten<vol::AnnualizedVolatility, &ind::annualized_volatility>,
      declared::HandWritten<vol::BollingerBandsWidth, &ind::bollinger_bands_width>,
      declared::HandWritten<vol::ChandelierExit, &ind::chandelier_exit>,
      declared::HandWritten<vol::DonchianChannel, &ind::donchian_channel>,
      declared::HandWritten<vol::KeltnerChannel, &ind::keltner_channel>,
      declared::HandWritten<vol::MaxDrawdown, &ind::max_drawdown>,
      declared::HandWritten<vol::MovingStandardDeviation, &ind::moving_standard_deviation>,
      declared::HandWritten<vol::ProjectionOscillator, &ind::projection_oscillator>,
      declared::HandWritten<vol::TtmSqueeze, &ind::ttm_squeeze>,
      declared::HandWritten<vol::UlcerIndex, &ind::ulcer_index>,
      declared::HandWritten<vol::TarselRibbons, &ind::tarsel_ribbons>,
      declared::HandWritten<vol::TarselWidthPercentile, &ind::tarsel_width_percentile<>, 0>,
      declared::HandWritten<vol::TarselWidthPercentile, &ind::tarsel_width_percentile<MustPass<"config", OptConfig>>, 1>>();
}

}  // namespace velmora::families
