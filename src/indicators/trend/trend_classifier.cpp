#include "indicators/trend/trend_classifier.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/config.hpp"
#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::trend_classifier {

namespace {

using velmora_core::JsonValue;

constexpr std::string_view kRecordName = "Bar";
constexpr std::size_t kBarFields = 6;
// Field order of the array form and of the missing-field search.
constexpr std::array<std::string_view, kBarFields> kBarKeys = {"timestamp", "open", "high", "low", "close", "volume"};

struct BarSlot {
  std::optional<double> value;
  bool required;
};

std::expected<void, std::string> read_slot(BarSlot& slot, const JsonValue& v) {
  if (!slot.required && v.is_null()) return {};
  auto r = velmora_core::read_f64(v);
  if (!r) return std::unexpected(std::move(r.error()));
  slot.value = *r;
  return {};
}

// Mean and population variance (both dividing by the count) of the
// close-to-close returns of `closes`; sums start from −0.0 in index order.
struct ReturnStats {
  double mean;
  double variance;
};

ReturnStats return_stats(std::span<const double> closes) {
  const std::size_t count = closes.size() - 1;
  std::vector<double> ret(count);
  for (std::size_t i = 0; i < count; ++i) ret[i] = (closes[i + 1] - closes[i]) / closes[i];
  const double cf = static_cast<double>(count);
  double sum = -0.0;
  for (double r : ret) sum += r;
  const double mean = sum / cf;
  double sq = -0.0;
  for (double r : ret) sq += (r - mean) * (r - mean);
  return {mean, sq / cf};
}

}  // namespace

std::expected<MarketBar, std::string> read_market_bar(const JsonValue& value) {
  std::array<BarSlot, kBarFields> slots{{{std::nullopt, false},
                                         {std::nullopt, true},
                                         {std::nullopt, true},
                                         {std::nullopt, true},
                                         {std::nullopt, true},
                                         {std::nullopt, false}}};
  if (value.is_object()) {
    // Entries in key byte order; keys the record does not have are skipped.
    for (const auto& [key, v] : value.as_object()) {
      const auto it = std::find(kBarKeys.begin(), kBarKeys.end(), key);
      if (it == kBarKeys.end()) continue;
      if (auto r = read_slot(slots[static_cast<std::size_t>(it - kBarKeys.begin())], v); !r) {
        return std::unexpected(std::move(r.error()));
      }
    }
    for (std::size_t i = 0; i < kBarFields; ++i) {
      if (slots[i].required && !slots[i].value) return std::unexpected(velmora_core::missing_field_reason(kBarKeys[i]));
    }
  } else if (value.is_array()) {
    const auto& a = value.as_array();
    for (std::size_t i = 0; i < kBarFields; ++i) {
      if (i >= a.size()) return std::unexpected(velmora_core::too_short_reason(a.size(), kRecordName, kBarFields));
      if (auto r = read_slot(slots[i], a[i]); !r) return std::unexpected(std::move(r.error()));
    }
    if (a.size() > kBarFields) return std::unexpected(velmora_core::too_long_reason(a.size()));
  } else {
    return std::unexpected(velmora_core::wrong_type_reason(value, "struct " + std::string(kRecordName)));
  }
  return MarketBar{slots[0].value, *slots[1].value, *slots[2].value, *slots[3].value, *slots[4].value,
                   slots[5].value};
}

MarketRegime regime_of(TrendDirection trend, VolatilityLevel volatility) {
  return static_cast<MarketRegime>(static_cast<int>(trend) * 3 + static_cast<int>(volatility));
}

std::string_view text(TrendDirection trend) {
  switch (trend) {
    case TrendDirection::Bullish: return "bullish";
    case TrendDirection::Bearish: return "bearish";
    case TrendDirection::Sideways: break;
  }
  return "sideways";
}

std::string_view text(VolatilityLevel volatility) {
  switch (volatility) {
    case VolatilityLevel::Low: return "low";
    case VolatilityLevel::Medium: return "medium";
    case VolatilityLevel::High: break;
  }
  return "high";
}

std::string_view text(MarketRegime regime) {
  static constexpr std::array<std::string_view, 9> kTexts = {
      "bullish-low",  "bullish-medium",  "bullish-high",  "bearish-low",  "bearish-medium",
      "bearish-high", "sideways-low",    "sideways-medium", "sideways-high"};
  return kTexts[static_cast<std::size_t>(regime)];
}

Result<TrendAnalysis> classify_market_trend(std::span<const MarketBar> bars,
                                            std::optional<std::uint32_t> trailing_period_length) {
  const std::size_t n = bars.size();
  std::vector<double> closes(n);
  for (std::size_t i = 0; i < n; ++i) closes[i] = bars[i].close;
  // A NaN or infinite close would turn every statistic into NaN and report a
  // confident regime from it; refuse it instead.
  if (!detail::all_finite({closes})) return detail::non_finite_error();
  if (n < kMinBars) return kNeutral;

  const ReturnStats all = return_stats(closes);
  const double sigma = std::sqrt(all.variance);
  const double change = (closes[n - 1] - closes[0]) / closes[0];
  double drift = std::sqrt(static_cast<double>(n)) * sigma;
  if (drift == 0.0) drift = 0.0001;
  const double z = change / drift;

  TrendDirection trend = TrendDirection::Sideways;
  double trend_confidence = 0.0;
  if (std::fabs(z) < 1.0) {
    trend_confidence = 1.0 - std::fabs(z);
  } else {
    trend = z > 0.0 ? TrendDirection::Bullish : TrendDirection::Bearish;
    trend_confidence = (std::fabs(z) + (-1.0)) * 0.25 + 0.5;
    if (!(trend_confidence < 1.0)) trend_confidence = 1.0;
  }

  std::size_t window = 0;
  if (trailing_period_length) {
    window = *trailing_period_length;
  } else {
    const auto quarter = velmora_core::saturating_cast<std::size_t>(std::floor(static_cast<double>(n) * 0.25));
    window = quarter >= 11 ? quarter : 10;
  }
  const std::size_t trailing = std::min(window, n);
  if (trailing < 2) return kNeutral;

  const ReturnStats recent = return_stats(std::span<const double>(closes).subspan(n - trailing));
  const double sigma_recent = std::sqrt(recent.variance);
  const double ratio = all.variance == 0.0 ? 0.0 : sigma_recent / sigma;

  VolatilityLevel volatility = VolatilityLevel::High;
  double volatility_factor = 0.0;
  if (ratio < 0.7) {
    volatility = VolatilityLevel::Low;
    volatility_factor = std::min(1.0 - ratio, 1.0) * 2.0;
  } else if (ratio < 1.3) {
    volatility = VolatilityLevel::Medium;
    volatility_factor = 0.8;
  } else {
    volatility_factor = 0.5 * ratio;
    if (!(volatility_factor < 1.0)) volatility_factor = 1.0;
  }

  double intensity = (ratio + (-0.1)) / 2.9;
  if (intensity < 0.0) intensity = 0.0;
  if (intensity > 1.0) intensity = 1.0;

  TrendAnalysis out;
  out.regime = regime_of(trend, volatility);
  out.trend = trend;
  out.change = change;
  out.volatility = volatility;
  out.intensity = intensity;
  out.confidence = std::min(volatility_factor, trend_confidence);
  return out;
}

}  // namespace indicators_core::trend::trend_classifier
