// Candlestick shapes of one, two and three candles. Each detector marks the
// last candle of an occurrence with 1 (bullish variant) or -1 (bearish).
//
//   hammer / hanging_man             single_candle_signal, lower shadow, bullish / bearish
//   inverted_hammer / shooting_star  single_candle_signal, upper shadow, bullish / bearish
//   bullish_ / bearish_harami        harami_internal
//   piercing_line / dark_cloud_cover piercing_internal
//   tweezer_bottom / tweezer_top     tweezer_internal
//   three_white_soldiers / three_black_crows  soldiers_internal
//   three_inside_up / _down          inside_internal
//   three_outside_up / _down         outside_internal
//   abandoned_baby                   abandoned_baby (both directions)
//
// Every detector checks highs, lows and closes against the opens' length
// (LengthMismatch) and otherwise never fails; comparisons with NaN are false.
#pragma once

#include <array>
#include <string_view>
#include <cstdint>
#include <optional>

#include "core/config.hpp"
#include "indicators/declaration.hpp"
#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::patterns::candlesticks {

inline constexpr double default_single_body_ratio = 0.3;
inline constexpr double default_shadow_multiplier = 2.0;
inline constexpr std::uint32_t default_trend_bars = 5;
inline constexpr double default_harami_body_ratio = 0.5;
inline constexpr double default_shadow_tolerance = 0.001;
inline constexpr double default_soldiers_min_body_ratio = 0.5;
inline constexpr double default_inside_min_body_ratio = 0.3;
inline constexpr double default_outside_min_body_ratio = 0.5;
inline constexpr double default_baby_body_ratio = 0.1;
inline constexpr double default_baby_min_body_ratio = 0.3;

// One candle with a small body (ratio <= body_ratio) and a long shadow (at
// least shadow_multiplier times the body, the other shadow at most the body),
// after trend_bars bars of falling (bullish) or rising (bearish) closes.
Result<Series> single_candle_signal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                    std::optional<double> body_ratio, std::optional<double> shadow_multiplier,
                                    std::optional<std::uint32_t> trend_bars, bool bullish, bool lower_shadow);

// A second body inside the first, of opposite colour and at most body_ratio
// times its size.
Result<Series> harami_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                               std::optional<double> body_ratio, bool bullish);

// Piercing line (bullish) / dark cloud cover (bearish): the second candle
// opens beyond the first candle's range and closes past the first body's
// midpoint without engulfing it.
Result<Series> piercing_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                 bool bullish);

// Two lows (bullish) or highs (bearish) equal within shadow_tolerance (of the
// later value) after three bars of falling / rising closes.
Result<Series> tweezer_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                std::optional<double> shadow_tolerance, bool bullish);

// Three strong candles of one colour, each opening inside the previous body
// and closing beyond the previous close.
Result<Series> soldiers_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                 std::optional<double> min_body_ratio, bool bullish);

// Three inside up / down: a second body inside the first, then a strong third
// candle closing beyond the first candle's open (up) or close (down).
Result<Series> inside_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                               std::optional<double> min_body_ratio, bool bullish);

// Three outside up / down: a strong second candle engulfing the first, then a
// third of the same colour closing beyond it.
Result<Series> outside_internal(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                                std::optional<double> min_body_ratio, bool bullish);

// A small-bodied baby (ratio <= body_ratio) gapped away from a strong first
// candle and from a strong third candle of the other colour; 1 below a
// bearish first candle, -1 above a bullish one.
Result<Series> abandoned_baby(SeriesView opens, SeriesView highs, SeriesView lows, SeriesView closes,
                              std::optional<double> body_ratio, std::optional<double> min_body_ratio);

// The parameters of the single-candle detectors `hammer`, `inverted_hammer`, `hanging_man` and `shooting_star` (defaults, registry schema).
inline constexpr std::array single_candle_params{
    velmora_core::param<double>("bodyRatio").fallback(default_single_body_ratio),
    velmora_core::param<double>("shadowMultiplier").fallback(default_shadow_multiplier),
    velmora_core::param<std::uint32_t>("trendBars").fallback(default_trend_bars)};

