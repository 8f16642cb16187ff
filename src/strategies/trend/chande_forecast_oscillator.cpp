// Chande forecast oscillator strategy: the close's percentage distance from a
// rolling least-squares forecast; falling below the oversold level buys,
// rising above the overbought level sells.
#include <cmath>
#include <vector>

#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// cfo[k] = (close − forecast) / close · 100 (0 for a zero close), the
// forecast at bar k read from the line fitted by least squares through bars
// max(0, k − period) .. k with x = the bar index. The four sums move with the
// window: the newest bar is added before the fit, the oldest taken out after
// it.
std::vector<double> rolling_forecast_oscillator(SeriesView closes, std::size_t period) {
  const std::size_t n = closes.size();
  std::vector<double> cfo(n, 0.0);
  double sy = 0.0;
  double sx = 0.0;
  double sxx = 0.0;
  double sxy = 0.0;
  std::size_t count = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double x = static_cast<double>(k);
    const double y = closes[k];
    sy += y;
    sx += x;
    sxx += x * x;
    sxy += x * y;
    ++count;

    double forecast = y;
    if (count >= 2) {
      const double c = static_cast<double>(count);
      const double d = c * sxx - sx * sx;
      if (std::fabs(d) > 1e-10) {
        const double slope = (c * sxy - sy * sx) / d;
        const double intercept = (sy - slope * sx) / c;
        forecast = intercept + slope * x;
      }
    }
    if (y != 0.0) cfo[k] = (y - forecast) / y * 100.0;

    if (count > period) {
      const double old_x = static_cast<double>(k - period);
      const double old_y = closes[k - period];
      sy -= old_y;
      sx -= old_x;
      sxx -= old_x * old_x;
      sxy -= old_x * old_y;
      --count;
    }
  }
  return cfo;
}

struct ChandeForecastOscillator {
  using Config = configs::ChandeForecastOscillatorConfig;
  static constexpr std::string_view id = "chande_forecast_oscillator";
  static constexpr std::string_view name = "Chande Forecast Oscillator Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when CFO crosses under oversold level and sell signals when CFO crosses over overbought "
      "level";
  static constexpr std::string_view bounds = kPeriodLevelBounds;

  static Config defaults() { return {14, 70.0, 30.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double overbought = *c.overbought;
    const double oversold = *c.oversold;
    const SeriesView closes = input.closes;

    if (!within(period, 2u, 100u)) return invalid("CFO period must be between 2 and 100");
    const std::size_t n = closes.size();
    if (n < period) return insufficient("Insufficient data for Chande Forecast Oscillator strategy");
    if (!all_finite_values(closes)) return non_finite_input();

    const auto cfo = rolling_forecast_oscillator(closes, period);
    return fall_rise_level_signals(cfo, n, oversold, overbought, period);
  }
};

}  // namespace

const StrategyDescriptor& chande_forecast_oscillator() {
  static constexpr StrategyDescriptor d = describe<ChandeForecastOscillator>();
  return d;
}

}  // namespace strategies_core::trend
