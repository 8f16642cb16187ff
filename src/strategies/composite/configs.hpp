// Configuration records of the composite strategies. RsiMacdConfig serves
// both MACD/RSI strategies; the OBV + RSI strategy reads the strategy-side
// RSIConfig of the momentum strategies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/config.hpp"

namespace strategies_core::configs {

using velmora_core::field;

// Settings of the ADX + RSI strategy; like every record here, each member is optional, so a
// setting can stay absent until filled, and fields() pairs each member with its camelCase key.
struct AdxRsiConfig {
  std::optional<std::uint32_t> adx_period;
  std::optional<double> trend_threshold;  // the ADX must stand above it
  std::optional<std::uint32_t> rsi_period;
  // The oversold and overbought levels are plain doubles, and this record itself enforces no range
  // or ordering between them.
  std::optional<double> oversold;
  std::optional<double> overbought;

  // name and doc are compile-time strings; each record in this file carries the same trio of name,
  // doc and fields(), so a new record should carry it too.
  static constexpr std::string_view name = "AdxRsiConfig";
  static constexpr std::string_view doc = "ADX RSI Strategy configuration";
  static constexpr auto fields() {
    // std::array deduces its element type from the first initializer and requires every other one
    // to have that same type, so field() must yield one type for both uint32 and double members,
    // and .means() must keep that type.
    return std::array{field("adxPeriod", &AdxRsiConfig::adx_period),
                      field("trendThreshold", &AdxRsiConfig::trend_threshold)
                          .means("ADX level the trend must exceed before the RSI levels signal"),
                      field("rsiPeriod", &AdxRsiConfig::rsi_period), field("oversold", &AdxRsiConfig::oversold),
                      field("overbought", &AdxRsiConfig::overbought)};
  }
};

struct BbRsiConfig {
  std::optional<std::uint32_t> bb_period;
  std::optional<double> bb_std_dev;
  std::optional<std::uint32_t> rsi_period;
  // Here the levels carry an rsi prefix (rsiOversold), unlike the bare oversold of AdxRsiConfig,
  // so records holding the same kind of setting use different keys.
  std::optional<double> rsi_oversold;
  std::optional<double> rsi_overbought;

  static constexpr std::string_view name = "BbRsiConfig";
  static constexpr std::string_view doc = "BB RSI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("bbPeriod", &BbRsiConfig::bb_period), field("bbStdDev", &BbRsiConfig::bb_std_dev),
                      field("rsiPeriod", &BbRsiConfig::rsi_period),
                      field("rsiOversold", &BbRsiConfig::rsi_oversold),
                      field("rsiOverbought", &BbRsiConfig::rsi_overbought)};
  }
};

// DoubleTopStochastic::defaults() fills these members by position as {10, 0.03, 14, 3, 20.0,
// 80.0}, so reordering them silently reassigns the defaults.
struct DoubleTopStochasticConfig {
  // The strategy confirms swing points with kLookaround = 2 bars on each side, so an extreme is
  // known only once the two bars after it exist.
  std::optional<std::uint32_t> min_distance;  // bars between the two extremes
  // By its description, with 0.03 and a first high of 100, the second high may differ from it by
  // up to 3.
  std::optional<double> tolerance;            // relative height difference of the extremes
  std::optional<std::uint32_t> k_period;
  // The strategy's warm-up is kPeriod + dPeriod, so the defaults 14 and 3 give no signal before
  // bar 17.
  std::optional<std::uint32_t> d_period;
  std::optional<double> oversold;    // accepted and reported; no rule reads it
  std::optional<double> overbought;  // accepted and reported; no rule reads it

  static constexpr std::string_view name = "DoubleTopStochasticConfig";
  static constexpr std::string_view doc = "Double Top Stochastic Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minDistance", &DoubleTopStochasticConfig::min_distance)
                          .means("Least bars between the two swing highs (or lows)"),
                      field("tolerance", &DoubleTopStochasticConfig::tolerance)
                          .means("Largest difference of the two highs (or lows), as a fraction of the first"),
                      field("kPeriod", &DoubleTopStochasticConfig::k_period),
                      field("dPeriod", &DoubleTopStochasticConfig::d_period),
                      field("oversold", &DoubleTopStochasticConfig::oversold).means(velmora_core::kNoEffect),
                      field("overbought", &DoubleTopStochasticConfig::overbought).means(velmora_core::kNoEffect)};
  }
};

