// The static record every technical strategy contributes, and the generic
// code that derives its operations from one compact definition.
//
// A definition is a struct with
//
//   using Config = SomeConfig;                     // a field-table record
//   static constexpr std::string_view id, name, category, description;
//   static constexpr std::array<std::string_view, N> timeframes;
//   static constexpr SeriesSet reads;              // e.g. series::closes | series::volumes
//   static constexpr std::string_view bounds;      // optional: stored bounds text
//   static constexpr std::array<KeyMeaning, N> meanings;  // optional: what keys of a
//                                                  // shared record mean here
//   static Config defaults();                      // every field at its default
//   static StrategyResult<SignalSeries> run(const StrategyInput&, const Config&);
//
// `reads` names every series of the input the run looks at, the closes
// always among them: the runner hands the run only those (the others are
// absent), so a series read but not declared would be seen as missing.
//
// `run` receives the record with every unset field replaced by its default.
// A strategy whose checks depend on whether a configuration was given at all
// declares instead
//
//   static StrategyResult<SignalSeries> run_given(const StrategyInput&, const std::optional<Config>&);
//
// and resolves the fields itself (`resolve_config`). `describe<D>()` turns the
// definition into its descriptor: the run operation reads the configuration
// with the fixed messages, the defaults operation writes the defaults
// document, the schema operation builds the JSON Schema text once.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/config.hpp"
#include "core/json.hpp"
#include "core/meanings.hpp"
#include "strategies/framework/error.hpp"
#include "strategies/framework/types.hpp"

namespace strategies_core {

// The default timeframes of most strategies (intraday) and of the slower
// ones (swing), named once for every definition.
inline constexpr std::array<std::string_view, 3> kIntradayTimeframes{"15m", "1h", "4h"};
inline constexpr std::array<std::string_view, 3> kSwingTimeframes{"1h", "4h", "1d"};

// Stored optimisation bounds that several definitions share: a period of 5
// to 50 bars; a period of 5 to 30 bars with overbought and oversold levels.
inline constexpr std::string_view kPeriodBounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0}
	])";
inline constexpr std::string_view kPeriodLevelBounds = R"([
		{"param_name": "period", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "overbought", "min": 60.0, "max": 90.0, "step": 5.0},
		{"param_name": "oversold", "min": 10.0, "max": 40.0, "step": 5.0}
	])";

using DefaultsFn = velmora_core::JsonValue (*)();
using SchemaFn = std::string_view (*)();

struct StrategyDescriptor {
  std::string_view id;
  std::string_view name;
  std::string_view category;
  std::span<const std::string_view> default_timeframes;
  std::string_view description;
  RunFn run;
  SeriesSet reads;
  DefaultsFn defaults;
  SchemaFn params_schema;
  // {key, meaning} of every configuration key, for the reference
  // (core/meanings.hpp); never published.
  std::span<const velmora_core::KeyMeaning> meanings;
  std::string_view output = "signal";
};

// A descriptor as the module that owns it hands it to the registration table.
using DescriptorFn = const StrategyDescriptor& (*)();

// The Config error of a refused configuration:
// "Invalid config for {record}: {reason}".
StrategyError invalid_strategy_config(std::string_view record, const std::string& reason);

// Reads an optional configuration into C (velmora_core::read_optional_config);
// a failure becomes the Config error "Invalid config for {C}: {reason}".
template <velmora_core::ConfigRecord C>
StrategyResult<std::optional<C>> read_strategy_config(const std::optional<velmora_core::JsonValue>& config) {
  auto r = velmora_core::read_optional_config<C>(config);
  if (!r) return std::unexpected(invalid_strategy_config(C::name, r.error()));
  return std::move(*r);
}

// Every unset field of `given` takes its value from `defaults` (a given
// record handed over is moved, its long lists with it).
template <velmora_core::ConfigRecord C>
C resolve_config(std::optional<C> given, C defaults) {
  if (!given) return defaults;
  C out = std::move(*given);
  velmora_core::fill_unset_fields(velmora_core::field_slots(out), velmora_core::field_slots(std::as_const(defaults)));
  return out;
}

// The defaults document: {"optimization_bounds": ..., "params": ...}.
// Bounds come from a stored JSON text (null when it does not parse), or are an
// empty list for a strategy that stores none.
velmora_core::JsonValue defaults_document(velmora_core::JsonValue params, std::optional<std::string_view> bounds_text);

// The definition of a descriptor, text for text.
StrategyDefinition definition_of(const StrategyDescriptor& d);
// The definition of these texts, copied.
StrategyDefinition definition_of(std::string_view id, std::string_view name, std::string_view category,
                                 std::span<const std::string_view> default_timeframes, std::string_view description);

namespace detail {

// config.reset(), compiled once.
void release(std::optional<velmora_core::JsonValue>& config);

template <class D>
StrategyResult<SignalSeries> run_wrapped(const StrategyInput& input, std::optional<velmora_core::JsonValue> config) {
  using C = typename D::Config;
  auto given = read_strategy_config<C>(config);
  release(config);
  if (!given) return std::unexpected(std::move(given.error()));
  if constexpr (requires { D::run_given(input, *given); }) {
    return D::run_given(input, *given);
  } else {
    return D::run(input, resolve_config<C>(std::move(*given), D::defaults()));
  }
}

template <class D>
velmora_core::JsonValue defaults_of() {
  std::optional<std::string_view> bounds;
  if constexpr (requires { D::bounds; }) bounds = D::bounds;
  return defaults_document(velmora_core::config_to_json(D::defaults()), bounds);
}

// The meanings a definition states for keys of a shared record (none when
// it states none).
template <class D>
constexpr std::span<const velmora_core::KeyMeaning> own_meanings() {
  if constexpr (requires { D::meanings; }) {
    return D::meanings;
  } else {
    return {};
  }
}

// The meaning of every key of record C as definition D reads it; a key
// without one does not compile.
template <class D, class C>
inline constexpr auto meanings_of = velmora_core::key_meanings(C::fields(), own_meanings<D>());

template <class D>
std::string_view schema_of() {
  // Built on the first request under the static-initialisation guard, then
  // kept for the life of the process.
  static const std::string text = velmora_core::config_schema_text<typename D::Config>(D::Config::doc);
  return text;
}

}  // namespace detail

template <class D>
constexpr StrategyDescriptor describe() {
  static_assert(D::reads.contains(series::closes), "every strategy reads the closes");
  return StrategyDescriptor{
      D::id,
      D::name,
      D::category,
      std::span<const std::string_view>(D::timeframes),
      D::description,
      &detail::run_wrapped<D>,
      D::reads,
      &detail::defaults_of<D>,
      &detail::schema_of<D>,
      detail::meanings_of<D, typename D::Config>,
      "signal",
  };
}

}  // namespace strategies_core
