// Module functions made from indicator declarations (indicators/declaration.hpp).
//
// A declaration with the standard body becomes the function
// "{id}({inputs...}, config=None)" (and the same under each alias that has
// a module function): it checks the input series (one: not empty; several:
// not empty and of equal length), reads the configuration, computes and
// writes the result (one float64 array, or a record of arrays under the
// declared keys; indicator errors as ValueError).
//
// A declaration whose body is written by hand is bound through it,
// `HandWritten<D, &body>`: the function's name comes from the declaration and its
// parameter list from the body's Arg<...> parameters, so both are stated
// once.
//
// A family's binding file lists its rows:
//
//   std::span<const Binding> momentum() {
//     return order::table<order::Family::momentum, Declared<mom::Family>, HandWritten<mom::Larsson, &larsson_fn>>();
//   }
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "indicators/declaration.hpp"
#include "python/args.hpp"
#include "python/indicator_io.hpp"
#include "python/module_order.hpp"

namespace velmora::declared {

namespace decl = indicators_core::declare;

// ---------------------------------------------------------------------------
// Texts made at compile time.

// A parameter of a signature text: its name and whether it is written "=None".
using Param = sig::Param;

// Writes "id(a, b, c=None)" to out (when not null); answers its length.
constexpr std::size_t write_signature(std::string_view id, const Param* params, std::size_t n, char* out) {
  std::size_t k = 0;
  auto put = [&](std::string_view s) {
    for (char c : s) {
      if (out != nullptr) out[k] = c;
      ++k;
    }
  };
  put(id);
  put("(");
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) put(", ");
    put(params[i].name);
    if (params[i].optional) put("=None");
  }
  put(")");
  return k;
}

// The signature text of Src (a type with constexpr `id` and `params`).
template <class Src>
consteval auto signature_text() {
  constexpr std::size_t n = write_signature(Src::id, Src::params.data(), Src::params.size(), nullptr);
  char text[n + 1]{};
  write_signature(Src::id, Src::params.data(), Src::params.size(), text);
  return FixedString<n + 1>(text);
}

template <class D, std::size_t K>
consteval auto input_name() {
  constexpr std::string_view name = D::inputs[K];
  char text[name.size() + 1]{};
  for (std::size_t i = 0; i < name.size(); ++i) text[i] = name[i];
  return FixedString<name.size() + 1>(text);
}

// The module function names of a declaration: its id (name 0) and the ids
// of its aliases that have a module function.
template <class D>
constexpr std::size_t name_count() {
  std::size_t n = 1;
  for (const decl::Alias& a : decl::aliases_of<D>()) n += a.module ? 1 : 0;
  return n;
}
template <class D>
constexpr std::array<std::string_view, name_count<D>()> names_of() {
  std::array<std::string_view, name_count<D>()> out{};
  out[0] = D::id;
  std::size_t n = 1;
  for (const decl::Alias& a : decl::aliases_of<D>()) {
    if (a.module) out[n++] = a.id;
  }
  return out;
}

// ---------------------------------------------------------------------------
// The standard body.

// Checks the inputs as the module functions do (one series: not empty;
// several: not empty, equal lengths, named in the message); false with the
// exception set. At most kMaxInputs series.
inline constexpr std::size_t kMaxInputs = 5;
bool inputs_valid(std::span<const std::span<const double>> series, std::span<const std::string_view> names);
// The same, answering at once for the common inputs: all as long as the
// first, which is not empty.
template <std::size_t N>
bool inputs_valid(const std::array<std::span<const double>, N>& series, std::span<const std::string_view> names) {
  const std::size_t n = series[0].size();
  bool plain = n != 0;
  for (std::size_t i = 1; i < N; ++i) plain = plain && series[i].size() == n;
  return plain || inputs_valid(std::span<const std::span<const double>>(series), names);
}

// Computes D over `args` (the input series, then the configuration if D
// has one) and writes the result; n is the length of the first series.
template <class D, class... A>
PyObject* compute_and_write(std::size_t n, const A&... args) {
  if constexpr (requires { D::compute_into; }) {
    // A heavy computation writes into the arrays without the lock: they are
    // new, and no Python code sees them before the call returns.
    auto into = [&](auto& out) {
      if constexpr (decl::heavy_of<D>()) {
        return unlocked([&] { return D::compute_into(args..., out); });
      } else {
        return D::compute_into(args..., out);
      }
    };
    if constexpr (requires { D::outputs.size(); }) {
      return indicators::record_written<D::outputs>(n, into);
    } else {
      return convert::f64_written(n, [&](std::span<double> out) { return into(out); }, indicators::indicator_error);
    }
  } else {
    auto compute = [&] { return D::compute(args...); };
    auto result = decl::heavy_of<D>() ? unlocked(compute) : compute();
    using R = decltype(result);
    if constexpr (std::is_same_v<R, indicators_core::Series>) {
      return convert::f64_out(std::move(result));
    } else if constexpr (std::is_same_v<R, indicators_core::Result<indicators_core::Series>>) {
      return indicators::result_or_err(std::move(result));
    } else {
      auto record = [&](auto&& value) {
        return [&]<std::size_t... J>(std::index_sequence<J...>) {
          return indicators::record_out(
              {indicators::NamedField(D::outputs[J].key, std::move(value.*(D::outputs[J].member)))...});
        }(std::make_index_sequence<D::outputs.size()>{});
      };
      if constexpr (requires { result.has_value(); }) {
        if (!result) return indicators::indicator_error(result.error());
        return record(std::move(*result));
      } else {
        return record(std::move(result));
      }
    }
  }
}

