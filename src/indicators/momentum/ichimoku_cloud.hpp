// Ichimoku cloud: conversion and base lines, two forward-shifted leading
// spans and the backward-shifted lagging span.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/internal.hpp"
#include "indicators/lines.hpp"

namespace indicators_core::momentum {

inline constexpr std::uint32_t kIchimokuDefaultShort = 9;
inline constexpr std::uint32_t kIchimokuDefaultMedium = 26;
inline constexpr std::uint32_t kIchimokuDefaultLong = 52;
inline constexpr std::uint32_t kIchimokuDefaultClose = 26;

struct IchimokuCloudConfig {
  std::optional<std::uint32_t> short_period;  // key "short"
  std::optional<std::uint32_t> medium_period;  // key "medium"
  std::optional<std::uint32_t> long_period;  // key "long"
  std::optional<std::uint32_t> close_period;  // key "close"
  static constexpr std::string_view name = "IchimokuCloudConfig";
  static constexpr auto fields() {
    return std::array{
        velmora_core::field("short", &IchimokuCloudConfig::short_period, "Conversion line (tenkan) period")
            .fallback(kIchimokuDefaultShort)
            .positive(),
        velmora_core::field("medium", &IchimokuCloudConfig::medium_period,
                            "Base line (kijun) period and cloud displacement")
            .fallback(kIchimokuDefaultMedium)
            .positive(),
        velmora_core::field("long", &IchimokuCloudConfig::long_period, "Leading span B period")
            .fallback(kIchimokuDefaultLong)
            .positive(),
        velmora_core::field("close", &IchimokuCloudConfig::close_period, "Lagging span displacement")
            .fallback(kIchimokuDefaultClose)
            .positive()};
  }
};

// A series of `lead` zeros followed by `tail`: the leading spans are shifted
// forward by the medium window, which may be far longer than the data, so the
// zeros in front are counted rather than stored.
struct ShiftedSeries {
  std::size_t lead = 0;
  Series tail;

  std::size_t size() const { return lead + tail.size(); }
  bool empty() const { return size() == 0; }
  // Value at position i < size().
  double operator[](std::size_t i) const { return i < lead ? 0.0 : tail[i - lead]; }
};

struct IchimokuCloudResult {
  Series tenkan;        // n values, 0.0 before the short window is full
  Series kijun;         // n values, 0.0 before the medium window is full
  ShiftedSeries ssa;    // n + medium values, shifted forward by medium
  ShiftedSeries ssb;    // n + medium values, shifted forward by medium
  Series lagging_span;  // n values, closes shifted back by close, 0.0 at the end
};

// Midpoint (highest high + lowest low) / 2 of the window of `period` bars
// ending at each bar, NaN ignored; 0.0 before the window is full and
// everywhere for a period of 0. Lows at least as long as highs.
Series average_price_reducer(SeriesView highs, SeriesView lows, std::size_t period);

// Unequal or empty inputs give five empty series. Never fails.
IchimokuCloudResult ichimoku_cloud(SeriesView highs, SeriesView lows, SeriesView closes,
                                   const std::optional<IchimokuCloudConfig>& config = std::nullopt);

// The lead of zeros in front of both leading spans: the medium period.
std::size_t ichimoku_lead(const std::optional<IchimokuCloudConfig>& config);
// The five lines of ichimoku_cloud (inputs of equal length n >= 1) written
// into `lines`, n values each: tenkan, kijun, the leading spans A and B
// without their lead of zeros, the lagging span.
void ichimoku_cloud_into(SeriesView highs, SeriesView lows, SeriesView closes,
                         const std::optional<IchimokuCloudConfig>& config, Lines<InPlaceFinite, 5>& lines);

// The indicator as the registry and the module function state it. Its
// leading spans are shifted lines, written by a hand-made body.
struct IchimokuCloud {
  static constexpr std::string_view id = "ichimoku_cloud";
  static constexpr std::string_view name = "Ichimoku Cloud";
  static constexpr std::string_view description =
      "Ichimoku Kinko Hyo: conversion, base, leading spans A/B and lagging span";
  using Config = IchimokuCloudConfig;
  static constexpr declare::Body body = declare::Body::custom;
  static constexpr bool heavy = true;
  static constexpr std::array<declare::Alias, 1> aliases{declare::Alias("ichimoku").named("Ichimoku")};
};

}  // namespace indicators_core::momentum