// The parameters of `spinning_top` (defaults, registry schema).
inline constexpr std::array spinning_top_params{
    velmora_core::param<double>("bodyRatio").fallback(default_single_body_ratio),
    velmora_core::param<std::uint32_t>("trendBars").fallback(default_trend_bars)};

// The parameters of `long_legged_doji`, `dragonfly_doji` and `gravestone_doji` (defaults, registry schema).
inline constexpr std::array doji_params{
    velmora_core::param<double>("bodyRatio").fallback(0.1),
    velmora_core::param<double>("shadowMultiplier").fallback(default_shadow_multiplier),
    velmora_core::param<std::uint32_t>("trendBars").fallback(default_trend_bars)};

// The parameters of `bullish_harami` and `bearish_harami` (defaults, registry schema).
inline constexpr std::array harami_params{
    velmora_core::param<double>("bodyRatio").fallback(default_harami_body_ratio)};

// The parameters of `tweezer_bottom` and `tweezer_top` (defaults, registry schema).
inline constexpr std::array tweezer_params{
    velmora_core::param<double>("shadowTolerance").fallback(default_shadow_tolerance)};

// The parameters of `three_white_soldiers` and `three_black_crows` (defaults, registry schema).
inline constexpr std::array soldiers_crows_params{
    velmora_core::param<double>("minBodyRatio").fallback(default_soldiers_min_body_ratio)};

// The parameters of `three_inside_up` and `three_inside_down` (defaults, registry schema).
inline constexpr std::array three_inside_params{
    velmora_core::param<double>("minBodyRatio").fallback(default_inside_min_body_ratio)};

// The parameters of `three_outside_up` and `three_outside_down` (defaults, registry schema).
inline constexpr std::array three_outside_params{
    velmora_core::param<double>("minBodyRatio").fallback(default_outside_min_body_ratio)};

// The parameters of `abandoned_baby` (defaults, registry schema).
inline constexpr std::array abandoned_baby_params{
    velmora_core::param<double>("bodyRatio").fallback(default_baby_body_ratio),
    velmora_core::param<double>("minBodyRatio").fallback(default_baby_min_body_ratio)};

}  // namespace indicators_core::patterns::candlesticks

