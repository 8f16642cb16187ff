// Series validation shared by the module functions. Each check answers the
// message of the first failure (raise it with raise_first) or nothing.
#pragma once

#include <initializer_list>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "python/python.hpp"

namespace velmora::validation {

struct NamedSeries {
  std::span<const double> series;
  std::string_view name;
};

// First series must be non-empty; every later one non-empty and as long as
// the first: "{name} must not be empty", "{name} has length {len}, expected {first_len}".
std::optional<std::string> validate_arrays(std::initializer_list<NamedSeries> series);

// The same checks over a list whose length is known only at run time.
std::optional<std::string> validate_array_list(std::span<const NamedSeries> series);

// The bars of an indicator as validate_arrays checks them: highs, lows, then
// the closes under the name the function gives them ("closes" or
// "closings"), then the volumes where it takes them.
std::optional<std::string> validate_bars(std::span<const double> highs, std::span<const double> lows,
                                         std::span<const double> closes, std::string_view closes_name);
std::optional<std::string> validate_bars(std::span<const double> highs, std::span<const double> lows,
                                         std::span<const double> closings, std::span<const double> volumes);

// Raises ValueError with the message of a failed check (`failure` holds one)
// and answers nullptr, for a binding to return.
PyObject* raise_first(const std::optional<std::string>& failure);

// "{name} must not be empty" when length is 0.
std::optional<std::string> validate_non_empty(std::size_t length, std::string_view name);

// "{name} must be greater than zero" when value is 0.
std::optional<std::string> validate_positive(std::uint64_t value, std::string_view name);

// The same check for the positional parameter `A` (a module function's
// Arg) whose row in the parameter table `Params` declares `.positive()`:
// the table says which parameters refuse 0, the parameter gives the name.
template <const auto& Params, class A>
std::optional<std::string> validate_positive(const A&, std::uint64_t value) {
  static_assert(velmora_core::row(Params, A::name).must_be_positive,
                "the parameter's row in its table does not declare .positive()");
  return validate_positive(value, A::name);
}

}  // namespace velmora::validation
