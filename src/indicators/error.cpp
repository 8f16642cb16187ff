/*
 * Turns each kind of indicator error into readable text, and checks that several series share one
 * length. message visits the error's variant with one case per kind; check_equal_lengths compares
 * every series to the first.
 */
#include "indicators/error.hpp"

#include <optional>

namespace indicators_core {

std::string IndicatorError::message() const {
  struct Visitor {
    std::string operator()(const InvalidPeriod& e) const {
      return "Period must be greater than 0, got " + std::to_string(e.period);
    }
    std::string operator()(const InsufficientData& e) const {
      return "Input array must have at least " + std::to_string(e.required) + " elements, got " +
             std::to_string(e.actual);
    }
    std::string operator()(const LengthMismatch& e) const { return "Arrays must have equal length: " + e.detail; }
    std::string operator()(const NoInputs&) const { return "At least one array must be provided"; }
    std::string operator()(const UnknownIndicator& e) const { return "Unknown indicator: " + e.name; }
    std::string operator()(const Computation& e) const { return e.text; }
  };
  // std::visit calls the overload for the kind the variant holds; a Computation's text is passed
  // through unchanged.
  return std::visit(Visitor{}, kind);
}

std::optional<IndicatorError> check_equal_lengths(std::initializer_list<std::span<const double>> series) {
  // An empty list has nothing to compare, so it reports no error.
  if (series.size() == 0) return std::nullopt;
  // For lengths {5, 5, 4}, expected is 5, series 0 trivially matches itself, and index 2 fails:
  // "Array at index 2 has length 4, expected 5".
  const std::size_t expected = series.begin()->size();
  std::size_t i = 0;
  for (const auto& s : series) {
    if (s.size() != expected) {
      return IndicatorError{LengthMismatch{"Array at index " + std::to_string(i) + " has length " +
                                           std::to_string(s.size()) + ", expected " + std::to_string(expected)}};
    }
    ++i;
  }
  return std::nullopt;
}

}  // namespace indicators_core