// FlagPennantMacd::defaults() fills these by position as {10, 10, 0.02, 5, 12, 26, 9}: pole 10,
// pause 10, threshold 0.02, buffer 5, then MACD 12, 26 and 9.
struct FlagsPennantsMacdConfig {
  std::optional<std::uint32_t> pole_length;
  std::optional<std::uint32_t> consolidation_bars;
  // By its description, 0.02 means a close must clear the pause by 2 percent, for example beyond
  // 102 when the pause's edge is at 100.
  std::optional<double> breakout_threshold;
  std::optional<std::uint32_t> additional_buffer;  // accepted and reported; no rule reads it
  // The flag run leaves the fast period out of its data requirement, which counts only the pole,
  // the slow plus signal periods and the pause.
  std::optional<std::uint32_t> macd_fast_period;
  std::optional<std::uint32_t> macd_slow_period;
  std::optional<std::uint32_t> macd_signal_period;

  static constexpr std::string_view name = "FlagsPennantsMacdConfig";
  static constexpr std::string_view doc = "Flag/Pennant + MACD Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("poleLength", &FlagsPennantsMacdConfig::pole_length).means("Bars of the pole"),
                      field("consolidationBars", &FlagsPennantsMacdConfig::consolidation_bars)
                          .means("Bars of the pause"),
                      field("breakoutThreshold", &FlagsPennantsMacdConfig::breakout_threshold)
                          .means("Fraction by which a close must clear the pause"),
                      field("additionalBuffer", &FlagsPennantsMacdConfig::additional_buffer)
                          .means(velmora_core::kNoEffect),
                      field("macdFastPeriod", &FlagsPennantsMacdConfig::macd_fast_period),
                      field("macdSlowPeriod", &FlagsPennantsMacdConfig::macd_slow_period),
                      field("macdSignalPeriod", &FlagsPennantsMacdConfig::macd_signal_period)};
  }
};

// MaRsi::defaults() fills these by position as {20, 14, 30.0, 70.0}; a zero maPeriod is refused in
// the run by the average's period check.
struct MaRsiConfig {
  std::optional<std::uint32_t> ma_period;
  std::optional<std::uint32_t> rsi_period;
  // The MA + RSI rule compares inclusively: an RSI of exactly 30 still confirms a buy, and exactly
  // 70 a sell.
  std::optional<double> oversold;
  std::optional<double> overbought;

  static constexpr std::string_view name = "MaRsiConfig";
  static constexpr std::string_view doc = "MA RSI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("maPeriod", &MaRsiConfig::ma_period), field("rsiPeriod", &MaRsiConfig::rsi_period),
                      field("oversold", &MaRsiConfig::oversold), field("overbought", &MaRsiConfig::overbought)};
  }
};

// Shared by both MACD/RSI strategies through run_macd_rsi; MacdRsi::defaults() fills it by
// position as {14, 30.0, 70.0, 12, 26, 9}, RSI settings first, although its bounds string lists
// the MACD ones first.
struct RsiMacdConfig {
  std::optional<std::uint32_t> rsi_period;
  // confirmed_crossings compares strictly, so an RSI of exactly 30 does not confirm a buy here,
  // unlike under MaRsiConfig.
  std::optional<double> rsi_oversold;
  std::optional<double> rsi_overbought;
  // run_macd_rsi does not count this period in its data requirement; with 12, 26, 9 and RSI 14 it
  // needs max(26 + 9, 14 + 1) = 35 closes.
  std::optional<std::uint32_t> macd_fast_period;
  std::optional<std::uint32_t> macd_slow_period;
  std::optional<std::uint32_t> macd_signal_period;

  static constexpr std::string_view name = "RsiMacdConfig";
  static constexpr std::string_view doc = "RSI MACD Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("rsiPeriod", &RsiMacdConfig::rsi_period),
                      field("rsiOversold", &RsiMacdConfig::rsi_oversold),
                      field("rsiOverbought", &RsiMacdConfig::rsi_overbought),
                      field("macdFastPeriod", &RsiMacdConfig::macd_fast_period),
                      field("macdSlowPeriod", &RsiMacdConfig::macd_slow_period),
                      field("macdSignalPeriod", &RsiMacdConfig::macd_signal_period)};
  }
};

