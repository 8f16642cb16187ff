#include "indicators/trend/trend_classifier.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/config.hpp"
#include "core/numeric.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::trend_classifier {

namespace {

using velmora_core::JsonValue;

// The bar as an input record: field order of the array form and of the
// missing-field search; timestamp and volume optional.
struct BarRecord : MarketBar {
  static constexpr std::string_view name = "Bar";
  static constexpr auto record_fields() {
    using velmora_core::record_field;
    return std::array{record_field<&BarRecord::timestamp>("timestamp"), record_field<&BarRecord::open>("open"),
                      record_field<&BarRecord::high>("high"),           record_field<&BarRecord::low>("low"),
                      record_field<&BarRecord::close>("close"),         record_field<&BarRecord::volume>("volume")};
  }
};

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

// The first index i whose return (closes[i + 1] - closes[i]) / closes[i] is
// not finite; closes.size() when every return is finite.
std::size_t first_non_finite_return(std::span<const double> closes) {
  for (std::size_t i = 0; i + 1 < closes.size(); ++i) {
    if (!std::isfinite((closes[i + 1] - closes[i]) / closes[i])) return i;
  }
  return closes.size();
}

}  // namespace

std::expected<MarketBar, std::string> read_market_bar(const JsonValue& value) {
  // The record reader takes its value to move texts out of it; every field
  // of a bar is a number, which it only reads, so the value is handed over
  // as it is instead of as a copy.
  static_assert(std::is_trivially_copyable_v<MarketBar>, "a bar field the reader would move out of the value");
  auto r = velmora_core::read_record<BarRecord>(std::move(const_cast<JsonValue&>(value)));
  if (!r) return std::unexpected(std::move(r.error()));
  return static_cast<const MarketBar&>(*r);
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
  // A zero close, or closes far enough apart to overflow, make a return
  // non-finite and every statistic with it; refuse the input, naming the bar.
  if (const std::size_t bad = first_non_finite_return(closes); bad < n) {
    return computation_error("Close at index " + std::to_string(bad) +
                             " gives a non-finite return to the next close (a zero close or an overflow)");
  }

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
