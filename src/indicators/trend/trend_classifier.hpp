// Market trend classifier: trend direction and volatility level of a run of
// bars, from the closes alone.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "core/json.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"

namespace indicators_core::trend::trend_classifier {

// One price bar; only the close enters the classification.
struct MarketBar {
  std::optional<double> timestamp;  // epoch milliseconds
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
  std::optional<double> volume;
};

// Reads one bar from an object (keys "timestamp", "open", "high", "low",
// "close", "volume"; the first two optional and null-able, other keys
// skipped) or from an array of exactly six values in that order. Answers the
// reader's reason text on failure (records are named "struct Bar").
std::expected<MarketBar, std::string> read_market_bar(const velmora_core::JsonValue& value);

enum class TrendDirection : std::uint8_t { Bullish, Bearish, Sideways };
enum class VolatilityLevel : std::uint8_t { Low, Medium, High };

// The nine pairs of direction and volatility level, in this order.
enum class MarketRegime : std::uint8_t {
  BullishLow,
  BullishMedium,
  BullishHigh,
  BearishLow,
  BearishMedium,
  BearishHigh,
  SidewaysLow,
  SidewaysMedium,
  SidewaysHigh,
};

MarketRegime regime_of(TrendDirection trend, VolatilityLevel volatility);

std::string_view text(TrendDirection trend);        // "bullish", "bearish", "sideways"
std::string_view text(VolatilityLevel volatility);  // "low", "medium", "high"
std::string_view text(MarketRegime regime);         // "{trend}-{volatility}"

struct TrendAnalysis {
  MarketRegime regime = MarketRegime::SidewaysMedium;
  TrendDirection trend = TrendDirection::Sideways;
  double change = 0.0;  // relative change from the first to the last close
  VolatilityLevel volatility = VolatilityLevel::Medium;
  double intensity = 0.5;   // trailing-to-overall volatility ratio mapped onto 0..1
  double confidence = 0.3;  // smaller of the trend confidence and the volatility factor
};

// The result for too little data: sideways, medium, change 0, intensity 0.5,
// confidence 0.3.
inline constexpr TrendAnalysis kNeutral{};

inline constexpr std::size_t kMinBars = 10;

// Trend from z = change / (√n · σ) over all close-to-close returns (sideways
// while |z| < 1); volatility level from σ of the trailing returns over σ of
// all returns. The trailing window is `trailing_period_length` bars (0 and 1
// give the neutral result) or, when absent, ⌊n/4⌋ raised to 10 below 11.
// Fewer than 10 bars give the neutral result.
// Error: Computation "Input contains a non-finite value (NaN or Infinity)"
// when any close is NaN or infinite.
Result<TrendAnalysis> classify_market_trend(std::span<const MarketBar> bars,
                                            std::optional<std::uint32_t> trailing_period_length = std::nullopt);

// The parameters of `classify_market_trend` (defaults, registry schema).
inline constexpr std::array params{velmora_core::param<std::uint32_t>("trailingPeriodLength").fallback(10u)
                                       .means("Bars of the trailing window whose volatility is set against the whole "
                                              "series'")};

}  // namespace indicators_core::trend::trend_classifier

namespace indicators_core::trend {

// The indicator as the registry and the module function state it.
struct ClassifyMarketTrend {
  static constexpr std::string_view id = "classify_market_trend";
  static constexpr std::string_view name = "Market Trend Classifier";
  static constexpr std::string_view description = "Classifies trend direction, volatility and regime from price bars";
  static constexpr const auto& params = trend_classifier::params;
  static constexpr declare::Body body = declare::Body::custom;
};

}  // namespace indicators_core::trend