template <class D>
inline constexpr bool configured = requires { typename D::Config; };

template <class D, class = std::make_index_sequence<D::inputs.size()>>
struct Standard;

template <class D, std::size_t... I>
struct Standard<D, std::index_sequence<I...>> {
  static_assert(sizeof...(I) >= 1 && sizeof...(I) <= kMaxInputs, "a standard body reads one to five series");
  // The arguments are taken by reference: they stay where the dispatcher
  // converted them, for the whole call.
  static PyObject* with_config(Arg<input_name<D, I>(), SeriesArg>&&... in, Arg<"config", OptConfig>&& config) {
    const std::array<std::span<const double>, sizeof...(I)> series{std::span<const double>(in)...};
    if (!inputs_valid(series, D::inputs)) return nullptr;
    auto cfg = indicators::read_config<typename D::Config>(std::move(config));
    if (!cfg) return nullptr;
    return compute_and_write<D>(series[0].size(), series[I]..., *cfg);
  }
  static PyObject* without_config(Arg<input_name<D, I>(), SeriesArg>&&... in) {
    const std::array<std::span<const double>, sizeof...(I)> series{std::span<const double>(in)...};
    if (!inputs_valid(series, D::inputs)) return nullptr;
    return compute_and_write<D>(series[0].size(), series[I]...);
  }
  static constexpr auto body = [] {
    if constexpr (configured<D>) {
      return &with_config;
    } else {
      return &without_config;
    }
  }();

  template <std::size_t A>
  struct Signature {
    static constexpr std::string_view id = names_of<D>()[A];
    static constexpr auto params = [] {
      if constexpr (configured<D>) {
        return std::array<Param, sizeof...(I) + 1>{Param{D::inputs[I]}..., Param{"config", true}};
      } else {
        return std::array<Param, sizeof...(I)>{Param{D::inputs[I]}...};
      }
    }();
  };
};

template <class A>
inline constexpr Param param_of = Param{A::name, !A::required};

// The parameters of a hand-written body, read from its Arg<...> parameters.
template <auto Fn>
inline constexpr auto body_params = []<class... P>(std::tuple<P...>*) {
  return std::array<Param, sizeof...(P)>{param_of<P>...};
}(static_cast<typename args::FnTraits<decltype(Fn)>::Args*>(nullptr));

template <class D, auto Fn, std::size_t A>
struct HandWrittenSignature {
  static constexpr std::string_view id = names_of<D>()[A];
  static constexpr auto params = body_params<Fn>;
};

template <class D, template <std::size_t> class Sig, auto Fn, std::size_t... A>
void add_bindings(std::vector<Binding>& out, std::index_sequence<A...>) {
  constexpr Work work = decl::windowed_of<D>() ? Work::windowed
                        : decl::scaled_of<D>() ? Work::scaled
                        : decl::heavy_of<D>()  ? Work::heavy
                                               : Work::light;
  (out.push_back(bind<signature_text<Sig<A>>(), Fn, work>()), ...);
}

template <class D>
struct StandardRows {
  template <std::size_t A>
  using Sig = typename Standard<D>::template Signature<A>;
  static void add(std::vector<Binding>& out) {
    add_bindings<D, Sig, Standard<D>::body>(out, std::make_index_sequence<name_count<D>()>{});
  }
};

// ---------------------------------------------------------------------------
// Family table rows.

// Every declaration of the family with the standard body, under its id and
// its module aliases.
template <class Family>
struct Declared;

// True when the module order names exactly the module functions of X: its
// id and module aliases when it has a body, none of them otherwise. With
// the family tables' own check this binds every declared function once.
template <class X>
consteval bool listed_as_declared() {
  const bool bound = decl::body_of<X>() != decl::Body::none;
  for (std::string_view name : names_of<X>()) {
    if (order::in_module_order(name) != bound) return false;
  }
  return true;
}

template <class... D>
struct Declared<decl::Family<D...>> {
  static_assert((listed_as_declared<D>() && ...),
                "a declaration with a module function is missing from the module order, or one without is in it");
  template <class X>
  static constexpr auto names_if_standard() {
    if constexpr (decl::body_of<X>() == decl::Body::standard) {
      return names_of<X>();
    } else {
      return std::array<std::string_view, 0>{};
    }
  }
  static constexpr auto names = order::join_names(names_if_standard<D>()...);

  static void add(std::vector<Binding>& out) {
    auto one = [&]<class X>(X*) {
      if constexpr (decl::body_of<X>() == decl::Body::standard) StandardRows<X>::add(out);
    };
    (one(static_cast<D*>(nullptr)), ...);
  }
};

// The hand-written body Fn of the declaration D, under its id and its module
// aliases (all names), or under the one name `Name` (an index of names_of).
inline constexpr std::size_t kAllNames = static_cast<std::size_t>(-1);

template <class D, auto Fn, std::size_t Name = kAllNames>
struct HandWritten {
  static_assert(decl::body_of<D>() == decl::Body::custom, "a hand-written body is bound to a custom declaration");
  static constexpr auto names = [] {
    if constexpr (Name == kAllNames) {
      return names_of<D>();
    } else {
      return std::array<std::string_view, 1>{names_of<D>()[Name]};
    }
  }();

  template <std::size_t A>
  using Sig = HandWrittenSignature<D, Fn, A>;
  static void add(std::vector<Binding>& out) {
    if constexpr (Name == kAllNames) {
      add_bindings<D, Sig, Fn>(out, std::make_index_sequence<name_count<D>()>{});
    } else {
      add_bindings<D, Sig, Fn>(out, std::index_sequence<Name>{});
    }
  }
};

}  // namespace velmora::declared
