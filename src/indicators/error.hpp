// The one error type of the indicator library.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace indicators_core {

struct InvalidPeriod { std::uint64_t period; };
struct InsufficientData { std::uint64_t required; std::uint64_t actual; };
struct LengthMismatch { std::string detail; };
struct NoInputs {};
struct UnknownIndicator { std::string name; };
struct Computation { std::string text; };

// Kinds numbered 0..5 in this order; the strategy error reuses the numbers.
struct IndicatorError {
  std::variant<InvalidPeriod, InsufficientData, LengthMismatch, NoInputs, UnknownIndicator, Computation> kind;

  std::size_t code() const { return kind.index(); }
  std::string message() const;
};

template <class T>
using Result = std::expected<T, IndicatorError>;

inline std::unexpected<IndicatorError> fail(auto kind) { return std::unexpected(IndicatorError{std::move(kind)}); }
inline std::unexpected<IndicatorError> computation_error(std::string text) {
  return std::unexpected(IndicatorError{Computation{std::move(text)}});
}

// The refusal of inputs holding NaN or an infinity.
inline constexpr std::string_view kNonFiniteText = "Input contains a non-finite value (NaN or Infinity)";
inline std::unexpected<IndicatorError> non_finite_error() { return computation_error(std::string(kNonFiniteText)); }

// The first series whose length differs from series 0, as a LengthMismatch
// ("Array at index {i} has length {len}, expected {expected}"); none when all
// lengths agree.
std::optional<IndicatorError> check_equal_lengths(std::initializer_list<std::span<const double>> series);

}  // namespace indicators_core
