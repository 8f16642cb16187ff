// The declaration of an indicator: everything the registry and the module
// function of the indicator are made from, stated once beside its
// computation.
//
//   struct Rsi {
//     static constexpr std::string_view id = "rsi";
//     static constexpr std::string_view name = "RSI";
//     static constexpr std::string_view description = "Relative Strength Index";
//     static constexpr std::array<std::string_view, 1> inputs{"closings"};
//     using Config = RSIConfig;          // or `static constexpr const auto& params = table;`
//     static constexpr auto compute = &rsi;
//   };
//
// Members, all optional but id, name and description:
// - `inputs`: the names of the series the module function takes, in order;
// - `Config`: the configuration record (the schema text comes from its
//   field table), or `params`: the parameter table of a function that takes
//   positional parameters; neither: no schema;
// - `compute` (inputs..., config) -> Series, Result<Series>, a record or
//   Result<record>; or `compute_into` (inputs..., config, out) writing one
//   series (std::span<double>) or the K lines of a record
//   (Lines<InPlaceFinite, K>&), answering void or
//   std::optional<IndicatorError>;
// - `outputs`: the keys of a record result: {key, &Record::member} rows for
//   `compute`, the line keys in order for `compute_into`;
// - `aliases`: second names ({id, name, description, flags}; an empty name is
//   the indicator's, an empty description "Alias for {name}");
// - `body`: Body::custom when the module function's body is written by hand
//   (bound through the declaration, so its name is still this id),
//   Body::none when there is no module function; the standard body
//   otherwise: check the inputs, read the configuration, compute, write;
// - `heavy`: true when the computation is far more than a copy of its
//   inputs (its module function then runs it without the interpreter lock);
// - `windowed`: with `heavy`, true when the computation is a few additions
//   and multiplications per window value, so that it is heavy only over a
//   long window;
// - `scaled`: with `heavy`, true when the work grows with an integer
//   parameter as well as with the bars (bars x bins), so that it is heavy
//   also over few bars when that parameter is large.
//
// A family header lists the declarations of one registry category in
// registry order (`Family<...>`); the registry is made from those lists.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/config.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::declare {

// Where a registry row's params schema text comes from: the field table of
// a configuration record, the parameter table of a module function, or no
// schema (empty text).
struct Schema {
  std::string (*make)() = nullptr;
};

template <velmora_core::ConfigRecord R>
std::string config_params() {
  static constexpr auto fields = R::fields();  // evaluated (and its rows checked) at compile time
  return velmora_core::params_schema_of(fields);
}
template <const auto& Table>
std::string table_params() {
  return velmora_core::params_schema_of(Table);
}

template <velmora_core::ConfigRecord R>
inline constexpr Schema config{&config_params<R>};
template <const auto& Table>
inline constexpr Schema table{&table_params<Table>};
inline constexpr Schema kNone{};

// How the module function of a declaration is made.
enum class Body { standard, custom, none };

// A second name of an indicator: `Alias("cmo")`, with the changes
// `.named(display name)`, `.described(text)`, `.without_function()` (a
// registry row only) and `.listed_first()`.
struct Alias {
  std::string_view id;
  std::string_view name;         // empty: the indicator's display name
  std::string_view description;  // empty: "Alias for {the indicator's display name}"
  bool module = true;            // a module function of this name runs the indicator's body
  bool before = false;           // its registry row stands before the indicator's

  constexpr Alias() = default;
  constexpr explicit Alias(std::string_view alias_id) : id(alias_id) {}
  constexpr Alias named(std::string_view n) const {
    Alias a = *this;
    a.name = n;
    return a;
  }
  constexpr Alias described(std::string_view d) const {
    Alias a = *this;
    a.description = d;
    return a;
  }
  constexpr Alias without_function() const {
    Alias a = *this;
    a.module = false;
    return a;
  }
  constexpr Alias listed_first() const {
    Alias a = *this;
    a.before = true;
    return a;
  }
};

// One line of a record result.
template <class R>
struct Output {
  std::string_view key;
  Series R::*member;
};

// The declarations of one registry category, in registry order.
template <class... D>
struct Family {};

template <class D>
constexpr Body body_of() {
  if constexpr (requires { D::body; }) {
    return D::body;
  } else {
    return Body::standard;
  }
}

template <class D>
constexpr bool heavy_of() {
  if constexpr (requires { D::heavy; }) {
    return D::heavy;
  } else {
    return false;
  }
}

template <class D>
constexpr bool scaled_of() {
  if constexpr (requires { D::scaled; }) {
    static_assert(heavy_of<D>(), "a scaled declaration is heavy");
    return D::scaled;
  } else {
    return false;
  }
}

template <class D>
constexpr bool windowed_of() {
  if constexpr (requires { D::windowed; }) {
    static_assert(heavy_of<D>(), "a windowed declaration is heavy");
    return D::windowed;
  } else {
    return false;
  }
}

template <class D>
constexpr auto aliases_of() {
  if constexpr (requires { D::aliases; }) {
    return D::aliases;
  } else {
    return std::array<Alias, 0>{};
  }
}

template <class D>
constexpr Schema schema_of() {
  if constexpr (requires { typename D::Config; }) {
    return config<typename D::Config>;
  } else if constexpr (requires { D::params; }) {
    return table<D::params>;
  } else {
    return kNone;
  }
}

// One registry row as a family table yields it. `alias_of` is the display
// name of the indicator an alias row without its own description stands for.
struct Row {
  std::string_view id;
  std::string_view name;
  std::string_view category;
  std::string_view description;
  Schema schema;
  std::string_view alias_of{};
};

template <class D>
constexpr std::size_t row_count() {
  return 1 + aliases_of<D>().size();
}

// The rows of one declaration: the aliases declared `before`, the
// indicator, the other aliases.
template <class D>
constexpr std::array<Row, row_count<D>()> rows_of(std::string_view category) {
  std::array<Row, row_count<D>()> out{};
  constexpr auto aliases = aliases_of<D>();
  std::size_t n = 0;
  auto alias_row = [&](const Alias& a) {
    return Row{a.id, a.name.empty() ? D::name : a.name, category, a.description, schema_of<D>(),
               a.description.empty() ? D::name : std::string_view()};
  };
  for (const Alias& a : aliases) {
    if (a.before) out[n++] = alias_row(a);
  }
  out[n++] = Row{D::id, D::name, category, D::description, schema_of<D>()};
  for (const Alias& a : aliases) {
    if (!a.before) out[n++] = alias_row(a);
  }
  return out;
}

// The rows of several lists, one list after the other.
template <std::size_t... N>
constexpr auto join(const std::array<Row, N>&... parts) {
  std::array<Row, (N + ... + 0)> out{};
  std::size_t n = 0;
  auto append = [&](const auto& rows) {
    for (const Row& r : rows) out[n++] = r;
  };
  (append(parts), ...);
  return out;
}

// The rows of a family: its declarations' rows in family order.
template <class... D>
constexpr auto rows_of(Family<D...>, std::string_view category) {
  return join(rows_of<D>(category)...);
}

}  // namespace indicators_core::declare
