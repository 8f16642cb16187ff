// Module functions of the volume indicators: accumulation/distribution and
// Chaikin money flow, on-balance volume, volume price trend, negative volume
// index, force index, ease of movement, money flow index, VWAP and anchored
// VWAP, volume profile and volume surge.
#include <array>
#include <cstddef>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "indicators/volume/family.hpp"
#include "python/declared.hpp"
#include "python/families.hpp"
#include "python/module_order.hpp"
#include "python/indicator_io.hpp"
#include "python/validation.hpp"

namespace velmora::indicators {

namespace vm = indicators_core::volume;

namespace {

using validation::raise_first;
using validation::validate_bars;

// Wraps the core volume indicators as Python-callable functions. Each function first checks its
// input series and raises the first error found. Where a parameter is optional, it is resolved
// against the indicator's declared default and checked. Results come back by one of three paths:
// f64_written sizes an array with the indicator's length function and fills it through the
// matching _into function; f64_out converts a finished result; the volume profile and surge
// functions allocate their arrays first and write into them directly. volume() binds each function
// to its declared indicator type.
std::optional<std::string> validate_closes_volumes(const SeriesArg& closings, const SeriesArg& volumes) {
  return validation::validate_arrays({{closings, "closings"}, {volumes, "volumes"}});
}

// ---------------------------------------------------------------------------
// Accumulation/distribution and Chaikin money flow

PyObject* accumulation_distribution_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows,
                                       Arg<"closings", SeriesArg> closings, Arg<"volumes", SeriesArg> volumes) {
  // When validate_bars finds a problem with the four series, raise_first turns its first message
  // into the returned failure, and nothing is computed.
  if (auto e = validate_bars(highs, lows, closings, volumes)) return raise_first(e);
  // The array is sized by accumulation_distribution_length before the lambda writes into its span,
  // so the length and _into functions must agree on the count for the same inputs.
  return convert::f64_written(vm::accumulation_distribution_length(highs, lows, closings, volumes), [&](std::span<double> out) {
    vm::accumulation_distribution_into(highs, lows, closings, volumes, out);
  });
}

PyObject* chaikin_money_flow_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                                Arg<"volumes", SeriesArg> volumes, Arg<"period", OptU32> period) {
  if (auto e = validate_bars(highs, lows, closings, volumes)) return raise_first(e);
  // An omitted period falls back to the indicator's default. validate_positive receives both the
  // optional and the resolved value, so a default period goes through the same check.
  const std::uint32_t p = period.value_or(vm::chaikin_money_flow::default_period);
  if (auto e = validation::validate_positive<vm::chaikin_money_flow::params>(period, p)) return raise_first(e);
  // The computation runs inside unlocked, the same wrapper volume_profile uses to fill its bins
  // without the lock. Conversion to a Python object happens only after it returns.
  return convert::f64_out(
      unlocked([&] { return vm::chaikin_money_flow::chaikin_money_flow(highs, lows, closings, volumes, p); }));
}

// ---------------------------------------------------------------------------
// Running indices

PyObject* obv_fn(Arg<"closings", SeriesArg> closings, Arg<"volumes", SeriesArg> volumes) {
  // OBV reads only closes and volumes, so this two-series check is used in place of validate_bars.
  if (auto e = validate_closes_volumes(closings, volumes)) return raise_first(e);
  return convert::f64_written(vm::obv::obv_length(closings, volumes),
                              [&](std::span<double> out) { vm::obv::obv_into(closings, volumes, out); });
}

PyObject* negative_volume_index_fn(Arg<"closings", SeriesArg> closings, Arg<"volumes", SeriesArg> volumes,
                                   Arg<"start", OptF64> start) {
  if (auto e = validate_closes_volumes(closings, volumes)) return raise_first(e);
  // start is passed on still optional; the core function decides what an absent start means.
  return convert::f64_out(vm::negative_volume_index::negative_volume_index(closings, volumes, start));
}

