// Direct calls of the volume indicators: the paths the Python layer refuses
// before they are reached (unequal lengths, empty inputs, zero periods and bin
// counts, bin counts too large to allocate).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <vector>

#include "indicators/volume/anchored_vwap.hpp"
#include "indicators/volume/chaikin_money_flow.hpp"
#include "indicators/volume/ease_of_movement.hpp"
#include "indicators/volume/force_index.hpp"
#include "indicators/volume/mfi.hpp"
#include "indicators/volume/money_flow.hpp"
#include "indicators/volume/negative_volume_index.hpp"
#include "indicators/volume/obv.hpp"
#include "indicators/volume/volume_price_trend.hpp"
#include "indicators/volume/volume_profile.hpp"
#include "indicators/volume/volume_surge.hpp"
#include "indicators/volume/vwap.hpp"

namespace {

using namespace indicators_core;
using namespace indicators_core::volume;
using std::vector;

// NaN as an input price, and the largest uint32 as a bin count no allocation can hold.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kBig = 4294967295u;

// Records with one field set, the others absent.
template <class R, class T>
R with(std::optional<T> R::*member, T value) {
  // Value-initialised, so every optional field starts empty and the function falls back to its own
  // default for all fields but the one set.
  R record{};
  record.*member = value;
  return record;
}

const vector<double> kEmpty{};
const vector<double> kTwo{1.0, 2.0};
const vector<double> kThree{1.0, 2.0, 3.0};

TEST(VolumeDirect, UnequalLengthsGiveAnEmptySeries) {
  // Each later series in turn is one short of the first.
  for (int shorter = 1; shorter < 4; ++shorter) {
    const vector<double>& h = kThree;
    const vector<double>& l = shorter == 1 ? kTwo : kThree;
    const vector<double>& c = shorter == 2 ? kTwo : kThree;
    const vector<double>& v = shorter == 3 ? kTwo : kThree;
    EXPECT_TRUE(chaikin_money_flow::chaikin_money_flow(h, l, c, v, 2).empty()) << shorter;
    EXPECT_TRUE(mfi::mfi(h, l, c, v).empty()) << shorter;
    EXPECT_TRUE(vwap::vwap(h, l, c, v).empty()) << shorter;
    EXPECT_TRUE(anchored_vwap::anchored_vwap(h, l, c, v, 0).empty()) << shorter;
  }
  EXPECT_TRUE(ease_of_movement::ease_of_movement(kThree, kTwo, kThree, 2).empty());
  EXPECT_TRUE(ease_of_movement::ease_of_movement(kThree, kThree, kTwo, 2).empty());
  EXPECT_TRUE(obv::obv(kThree, kTwo).empty());
  EXPECT_TRUE(volume_price_trend::volume_price_trend(kThree, kTwo).empty());
  // The first argument is the short one here, unlike the calls above.
  EXPECT_TRUE(negative_volume_index::negative_volume_index(kTwo, kThree).empty());
  EXPECT_TRUE(force_index::force_index(kThree, kTwo).empty());
}

TEST(VolumeDirect, EmptyInputGivesAnEmptySeries) {
  EXPECT_TRUE(obv::obv(kEmpty, kEmpty).empty());
  EXPECT_TRUE(volume_price_trend::volume_price_trend(kEmpty, kEmpty).empty());
  EXPECT_TRUE(negative_volume_index::negative_volume_index(kEmpty, kEmpty, 5.0).empty());
  EXPECT_TRUE(force_index::force_index(kEmpty, kEmpty).empty());
  EXPECT_TRUE(ease_of_movement::ease_of_movement(kEmpty, kEmpty, kEmpty, 3).empty());
  EXPECT_TRUE(chaikin_money_flow::chaikin_money_flow(kEmpty, kEmpty, kEmpty, kEmpty, 3).empty());
  EXPECT_TRUE(mfi::mfi(kEmpty, kEmpty, kEmpty, kEmpty).empty());
  EXPECT_TRUE(vwap::vwap(kEmpty, kEmpty, kEmpty, kEmpty).empty());
  EXPECT_TRUE(anchored_vwap::anchored_vwap(kEmpty, kEmpty, kEmpty, kEmpty, 0).empty());
  // Empty volumes give an empty series even with period 0.
  EXPECT_TRUE(volume_surge::volume_surge(kEmpty, with(&VolumeSurgeConfig::period, 0u)).empty());
}

TEST(VolumeDirect, ZeroPeriodsGiveAnEmptySeries) {
  EXPECT_TRUE(chaikin_money_flow::chaikin_money_flow(kThree, kThree, kThree, kThree, 0).empty());
  EXPECT_TRUE(ease_of_movement::ease_of_movement(kThree, kThree, kThree, 0).empty());
  EXPECT_TRUE(force_index::force_index(kThree, kThree, with(&FIConfig::period, 0u)).empty());
}

TEST(VolumeDirect, ZeroPeriodsThatAreComputedThrough) {
  // Every window sum is 0: VWAP and MFI answer 0, the surge flags are false.
  const vector<double> p{3.0, 4.0, 5.0};
  // Every window is empty, so its sums are 0. The results are 0 rather than a 0/0 NaN.
  EXPECT_EQ(vwap::vwap(p, p, p, kThree, with(&VWAPConfig::period, 0u)), (Series{0.0, 0.0, 0.0}));
  EXPECT_EQ(mfi::mfi(p, p, p, kThree, with(&MFIConfig::period, 0u)), (Series{0.0, 0.0, 0.0}));
  auto surge = with(&VolumeSurgeConfig::period, 0u);
  surge.multiplier = 0.0;
  EXPECT_EQ(volume_surge::volume_surge(kThree, surge), (vector<bool>{false, false, false}));
}

TEST(VolumeDirect, DefaultsApplyPerField) {
  const vector<double> c{10.0, 11.0, 10.5, 12.0, 13.0, 12.5, 11.0, 12.0, 13.0, 14.0, 13.5, 14.0, 15.0, 16.0};
  const vector<double> v(c.size(), 100.0);
  // With no record, the index starts at 1000.
  EXPECT_EQ(negative_volume_index::negative_volume_index(kTwo, kTwo)[0], 1000.0);
  const auto fi_default = force_index::force_index(c, v);
  // With the defaults, index 12 is the first defined value in this 14-bar series.
  EXPECT_TRUE(std::isnan(fi_default[11]));
  EXPECT_FALSE(std::isnan(fi_default[12]));
  // A record with every field absent matches the call without one from index 12 on.
  const auto fi_empty = force_index::force_index(c, v, FIConfig{});
  ASSERT_EQ(fi_empty.size(), fi_default.size());
  for (std::size_t i = 12; i < c.size(); ++i) EXPECT_EQ(fi_empty[i], fi_default[i]);
  // The surge record with only a multiplier keeps the period of 20.
  EXPECT_TRUE(volume_surge::volume_surge(c, with(&VolumeSurgeConfig::multiplier, 0.0)).empty());
}

TEST(VolumeDirect, MultiplierThreshold) {
  EXPECT_EQ(money_flow_multiplier(12.0, 10.0, 12.0), 1.0);
  // A spread of 1e-10 between the first two arguments gives 0, while 2e-10 is computed normally,
  // so values at or below 1e-10 count as no spread. NaN in the first argument gives 0, but NaN in
  // the third passes through as NaN.
  EXPECT_EQ(money_flow_multiplier(1e-10, 0.0, 1e-10), 0.0);
  EXPECT_EQ(money_flow_multiplier(2e-10, 0.0, 2e-10), 1.0);
  EXPECT_EQ(money_flow_multiplier(kNaN, 0.0, 1.0), 0.0);
  EXPECT_TRUE(std::isnan(money_flow_multiplier(2.0, 0.0, kNaN)));
}

TEST(VolumeProfileDirect, ShortInputsAreLengthErrors) {
  auto lows = volume_profile::volume_profile(kThree, kTwo, kThree, 3);
  ASSERT_FALSE(lows);
  EXPECT_EQ(lows.error().message(), "Arrays must have equal length: Array at index 1 has length 2, expected 3");
  auto volumes = volume_profile::volume_profile(kThree, kThree, kTwo, 3);
  ASSERT_FALSE(volumes);
  EXPECT_EQ(volumes.error().message(), "Arrays must have equal length: Array at index 2 has length 2, expected 3");
}

TEST(VolumeProfileDirect, LongerLowsAndVolumesReadOnlyTheBars) {
  const vector<double> lows{1.0, 3.0, -100.0};
  const vector<double> volumes{10.0, 20.0, 1e9};
  // Only two highs are given, so the third low (-100) and volume (1e9) are never read. The range 1
  // to 4 in 3 bins gives levels 1, 2, 3. Bar 1–2 splits its 10 evenly; bar 3–4 puts 20 in the top
  // bin.
  auto r = volume_profile::volume_profile(vector<double>{2.0, 4.0}, lows, volumes, 3);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->price_levels, (Series{1.0, 2.0, 3.0}));
  EXPECT_EQ(r->volumes, (Series{5.0, 5.0, 20.0}));
}