// Its MACD keys lack the macd prefix (fastPeriod, not macdFastPeriod), so a setting copied from
// RsiMacdConfig must be renamed.
struct MacdStochasticConfig {
  std::optional<std::uint32_t> fast_period;
  std::optional<std::uint32_t> slow_period;
  std::optional<std::uint32_t> signal_period;
  std::optional<std::uint32_t> k_period;
  std::optional<std::uint32_t> d_period;
  // Under confirmed_crossings a buy needs the oscillator strictly below oversold and a sell
  // strictly above overbought.
  std::optional<double> oversold;
  std::optional<double> overbought;

  static constexpr std::string_view name = "MacdStochasticConfig";
  static constexpr std::string_view doc = "MACD Stochastic Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("fastPeriod", &MacdStochasticConfig::fast_period),
                      field("slowPeriod", &MacdStochasticConfig::slow_period),
                      field("signalPeriod", &MacdStochasticConfig::signal_period),
                      field("kPeriod", &MacdStochasticConfig::k_period),
                      field("dPeriod", &MacdStochasticConfig::d_period)
                          .means("Only adds to the bars required (at least kPeriod + dPeriod + 1; fewer are refused); "
                                 "%D is not read"),
                      field("oversold", &MacdStochasticConfig::oversold),
                      field("overbought", &MacdStochasticConfig::overbought)};
  }
};

// `overbought` is declared before `oversold`; the array form follows it.
struct MfiObvConfig {
  // The record has a period only for the MFI; nothing here configures the on-balance volume.
  std::optional<std::uint32_t> mfi_period;
  std::optional<double> overbought;
  std::optional<double> oversold;

  static constexpr std::string_view name = "MfiObvConfig";
  static constexpr std::string_view doc = "MFI OBV Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("mfiPeriod", &MfiObvConfig::mfi_period), field("overbought", &MfiObvConfig::overbought),
                      field("oversold", &MfiObvConfig::oversold)};
  }
};

// As in MfiObvConfig, overbought precedes oversold, both in the members and in the fields() keys,
// so positional initialisers must follow that order.
struct RocObvRsiConfig {
  std::optional<std::uint32_t> obv_roc_period;  // rate-of-change period of the on-balance volume
  std::optional<std::uint32_t> rsi_period;
  std::optional<double> rsi_overbought;
  std::optional<double> rsi_oversold;

  static constexpr std::string_view name = "RocObvRsiConfig";
  static constexpr std::string_view doc = "ROC OBV RSI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("obvRocPeriod", &RocObvRsiConfig::obv_roc_period)
                          .means("Bars of the rate of change of the on-balance volume: rising with the RSI at or "
                                 "below rsiOversold buys, falling with it at or above rsiOverbought sells"),
                      field("rsiPeriod", &RocObvRsiConfig::rsi_period),
                      field("rsiOverbought", &RocObvRsiConfig::rsi_overbought),
                      field("rsiOversold", &RocObvRsiConfig::rsi_oversold)};
  }
};

// Each of the two boundary lines is fitted through min_points swing points, so a pattern needs
// that many swing highs and as many swing lows.
struct TriangleRsiConfig {
  std::optional<std::uint32_t> min_points;  // swing points per boundary line
  std::optional<double> slope_tolerance;    // largest slope of a flat line
  std::optional<std::uint32_t> rsi_period;
  std::optional<double> oversold;
  std::optional<double> overbought;

  static constexpr std::string_view name = "TriangleRsiConfig";
  static constexpr std::string_view doc = "Triangle RSI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("minPoints", &TriangleRsiConfig::min_points)
                          .means("Swing highs and swing lows each line is fitted through"),
                      field("slopeTolerance", &TriangleRsiConfig::slope_tolerance)
                          .means("Largest slope of a flat line, in price per bar (a sloping line needs more than "
                                 "0.001)"),
                      field("rsiPeriod", &TriangleRsiConfig::rsi_period),
                      field("oversold", &TriangleRsiConfig::oversold),
                      field("overbought", &TriangleRsiConfig::overbought)};
  }
};

struct VolumeProfileRsiConfig {
  std::optional<std::uint32_t> rsi_period;
  std::optional<double> rsi_oversold;
  std::optional<double> rsi_overbought;
  // The single profile spans the whole input, so it includes the bars that come after any given
  // bar.
  std::optional<std::uint32_t> volume_profile_bins;