namespace indicators_core::patterns {

// The indicator as the registry and the module function state it.
struct Hammer {
  static constexpr std::string_view id = "hammer";
  static constexpr std::string_view name = "Hammer";
  static constexpr std::string_view description = "Small body with a long lower shadow after a decline";
  static constexpr const auto& params = candlesticks::single_candle_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct InvertedHammer {
  static constexpr std::string_view id = "inverted_hammer";
  static constexpr std::string_view name = "Inverted Hammer";
  static constexpr std::string_view description = "Small body with a long upper shadow after a decline";
  static constexpr const auto& params = candlesticks::single_candle_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct HangingMan {
  static constexpr std::string_view id = "hanging_man";
  static constexpr std::string_view name = "Hanging Man";
  static constexpr std::string_view description = "Small body with a long lower shadow after a rise";
  static constexpr const auto& params = candlesticks::single_candle_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct ShootingStar {
  static constexpr std::string_view id = "shooting_star";
  static constexpr std::string_view name = "Shooting Star";
  static constexpr std::string_view description = "Small body with a long upper shadow after a rise";
  static constexpr const auto& params = candlesticks::single_candle_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct SpinningTop {
  static constexpr std::string_view id = "spinning_top";
  static constexpr std::string_view name = "Spinning Top";
  static constexpr std::string_view description = "Small body with shadows on both sides";
  static constexpr const auto& params = candlesticks::spinning_top_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct LongLeggedDoji {
  static constexpr std::string_view id = "long_legged_doji";
  static constexpr std::string_view name = "Long-Legged Doji";
  static constexpr std::string_view description = "Doji with long upper and lower shadows";
  static constexpr const auto& params = candlesticks::doji_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct DragonflyDoji {
  static constexpr std::string_view id = "dragonfly_doji";
  static constexpr std::string_view name = "Dragonfly Doji";
  static constexpr std::string_view description = "Doji with a long lower shadow and no upper shadow";
  static constexpr const auto& params = candlesticks::doji_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct GravestoneDoji {
  static constexpr std::string_view id = "gravestone_doji";
  static constexpr std::string_view name = "Gravestone Doji";
  static constexpr std::string_view description = "Doji with a long upper shadow and no lower shadow";
  static constexpr const auto& params = candlesticks::doji_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct BullishHarami {
  static constexpr std::string_view id = "bullish_harami";
  static constexpr std::string_view name = "Bullish Harami";
  static constexpr std::string_view description = "Small rising body inside the previous falling body";
  static constexpr const auto& params = candlesticks::harami_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct BearishHarami {
  static constexpr std::string_view id = "bearish_harami";
  static constexpr std::string_view name = "Bearish Harami";
  static constexpr std::string_view description = "Small falling body inside the previous rising body";
  static constexpr const auto& params = candlesticks::harami_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct PiercingLine {
  static constexpr std::string_view id = "piercing_line";
  static constexpr std::string_view name = "Piercing Line";
  static constexpr std::string_view description =
      "Rising candle opening below the prior low and closing above its midpoint";
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct DarkCloudCover {
  static constexpr std::string_view id = "dark_cloud_cover";
  static constexpr std::string_view name = "Dark Cloud Cover";
  static constexpr std::string_view description =
      "Falling candle opening above the prior high and closing below its midpoint";
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct TweezerBottom {
  static constexpr std::string_view id = "tweezer_bottom";
  static constexpr std::string_view name = "Tweezer Bottom";
  static constexpr std::string_view description = "Two consecutive matching lows after a decline";
  static constexpr const auto& params = candlesticks::tweezer_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct TweezerTop {
  static constexpr std::string_view id = "tweezer_top";
  static constexpr std::string_view name = "Tweezer Top";
  static constexpr std::string_view description = "Two consecutive matching highs after a rise";
  static constexpr const auto& params = candlesticks::tweezer_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct ThreeWhiteSoldiers {
  static constexpr std::string_view id = "three_white_soldiers";
  static constexpr std::string_view name = "Three White Soldiers";
  static constexpr std::string_view description = "Three strong rising candles in a row";
  static constexpr const auto& params = candlesticks::soldiers_crows_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct ThreeBlackCrows {
  static constexpr std::string_view id = "three_black_crows";
  static constexpr std::string_view name = "Three Black Crows";
  static constexpr std::string_view description = "Three strong falling candles in a row";
  static constexpr const auto& params = candlesticks::soldiers_crows_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct ThreeInsideUp {
  static constexpr std::string_view id = "three_inside_up";
  static constexpr std::string_view name = "Three Inside Up";
  static constexpr std::string_view description = "Bullish harami confirmed by a higher close";
  static constexpr const auto& params = candlesticks::three_inside_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct ThreeInsideDown {
  static constexpr std::string_view id = "three_inside_down";
  static constexpr std::string_view name = "Three Inside Down";
  static constexpr std::string_view description = "Bearish harami confirmed by a lower close";
  static constexpr const auto& params = candlesticks::three_inside_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct ThreeOutsideUp {
  static constexpr std::string_view id = "three_outside_up";
  static constexpr std::string_view name = "Three Outside Up";
  static constexpr std::string_view description = "Bullish engulfing confirmed by a higher close";
  static constexpr const auto& params = candlesticks::three_outside_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct ThreeOutsideDown {
  static constexpr std::string_view id = "three_outside_down";
  static constexpr std::string_view name = "Three Outside Down";
  static constexpr std::string_view description = "Bearish engulfing confirmed by a lower close";
  static constexpr const auto& params = candlesticks::three_outside_params;
  static constexpr declare::Body body = declare::Body::none;
};

// The indicator as the registry and the module function state it.
struct AbandonedBaby {
  static constexpr std::string_view id = "abandoned_baby";
  static constexpr std::string_view name = "Abandoned Baby";
  static constexpr std::string_view description = "Doji gapped away between two strong opposite candles";
  static constexpr const auto& params = candlesticks::abandoned_baby_params;
  static constexpr declare::Body body = declare::Body::none;
};

}  // namespace indicators_core::patterns
