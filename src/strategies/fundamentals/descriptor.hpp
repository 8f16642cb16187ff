// The static record every fundamental, blended and portfolio strategy
// contributes, and the generic code that derives its documents from one
// compact definition.
//
// A definition is a struct in its family's header, beside the prototype of
// the strategy's computation:
//
//   struct BillMillerStrategy : Fundamental {          // or Blended
//     static constexpr auto run = &bill_miller_strategy;  // the computation
//     static constexpr std::string_view function = "bill_miller_strategy";
//     static constexpr std::string_view id = "bill-miller-contrarian-growth";
//     static constexpr std::string_view name = "Bill Miller Contrarian Growth";
//     static constexpr std::string_view description = "...";
//   };
//
// and may add
//
//   static constexpr std::array<std::string_view, N> timeframes;  // other than the family's
//   static constexpr std::string_view bounds;  // stored optimisation bounds text
//   static constexpr std::array<KeyMeaning, N> meanings;  // what keys of a shared
//                                              // record mean to this computation
//   using Published = SharedDefaults;  // publish the defaults of this record
//                                      // rather than those the computation reads
//
// The family base gives the category, the default timeframes and how the
// defaults are written. The configuration record is the computation's last
// parameter; its field table and `defaults()` give the published "params".
// A default set several strategies publish is named once beside its record
// (e.g. `value::InvestorChecklistDefaults`) and each of them says so.
//
// The definitions live in the family's header (the computation's prototype
// is all they need), listed once in table order:
//
//   using Family = fundamentals::Family<ValueStrategy, BillMillerStrategy, ...>;
//
// and the family's table.cpp hands that list out (`table_of`). The Python
// module functions are derived from the same list.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/config.hpp"
#include "core/json.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::fundamentals {

struct FundamentalDescriptor {
  std::string_view function;  // the strategy's Python function name
  std::string_view id;
  std::string_view name;
  std::string_view category;
  std::span<const std::string_view> default_timeframes;
  std::string_view description;
  DefaultsFn defaults;  // {"optimization_bounds", "params"}
  // {key, meaning} of every key of the record the computation reads, for
  // the reference (core/meanings.hpp); never published.
  std::span<const velmora_core::KeyMeaning> meanings;
};

// A descriptor as the file that defines it hands it to its family's table.
using DescriptorAccessor = const FundamentalDescriptor&();

// {"category", "default_timeframes", "description", "id", "name"}.
velmora_core::JsonValue metadata_document(const FundamentalDescriptor& d);

// Every unset field of `given` takes its default.
template <velmora_core::ConfigRecord C>
C resolved(const C& given) {
  return resolve_config<C>(given, C::defaults());
}

// The family bases.
struct Fundamental {
  static constexpr std::string_view category = "fundamental";
  static constexpr std::array<std::string_view, 2> timeframes{"1d", "1w"};
  static constexpr bool integer_params = true;  // whole-number defaults written as integers
};
struct Blended {
  static constexpr std::string_view category = "velmora";
  static constexpr std::array<std::string_view, 2> timeframes{"1d", "1w"};
  static constexpr bool integer_params = false;  // params as the field table writes them
};

// The configuration record a computation reads: its last parameter.
template <class F>
struct LastParameter;
template <class R, class... A>
struct LastParameter<R (*)(A...)> {
  using type = std::decay_t<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>;
};
template <auto Rule>
using ConfigOf = typename LastParameter<std::remove_cv_t<decltype(Rule)>>::type;

namespace detail {

template <class D>
struct PublishedRecord {
  using type = ConfigOf<D::run>;
};
template <class D>
  requires requires { typename D::Published; }
struct PublishedRecord<D> {
  using type = typename D::Published;
};

// {"optimization_bounds": the stored bounds text (or []), "params": the
// fields of the defaults record}, compiled once for every strategy.
velmora_core::JsonValue published_document(std::span<const velmora_core::ConstFieldSlot> defaults,
                                           bool integer_params, std::optional<std::string_view> bounds);

template <class D>
velmora_core::JsonValue defaults_of() {
  using C = typename PublishedRecord<D>::type;
  static_assert(velmora_core::ConfigRecord<C>);
  const C record = C::defaults();
  std::optional<std::string_view> bounds;
  if constexpr (requires { D::bounds; }) bounds = D::bounds;
  return published_document(velmora_core::field_slots(record), D::integer_params, bounds);
}

template <class D>
inline constexpr FundamentalDescriptor descriptor_of{
    D::function, D::id, D::name, D::category, std::span<const std::string_view>(D::timeframes),
    D::description, &defaults_of<D>, strategies_core::detail::meanings_of<D, ConfigOf<D::run>>,
};

}  // namespace detail

template <class D>
const FundamentalDescriptor& describe() {
  static_assert(velmora_core::ConfigRecord<ConfigOf<D::run>>, "a computation reads a configuration record last");
  return detail::descriptor_of<D>;
}

// The definitions of a family, in table order.
template <class... D>
struct Family {};

// The descriptors of a family's definitions, in its order.
template <class... D>
std::span<DescriptorAccessor* const> table_of(Family<D...>) {
  static constexpr DescriptorAccessor* rows[] = {&describe<D>...};
  return rows;
}

// The descriptors of each family, in table order.
namespace tables {
std::span<DescriptorAccessor* const> value();    // value strategies
std::span<DescriptorAccessor* const> quality();  // quality strategies
std::span<DescriptorAccessor* const> growth();   // growth, income, solvency and suite strategies
std::span<DescriptorAccessor* const> blended();  // blended and portfolio strategies
}  // namespace tables

// The descriptor of a strategy by its exact Python function name, searched
// in every family; nullptr when no family lists it.
const FundamentalDescriptor* find_descriptor(std::string_view function);

}  // namespace strategies_core::fundamentals
