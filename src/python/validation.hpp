// Series validation shared by the module functions. Each check answers the
// message of the first failure (raise it with convert::err) or nothing.
#pragma once

#include <initializer_list>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::validation {

struct NamedSeries {
  std::span<const double> series;
  std::string_view name;
};

// First series must be non-empty; every later one non-empty and as long as
// the first: "{name} must not be empty", "{name} has length {len}, expected {first_len}".
std::optional<std::string> validate_arrays(std::initializer_list<NamedSeries> series);

// "{name} must not be empty" when length is 0.
std::optional<std::string> validate_non_empty(std::size_t length, std::string_view name);

// "{name} must be greater than zero" when value is 0.
std::optional<std::string> validate_positive(std::uint64_t value, std::string_view name);

}  // namespace velmora::validation