PyObject* force_index_fn(Arg<"closings", SeriesArg> closings, Arg<"volumes", SeriesArg> volumes,
                         Arg<"config", OptConfig> config) {
  if (auto e = validate_closes_volumes(closings, volumes)) return raise_first(e);
  // read_config consumes the config. Its result is tested twice: once for failure, and once,
  // inside, for whether a config was given at all.
  auto cfg = read_config<vm::FIConfig>(std::move(config));
  // An empty result means reading the config failed; the function returns nullptr without raising
  // anything of its own.
  if (!cfg) return nullptr;
  // The list form [0] passes the key test above.
  if (*cfg && (*cfg)->period == 0u) return raise_first(validation::validate_positive(0, "period"));
  // *cfg may hold no config; it is passed as is to both the length and _into functions, so they
  // see the same settings.
  return convert::f64_written(vm::force_index::force_index_length(closings, volumes, *cfg), [&](std::span<double> out) {
    vm::force_index::force_index_into(closings, volumes, *cfg, out);
  });
}

PyObject* ease_of_movement_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"volumes", SeriesArg> volumes,
                              Arg<"period", OptU32> period) {
  // Ease of movement reads highs, lows and volumes but no closes, so the three are validated by
  // name instead of through validate_bars.
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}, {volumes, "volumes"}})) {
    return raise_first(e);
  }
  const std::uint32_t p = period.value_or(vm::ease_of_movement::default_period);
  if (auto e = validation::validate_positive<vm::ease_of_movement::params>(period, p)) return raise_first(e);
  // The resolved period p, not the optional, goes to both the length and fill functions.
  return convert::f64_written(vm::ease_of_movement::ease_of_movement_length(highs, lows, volumes, p),
                              [&](std::span<double> out) {
                                vm::ease_of_movement::ease_of_movement_into(highs, lows, volumes, p, out);
                              });
}

// ---------------------------------------------------------------------------
// Anchored VWAP

constexpr std::uint32_t kAnchorDefault = velmora_core::row(vm::anchored_vwap::params, "anchorIndex").default_u32();

// anchor_index falls back to kAnchorDefault, which is read at compile time from the anchorIndex
// row of the params table. There is no range check here, so anchored_vwap receives the value as
// given.
PyObject* anchored_vwap_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"closings", SeriesArg> closings,
                           Arg<"volumes", SeriesArg> volumes, Arg<"anchor_index", OptU32> anchor_index) {
  if (auto e = validate_bars(highs, lows, closings, volumes)) return raise_first(e);
  return convert::f64_out(
      vm::anchored_vwap::anchored_vwap(highs, lows, closings, volumes, anchor_index.value_or(kAnchorDefault)));
}

// ---------------------------------------------------------------------------
// Volume profile and surge

// The MemoryError of a profile whose bins cannot be allocated.
PyObject* profile_too_large(std::uint32_t bins) {
  // The requested bin count goes into the message, so the caller sees which size could not be
  // allocated.
  PyErr_SetString(PyExc_MemoryError, ("cannot allocate a volume profile of " + std::to_string(bins) + " bins").c_str());
  return nullptr;
}