  static constexpr std::string_view name = "VolumeProfileRsiConfig";
  static constexpr std::string_view doc = "Volume Profile RSI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("rsiPeriod", &VolumeProfileRsiConfig::rsi_period),
                      field("rsiOversold", &VolumeProfileRsiConfig::rsi_oversold),
                      field("rsiOverbought", &VolumeProfileRsiConfig::rsi_overbought),
                      field("volumeProfileBins", &VolumeProfileRsiConfig::volume_profile_bins)
                          .means("Equal-width price bins of the one volume profile over the whole input")};
  }
};

struct VwapEmaRsiConfig {
  // Nothing in this record requires the fast period to be shorter than the slow one.
  std::optional<std::uint32_t> ema_fast_period;
  std::optional<std::uint32_t> ema_slow_period;
  std::optional<std::uint32_t> rsi_period;
  std::optional<double> rsi_oversold;    // accepted and reported; the rule uses the fixed level 50
  std::optional<double> rsi_overbought;  // accepted and reported; the rule uses the fixed level 50

  static constexpr std::string_view name = "VwapEmaRsiConfig";
  static constexpr std::string_view doc = "VWAP EMA RSI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("emaFastPeriod", &VwapEmaRsiConfig::ema_fast_period),
                      field("emaSlowPeriod", &VwapEmaRsiConfig::ema_slow_period),
                      field("rsiPeriod", &VwapEmaRsiConfig::rsi_period),
                      field("rsiOversold", &VwapEmaRsiConfig::rsi_oversold)
                          .means("Read and checked; its value has no effect on the result: the RSI is compared with "
                                 "50"),
                      field("rsiOverbought", &VwapEmaRsiConfig::rsi_overbought)
                          .means("Read and checked; its value has no effect on the result: the RSI is compared with "
                                 "50")};
  }
};

// Unlike VwapRsiConfig and VwapStochasticConfig, this record has no VWAP period.
struct VwapMacdConfig {
  std::optional<std::uint32_t> macd_fast_period;
  std::optional<std::uint32_t> macd_slow_period;
  std::optional<std::uint32_t> macd_signal_period;

  static constexpr std::string_view name = "VwapMacdConfig";
  static constexpr std::string_view doc = "VWAP MACD Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("macdFastPeriod", &VwapMacdConfig::macd_fast_period),
                      field("macdSlowPeriod", &VwapMacdConfig::macd_slow_period),
                      field("macdSignalPeriod", &VwapMacdConfig::macd_signal_period)};
  }
};


struct VwapRsiConfig {
  // Here the VWAP period is configurable, while kVwapPeriod in common.hpp fixes 14 where a
  // strategy uses that constant.
  std::optional<std::uint32_t> vwap_period;
  std::optional<std::uint32_t> rsi_period;
  std::optional<double> oversold;
  std::optional<double> overbought;

  static constexpr std::string_view name = "VwapRsiConfig";
  static constexpr std::string_view doc = "VWAP RSI Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("vwapPeriod", &VwapRsiConfig::vwap_period), field("rsiPeriod", &VwapRsiConfig::rsi_period),
                      field("oversold", &VwapRsiConfig::oversold), field("overbought", &VwapRsiConfig::overbought)};
  }
};

struct VwapStochasticConfig {
  std::optional<std::uint32_t> vwap_period;
  // With kPeriod 14 and dPeriod 3, the dPeriod description makes 17 bars the least accepted.
  std::optional<std::uint32_t> k_period;
  std::optional<std::uint32_t> d_period;  // only lengthens the data requirement; %D is not read
  std::optional<double> oversold;
  std::optional<double> overbought;

  static constexpr std::string_view name = "VwapStochasticConfig";
  static constexpr std::string_view doc = "VWAP Stochastic Strategy configuration";
  static constexpr auto fields() {
    return std::array{field("vwapPeriod", &VwapStochasticConfig::vwap_period),
                      field("kPeriod", &VwapStochasticConfig::k_period),
                      field("dPeriod", &VwapStochasticConfig::d_period)
                          .means("Only adds to the bars required (kPeriod + dPeriod): fewer are refused, and no "
                                 "signal comes earlier; %D is not read"),
                      field("oversold", &VwapStochasticConfig::oversold),
                      field("overbought", &VwapStochasticConfig::overbought)};
  }
};

}  // namespace strategies_core::configs
