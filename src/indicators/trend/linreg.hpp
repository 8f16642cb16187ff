// Rolling linear regression value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::linreg {

struct LinRegConfig {
  static constexpr std::uint32_t default_period = 14;
  static constexpr std::uint32_t default_offset = 0;

  std::optional<std::uint32_t> period;  // window length; 0 is refused
  std::optional<std::uint32_t> offset;  // bar of the window, counted from its oldest, where the line is read

  static constexpr std::string_view name = "LinRegConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("period", &LinRegConfig::period).fallback(default_period),
        velmora_core::field("offset", &LinRegConfig::offset).fallback(default_offset)
                          .means("Bar of the window the fitted line is read at, counted from its oldest bar")};
  }
};

// For every bar i ≥ p − 1 a least-squares line is fitted to the p values
// ending at i (x = bars before i, so the oldest has x = p − 1) and read at the
// window's bar `offset` counted from the oldest, i.e. at x = p − 1 − offset.
// An offset above p − 1 reads the line beyond bar i (extrapolation). NaN
// before p − 1, for p = 1, and when the series is shorter than p.
// Errors: InvalidPeriod(0), then Computation for a NaN or infinite value.
Result<Series> linreg(SeriesView values, const std::optional<LinRegConfig>& config = std::nullopt);
// linreg written into `out` (values.size() slots); the error, if any, leaves
// no result.
std::optional<IndicatorError> linreg_into(SeriesView values, const std::optional<LinRegConfig>& config,
                                          std::span<double> out);

}  // namespace indicators_core::trend::linreg

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct Linreg {
  static constexpr std::string_view id = "linreg";
  static constexpr std::string_view name = "Linear Regression";
  static constexpr std::string_view description = "Linear regression line over a period";
  static constexpr std::array<std::string_view, 1> inputs{"values"};
  using Config = linreg::LinRegConfig;
  static constexpr auto compute_into = &linreg::linreg_into;
  static constexpr bool heavy = true;
  static constexpr bool windowed = true;
};

}  // namespace indicators_core::trend
