/*
 * Implements the checks declared in the header. Each one builds the message of the first rule that
 * fails, or answers std::nullopt when every rule holds. raise_first hands such a message to
 * convert::err for a binding to return. All the series checks go through validate_array_list,
 * which measures every later series against the length of the first one.
 */
#include "python/validation.hpp"

#include <cstdint>

#include "python/convert.hpp"

namespace velmora::validation {

// The list's elements stay alive for the whole call, so a span over them is valid while
// validate_array_list runs.
std::optional<std::string> validate_arrays(std::initializer_list<NamedSeries> series) {
  return validate_array_list(std::span<const NamedSeries>(series.begin(), series.size()));
}

// Reports only the first failure, in list order. For example, highs of 5 and lows of 4 gives "lows
// has length 4, expected 5".
std::optional<std::string> validate_array_list(std::span<const NamedSeries> series) {
  // An empty list has nothing to check and passes.
  if (series.empty()) return std::nullopt;
  const auto& first = *series.begin();
  // The first series is the length reference, so it is checked for emptiness on its own.
  if (first.series.empty()) return std::string(first.name) + " must not be empty";
  for (auto it = series.begin() + 1; it != series.end(); ++it) {
    // Each later series is checked for emptiness before its length, so an empty one reports "must
    // not be empty", not a length mismatch.
    if (it->series.empty()) return std::string(it->name) + " must not be empty";
    if (it->series.size() != first.series.size()) {
      return std::string(it->name) + " has length " + std::to_string(it->series.size()) + ", expected " +
             std::to_string(first.series.size());
    }
  }
  return std::nullopt;
}

// Closes take the caller's name, so the messages say "closes" or "closings" as the Python
// parameter does.
std::optional<std::string> validate_bars(std::span<const double> highs, std::span<const double> lows,
                                         std::span<const double> closes, std::string_view closes_name) {
  return validate_arrays({{highs, "highs"}, {lows, "lows"}, {closes, closes_name}});
}

// The volume form always names its third series "closings".
std::optional<std::string> validate_bars(std::span<const double> highs, std::span<const double> lows,
                                         std::span<const double> closings, std::span<const double> volumes) {
  return validate_arrays({{highs, "highs"}, {lows, "lows"}, {closings, "closings"}, {volumes, "volumes"}});
}

// `failure` must hold a message; it is dereferenced without a check.
PyObject* raise_first(const std::optional<std::string>& failure) { return convert::err(*failure); }

std::optional<std::string> validate_non_empty(std::size_t length, std::string_view name) {
  if (length == 0) return std::string(name) + " must not be empty";
  return std::nullopt;
}

// Takes a 64-bit value, so 32-bit periods widen without loss.
std::optional<std::string> validate_positive(std::uint64_t value, std::string_view name) {
  if (value == 0) return std::string(name) + " must be greater than zero";
  return std::nullopt;
}

}  // namespace velmora::validation