// The two series of the profile are written straight into the arrays the
// caller receives: allocated with the lock held once the bars have given
// the bin count, filled without it, so nothing of bins' size is copied
// while the lock is held.
PyObject* volume_profile_fn(Arg<"highs", SeriesArg> highs, Arg<"lows", SeriesArg> lows, Arg<"volumes", SeriesArg> volumes,
                            Arg<"bins", OptU32> bins) {
  // Closes are not read by the profile, so only these three series are validated.
  if (auto e = validation::validate_arrays({{highs, "highs"}, {lows, "lows"}, {volumes, "volumes"}})) {
    return raise_first(e);
  }
  const std::uint32_t b = bins.value_or(vm::volume_profile::default_bins);
  if (auto e = validation::validate_positive<vm::volume_profile::params>(bins, b)) return raise_first(e);
  // shape is an optional so it can be built inside the try block and still be used after it.
  std::optional<indicators_core::Result<vm::volume_profile::Shape>> shape;
  try {
    // Building the shape may throw bad_alloc for a large bin count (bins can reach 4294967295).
    // That case becomes the same MemoryError as a failed array allocation.
    shape.emplace(vm::volume_profile::shape(highs, lows, volumes, b));
  } catch (const std::bad_alloc&) {
    return profile_too_large(b);
  }
  // A shape holding an error becomes an indicator error; after this, (*shape)-> is safe to read.
  if (!*shape) return indicator_error(shape->error());
  // The one count from the shape sizes both arrays, so price levels and volumes pair up index by
  // index.
  const std::size_t count = (*shape)->count;
  std::span<double> level_data;
  std::span<double> volume_data;
  PyRef levels(convert::f64_new(count, level_data));
  // The second array is created only if the first succeeded; otherwise bin_volumes stays null and
  // leads into the branch below.
  PyRef bin_volumes(levels ? convert::f64_new(count, volume_data) : nullptr);
  if (!bin_volumes) {
    // A failure other than MemoryError stays raised as is. A MemoryError from either allocation is
    // cleared and replaced by the message naming the bin count.
    if (!PyErr_ExceptionMatches(PyExc_MemoryError)) return nullptr;
    PyErr_Clear();
    return profile_too_large(b);
  }
  // The bins are filled without the lock straight into the two arrays' storage. Only the three
  // node values come back by value.
  const vm::volume_profile::Nodes nodes = unlocked([&] {
    return vm::volume_profile::volume_profile_into(**shape, highs, lows, volumes, level_data, volume_data);
  });
  // The keys are in the same order as the values below; fixed_record pairs them by position.
  static constexpr std::array<std::string_view, 5> kKeys{"high_volume_node", "low_volume_node", "point_of_control",
                                                         "price_levels", "volumes"};
  // A node value that is not finite becomes None. release hands both arrays to the record, so the
  // PyRefs no longer hold them.
  std::array<PyObject*, 5> values{convert::finite_or_none(nodes.high_volume_node),
                                  convert::finite_or_none(nodes.low_volume_node),
                                  convert::finite_or_none(nodes.point_of_control), levels.release(),
                                  bin_volumes.release()};
  return fixed_record<kKeys>(values);
}

PyObject* volume_surge_fn(Arg<"volumes", SeriesArg> volumes, Arg<"config", OptConfig> config) {
  // Surge reads only volumes, so the only check is that they are non-empty.
  if (auto e = validation::validate_non_empty(volumes.size(), "volumes")) return raise_first(e);
  auto cfg = read_config<vm::VolumeSurgeConfig>(std::move(config));
  if (!cfg) return nullptr;
  // The flags are written straight into the array.
  std::span<bool> flags;
  // volume_surge_length sizes the boolean array, and flags is set to span its storage.
  PyObject* arr = convert::bool_new(vm::volume_surge::volume_surge_length(volumes, *cfg), flags);
  // A null array means allocation failed; the function returns nullptr at once, so flags is never
  // written.
  if (arr == nullptr) return nullptr;
  // Unlike the profile, the flags are filled here without unlocked.
  vm::volume_surge::volume_surge_into(volumes, *cfg, flags);
  return arr;
}

}  // namespace

}  // namespace velmora::indicators

namespace velmora::families {

// Builds the volume family's binding table. Declared<vm::Family> comes first, then each
// HandWritten entry attaches one function above to its declared indicator type. The entries are
// listed alphabetically by type.
std::span<const Binding> volume() {
  using namespace velmora::indicators;
  namespace vm = indicators_core::volume;
  return order::table<order::Family::volume, declared::Declared<vm::Family>,
                      declared::HandWritten<vm::AccumulationDistribution, &accumulation_distribution_fn>,
                      declared::HandWritten<vm::AnchoredVwap, &anchored_vwap_fn>,
                      declared::HandWritten<vm::ChaikinMoneyFlow, &chaikin_money_flow_fn>,
                      declared::HandWritten<vm::EaseOfMovement, &ease_of_movement_fn>,
                      declared::HandWritten<vm::ForceIndex, &force_index_fn>,
                      declared::HandWritten<vm::NegativeVolumeIndex, &negative_volume_index_fn>,
                      declared::HandWritten<vm::Obv, &obv_fn>, declared::HandWritten<vm::VolumeProfile, &volume_profile_fn>,
                      declared::HandWritten<vm::VolumeSurge, &volume_surge_fn>>();
}

}  // namespace velmora::families