TEST(VolumeProfileDirect, ZeroBins) {
  // Zero bins are refused only when the prices span a range.
  auto r = volume_profile::volume_profile(kTwo, kTwo, kTwo, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "bins must be greater than zero");
  // Flat prices and no bars need no bins.
  const vector<double> flat_prices{2.0, 2.0};
  // Flat prices give one level holding the whole volume, 1 + 2 = 3.
  auto flat = volume_profile::volume_profile(flat_prices, flat_prices, kTwo, 0);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->volumes, (Series{3.0}));
  auto none = volume_profile::volume_profile(kEmpty, kEmpty, kEmpty, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->price_levels.empty() && none->volumes.empty());
  EXPECT_EQ(none->point_of_control, 0.0);
  EXPECT_EQ(none->high_volume_node, 0.0);
  EXPECT_EQ(none->low_volume_node, 0.0);
}

TEST(VolumeProfileDirect, TooManyBinsThrowsBadAlloc) {
  // Bin counts beyond max_bins surface as std::bad_alloc rather than an error result. The void
  // cast discards the unused result.
  EXPECT_THROW((void)volume_profile::volume_profile(kTwo, vector<double>{0.0, 1.0}, kTwo, kBig), std::bad_alloc);
  EXPECT_THROW((void)volume_profile::volume_profile(kTwo, vector<double>{0.0, 1.0}, kTwo,
                                                    volume_profile::max_bins + 1),
               std::bad_alloc);
}

TEST(VolumeProfileDirect, BinsAlwaysHoldTheTotalVolume) {
  // Bars at the top edge, upside-down bars and NaN prices all keep their volume.
  const vector<double> highs{4.0, 4.0, 2.0, kNaN, 3.5, 1.0};
  const vector<double> lows{1.0, 4.0, 3.0, 2.0, kNaN, 1.0};
  const vector<double> volumes{9.0, 6.0, 8.0, 4.0, 3.0, 2.0};
  for (std::uint32_t bins : {1u, 2u, 3u, 5u, 64u}) {
    auto r = volume_profile::volume_profile(highs, lows, volumes, bins);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->volumes.size(), bins);
    const double total = std::accumulate(r->volumes.begin(), r->volumes.end(), 0.0);
    EXPECT_NEAR(total, 32.0, 1e-12) << bins;
  }
}

}  // namespace
