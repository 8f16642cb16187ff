// The error of a technical strategy's run operation.
#pragma once

#include <expected>
#include <string>
#include <variant>

#include "indicators/error.hpp"

namespace strategies_core {

struct StrategyError {
  enum class Kind { Indicator, Validation, InsufficientData, VolumesRequired, Config, StrategyNotFound };

  Kind kind = Kind::Validation;
  indicators_core::IndicatorError indicator{};  // kinds 0..5, when kind == Indicator
  std::string detail;                           // the framework's own kinds

  static StrategyError from(indicators_core::IndicatorError e) { return {Kind::Indicator, std::move(e), {}}; }
  static StrategyError validation(std::string d) { return {Kind::Validation, {}, std::move(d)}; }
  static StrategyError insufficient_data(std::string d) { return {Kind::InsufficientData, {}, std::move(d)}; }
  static StrategyError volumes_required(std::string d) { return {Kind::VolumesRequired, {}, std::move(d)}; }
  static StrategyError config(std::string d) { return {Kind::Config, {}, std::move(d)}; }
  static StrategyError not_found(std::string d) { return {Kind::StrategyNotFound, {}, std::move(d)}; }

  // 0..5 for indicator errors (their own numbers), 6..10 for the others.
  std::size_t code() const;
  std::string message() const;
};

template <class T>
using StrategyResult = std::expected<T, StrategyError>;

}  // namespace strategies_core
