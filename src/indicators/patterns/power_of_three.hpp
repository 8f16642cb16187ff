// Power of three: accumulation in a tight range, a false break beyond one
// side (manipulation), then a close beyond the other side (distribution).
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>
#include <span>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::patterns::power_of_three {

inline constexpr std::uint32_t default_accumulation_period = 20;
inline constexpr double default_accumulation_threshold = 0.015;
inline constexpr double default_manipulation_threshold = 0.005;
inline constexpr std::uint32_t default_manipulation_bars = 5;

// At bar i the manipulation window is the B bars i-B .. i-1 and the
// accumulation window the A bars before it. +1 when the manipulation dipped
// below the range low by more than M, the previous close is back inside the
// range and the close breaks above the range high; -1 for the mirror case.
// Zeros when n <= A + B, accumulation_threshold <= 0 or M < 0. Errors:
// LengthMismatch (lows, then closes, against highs).
Result<Series> power_of_three(SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<std::uint32_t> accumulation_period = std::nullopt,
                              std::optional<double> accumulation_threshold = std::nullopt,
                              std::optional<double> manipulation_threshold = std::nullopt,
                              std::optional<std::uint32_t> manipulation_bars = std::nullopt);
// The same signals written into `out` (highs.size() slots); same error,
// checked before anything is written.
std::optional<IndicatorError> power_of_three_into(SeriesView highs, SeriesView lows, SeriesView closes,
                                                  std::optional<std::uint32_t> accumulation_period,
                                                  std::optional<double> accumulation_threshold,
                                                  std::optional<double> manipulation_threshold,
                                                  std::optional<std::uint32_t> manipulation_bars,
                                                  std::span<double> out);

// The parameters of `power_of_three` (defaults, registry schema).
inline constexpr std::array params{
    velmora_core::param<std::uint32_t>("accumulationPeriod").fallback(default_accumulation_period)
        .means("Bars of the accumulation range"),
    velmora_core::param<double>("accumulationThreshold").fallback(default_accumulation_threshold)
        .means("Largest height of the accumulation range, as a fraction of its mid-price"),
    velmora_core::param<double>("manipulationThreshold").fallback(default_manipulation_threshold)
        .means("Least dip (or rise) beyond the range in the manipulation window, as a fraction of the range's edge"),
    velmora_core::param<std::uint32_t>("manipulationBars").fallback(default_manipulation_bars)
        .means("Bars of the manipulation window")};

}  // namespace indicators_core::patterns::power_of_three

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct PowerOfThree {
  static constexpr std::string_view id = "power_of_three";
  static constexpr std::string_view name = "Power of Three (AMD)";
  static constexpr std::string_view description =
      "Accumulation, manipulation and distribution: a tight range, a false break and a reversal";
  static constexpr const auto& params = power_of_three::params;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 2> aliases{
      declare::Alias("po3").named("PO3").without_function(),
      declare::Alias("amd").named("AMD").without_function()};
};

}  // namespace indicators_core::patterns
