// The volume indicators and the advance/decline line written into caller
// memory: each _into twin writes exactly the bits of its series form into
// every slot of the result (the output is filled with a sentinel first, so
// a slot left unwritten shows), and the series forms, which form their
// inputs' derived values as they go, still hold the bits of the
// whole-series primitives they were defined by (the force series through
// ema_internal, the flows through a moving sum as long as the series, the
// raw ease of movement through sma_internal, the surge flags against
// sma_internal, the line stepped bar by bar).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/market/breadth.hpp"
#include "indicators/volume/ease_of_movement.hpp"
#include "indicators/volume/force_index.hpp"
#include "indicators/volume/volume_price_trend.hpp"
#include "indicators/volume/volume_surge.hpp"
#include "random_series.hpp"

using namespace indicators_core;
using namespace test_data;

namespace {

constexpr double kSentinel = 12345.678;

// --- The definitions the series forms keep --------------------------------

Series force_by_parts(SeriesView c, SeriesView v, std::size_t period) {
  if (c.size() != v.size() || c.empty() || period == 0) return {};
  Series force(c.size());
  force[0] = c[0] * v[0];
  for (std::size_t i = 1; i < c.size(); ++i) force[i] = (c[i] - c[i - 1]) * v[i];
  return ema_internal(force, period);
}

Series vpt_by_parts(SeriesView c, SeriesView v) {
  if (c.size() != v.size() || c.empty()) return {};
  Series flow(c.size());
  flow[0] = 0.0;
  for (std::size_t j = 1; j < c.size(); ++j) flow[j] = ((c[j] - c[j - 1]) / c[j - 1]) * v[j];
  return moving_sum_internal(flow, c.size());
}

Series emv_by_parts(SeriesView h, SeriesView l, SeriesView v, std::size_t period) {
  if (h.size() != l.size() || h.size() != v.size() || period == 0) return {};
  Series raw(h.size());
  double previous_mid = 0.0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const double mid = (h[i] + l[i]) * 0.5;
    const double distance = i == 0 ? mid : mid - previous_mid;
    previous_mid = mid;
    const double range = h[i] - l[i];
    const double box = std::fabs(range) > 1e-10 ? (v[i] / 1e8) / range : 0.0;
    raw[i] = box != 0.0 ? distance / box : 0.0;
  }
  return sma_internal(raw, period);
}

std::vector<bool> surge_by_parts(SeriesView v, std::size_t period, double multiplier) {
  if (v.size() < period) return {};
  const Series average = sma_internal(v, period);
  std::vector<bool> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = !std::isnan(average[i]) && v[i] > average[i] * multiplier;
  return out;
}

Series line_by_parts(SeriesView a, SeriesView d) {
  Series out;
  double line = 0.0;
  for (std::size_t i = 0; i < std::min(a.size(), d.size()); ++i) {
    if (a[i] > d[i]) {
      line = line + 1.0;
    } else if (d[i] > a[i]) {
      line = line + (-1.0);
    }
    out.push_back(line);
  }
  return out;
}

// --- Comparisons ----------------------------------------------------------

// What into(out) writes into `slots` slots filled with the sentinel: the
// series `want`, then the sentinel in every slot past it.
::testing::AssertionResult writes(const std::function<void(std::span<double>)>& into, std::size_t slots,
                                  const Series& want) {
  if (slots < want.size()) return ::testing::AssertionFailure() << slots << " slots for " << want.size() << " values";
  Series got(slots, kSentinel);
  into(got);
  Series expected = want;
  expected.resize(slots, kSentinel);
  return same_bits(got, expected);
}

// The flags into(out) writes over n slots, each slot starting out as each
// of true and false in turn (a slot left unwritten keeps one of them).
::testing::AssertionResult writes_flags(const std::function<void(std::span<bool>)>& into,
                                        const std::vector<bool>& want) {
  for (const bool start : {true, false}) {
    const std::size_t n = want.size();
    const auto got = std::make_unique<bool[]>(n);
    std::fill_n(got.get(), n, start);
    into(std::span<bool>(got.get(), n));
    for (std::size_t i = 0; i < n; ++i) {
      if (got[i] != want[i]) {
        return ::testing::AssertionFailure() << "slot " << i << " of " << n << " (starting " << start << "): got "
                                             << got[i] << ", expected " << want[i];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// --- Cases ----------------------------------------------------------------

// The series of a case: a walk, a walk with NaN, +-inf and +-0 sprinkled
// in, a coarse one with ties and zeros, and flat stretches: closes held
// for a long run and volumes of 0 there (the averages decay toward 0, to
// subnormal numbers for the short periods).
enum class Kind { kWalk, kSprinkled, kTies, kFlat };

struct Inputs {
  Series high, low, close, volume;
};

Inputs inputs(std::size_t n, Kind kind, std::uint64_t seed) {
  const Dirt dirt = kind == Kind::kSprinkled ? Dirt::kSprinkled : kind == Kind::kTies ? Dirt::kTies : Dirt::kClean;
  Inputs in;
  in.close = walk(n, seed, dirt);
  const Series spread = walk(n, seed + 1, dirt);
  const Series volume = walk(n, seed + 2, dirt);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = std::fabs(spread[i] - 100.0) * 0.05 + (i % 7 == 0 ? 0.0 : 0.5);
    in.high.push_back(in.close[i] + w);
    in.low.push_back(in.close[i] - w);
    in.volume.push_back(std::fabs(volume[i]) * 50.0);
  }
  if (kind == Kind::kFlat) {
    // All but the first and last eighth of the bars flat and without volume.
    for (std::size_t i = std::max<std::size_t>(n / 8, 1); i < n - n / 8; ++i) {
      in.close[i] = in.close[i - 1];
      in.high[i] = in.low[i] = in.close[i];
      in.volume[i] = i % 11 == 0 ? -0.0 : 0.0;
    }
  }
  return in;
}

const std::vector<std::size_t> kLengths{0, 1, 2, 3, 7, 14, 479, 480, 481, 959, 960, 961, 3001, 7000};

std::vector<std::size_t> case_periods(std::size_t n) {
  std::vector<std::size_t> out{0, 1, 2, 3, 13, 14, 20, 481, kHuge};
  if (n > 0) out.push_back(n - 1);
  out.push_back(n);
  out.push_back(n + 1);
  return out;
}

// Runs check(inputs, period, label) over every length, kind and period.
template <class Check>
void for_cases(Check check) {
  for (const std::size_t n : kLengths) {
    for (const Kind kind : {Kind::kWalk, Kind::kSprinkled, Kind::kTies, Kind::kFlat}) {
      const Inputs in = inputs(n, kind, 977 * n + static_cast<std::uint64_t>(kind));
      for (const std::size_t p : case_periods(n)) {
        check(in, p, "n=" + std::to_string(n) + " kind=" + std::to_string(static_cast<int>(kind)) +
                         " period=" + std::to_string(p));
      }
    }
  }
}

std::uint32_t u32(std::size_t p) { return static_cast<std::uint32_t>(p); }

TEST(InPlaceVolume, ForceIndex) {
  using namespace volume::force_index;
  for_cases([](const Inputs& in, std::size_t p, const std::string& label) {
    const std::optional<volume::FIConfig> config(volume::FIConfig{u32(p)});
    const Series want = force_index(in.close, in.volume, config);
    EXPECT_TRUE(same_bits(want, force_by_parts(in.close, in.volume, p))) << label;
    EXPECT_EQ(force_index_length(in.close, in.volume, config), want.size()) << label;
    EXPECT_TRUE(writes([&](std::span<double> o) { force_index_into(in.close, in.volume, config, o); }, want.size(),
                       want))
        << label;
  });
  // No configuration, or no period in it: 13.
  const Inputs in = inputs(500, Kind::kSprinkled, 5);
  for (const auto& config : {std::optional<volume::FIConfig>(), std::optional<volume::FIConfig>(volume::FIConfig{})}) {
    const Series want = force_by_parts(in.close, in.volume, 13);
    EXPECT_TRUE(same_bits(force_index(in.close, in.volume, config), want));
    EXPECT_TRUE(writes([&](std::span<double> o) { force_index_into(in.close, in.volume, config, o); }, 500, want));
  }
}

TEST(InPlaceVolume, VolumePriceTrend) {
  using namespace volume::volume_price_trend;
  for (const std::size_t n : kLengths) {
    for (const Kind kind : {Kind::kWalk, Kind::kSprinkled, Kind::kTies, Kind::kFlat}) {
      const Inputs in = inputs(n, kind, 31 * n + static_cast<std::uint64_t>(kind));
      const std::string label = "n=" + std::to_string(n) + " kind=" + std::to_string(static_cast<int>(kind));
      const Series want = volume_price_trend(in.close, in.volume);
      EXPECT_TRUE(same_bits(want, vpt_by_parts(in.close, in.volume))) << label;
      EXPECT_EQ(volume_price_trend_length(in.close, in.volume), n) << label;
      EXPECT_TRUE(writes([&](std::span<double> o) { volume_price_trend_into(in.close, in.volume, o); }, n, want))
          << label;
    }
  }
}

TEST(InPlaceVolume, EaseOfMovement) {
  using namespace volume::ease_of_movement;
  for_cases([](const Inputs& in, std::size_t p, const std::string& label) {
    const Series want = ease_of_movement(in.high, in.low, in.volume, u32(p));
    EXPECT_TRUE(same_bits(want, emv_by_parts(in.high, in.low, in.volume, u32(p)))) << label;
    EXPECT_EQ(ease_of_movement_length(in.high, in.low, in.volume, u32(p)), want.size()) << label;
    EXPECT_TRUE(writes([&](std::span<double> o) { ease_of_movement_into(in.high, in.low, in.volume, u32(p), o); },
                       want.size(), want))
        << label;
  });
}

TEST(InPlaceVolume, VolumeSurge) {
  using namespace volume::volume_surge;
  for_cases([](const Inputs& in, std::size_t p, const std::string& label) {
    // A multiplier of 0 flags every positive volume once its average is a
    // number; 1 and 2 flag the volumes above (twice) the average.
    for (const double multiplier : {0.0, 1.0, 2.0}) {
      const std::optional<volume::VolumeSurgeConfig> config(volume::VolumeSurgeConfig{u32(p), multiplier});
      const std::vector<bool> want = volume_surge(in.volume, config);
      EXPECT_EQ(want, surge_by_parts(in.volume, p, multiplier)) << label << " multiplier=" << multiplier;
      EXPECT_EQ(volume_surge_length(in.volume, config), want.size()) << label;
      EXPECT_TRUE(writes_flags([&](std::span<bool> o) { volume_surge_into(in.volume, config, o); }, want))
          << label << " multiplier=" << multiplier;
    }
  });
}

TEST(InPlaceVolume, AdvanceDeclineLine) {
  for (const std::size_t n : kLengths) {
    for (const Kind kind : {Kind::kWalk, Kind::kSprinkled, Kind::kTies, Kind::kFlat}) {
      const Inputs in = inputs(n, kind, 7 * n + static_cast<std::uint64_t>(kind));
      const Series other = walk(n, n + 3, kind == Kind::kSprinkled ? Dirt::kSprinkled : Dirt::kTies);
      // Closes against highs (never more), against lows (never less, ties
      // where flat) and against another walk (either way at random).
      const std::pair<const Series*, const Series*> pairs[] = {
          {&in.close, &in.high}, {&in.close, &in.low}, {&other, &in.close}};
      for (std::size_t pair = 0; pair < std::size(pairs); ++pair) {
        const auto [advances, declines] = pairs[pair];
        const std::string label = "n=" + std::to_string(n) + " kind=" + std::to_string(static_cast<int>(kind)) +
                                  " pair=" + std::to_string(pair);
        const Series want = market::advance_decline_line(*advances, *declines);
        EXPECT_TRUE(same_bits(want, line_by_parts(*advances, *declines))) << label;
        EXPECT_TRUE(writes([&](std::span<double> o) { market::advance_decline_line_into(*advances, *declines, o); },
                           n, want))
            << label;
      }
    }
  }
  // Long lines cross zero both ways; the zeros they return to are +0.
  const Series up(5000, 2.0);
  Series down(5000, 1.0);
  for (std::size_t i = 2500; i < 5000; ++i) down[i] = 3.0;
  const Series line = market::advance_decline_line(up, down);
  EXPECT_EQ(line[2499], 2500.0);
  EXPECT_EQ(std::signbit(line[4999]), false);
  EXPECT_EQ(line[4999], 0.0);
  EXPECT_TRUE(same_bits(line, line_by_parts(up, down)));
}

TEST(InPlaceVolume, AdvanceDeclineLineOverUnequalInputs) {
  // The series form runs over the shorter input; the twin writes the first
  // min(out, advances, declines) slots and leaves the others as they were.
  const Series a = walk(1000, 3, Dirt::kTies);
  const Series d = walk(1200, 4, Dirt::kSprinkled);
  struct Case {
    std::size_t advances, declines, slots;
  };
  for (const Case c : {Case{1000, 1200, 1300}, Case{1000, 900, 1000}, Case{1000, 1000, 481}, Case{0, 1200, 5},
                       Case{1000, 0, 3}, Case{480, 961, 961}}) {
    const SeriesView advances(a.data(), c.advances);
    const SeriesView declines(d.data(), c.declines);
    const Series want = market::advance_decline_line(advances, declines);
    EXPECT_TRUE(same_bits(want, line_by_parts(advances, declines))) << c.advances << " " << c.declines;
    const Series written(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(std::min(c.slots, want.size())));
    EXPECT_TRUE(writes([&](std::span<double> o) { market::advance_decline_line_into(advances, declines, o); },
                       c.slots, written))
        << c.advances << " " << c.declines << " " << c.slots;
  }
}

TEST(InPlaceVolume, RefusedInputsWriteNothing) {
  // Unequal lengths, empty input and the periods that give an empty series:
  // a length of 0, and the twin leaves alone even a slot it is handed.
  const Series three{1.0, 2.0, 3.0};
  const Series two{1.0, 2.0};
  const std::optional<volume::FIConfig> zero_period(volume::FIConfig{0u});
  const std::optional<volume::VolumeSurgeConfig> long_period(volume::VolumeSurgeConfig{4u, 1.0});
  struct Case {
    std::string name;
    std::size_t length;
    std::function<void(std::span<double>)> into;
  };
  namespace fi = volume::force_index;
  namespace vpt = volume::volume_price_trend;
  namespace emv = volume::ease_of_movement;
  const std::vector<Case> cases{
      {"force index, unequal", fi::force_index_length(three, two, std::nullopt),
       [&](std::span<double> o) { fi::force_index_into(three, two, std::nullopt, o); }},
      {"force index, period 0", fi::force_index_length(three, three, zero_period),
       [&](std::span<double> o) { fi::force_index_into(three, three, zero_period, o); }},
      {"force index, empty", fi::force_index_length({}, {}, std::nullopt),
       [&](std::span<double> o) { fi::force_index_into({}, {}, std::nullopt, o); }},
      {"volume price trend, unequal", vpt::volume_price_trend_length(two, three),
       [&](std::span<double> o) { vpt::volume_price_trend_into(two, three, o); }},
      {"ease of movement, unequal lows", emv::ease_of_movement_length(three, two, three, 2),
       [&](std::span<double> o) { emv::ease_of_movement_into(three, two, three, 2, o); }},
      {"ease of movement, unequal volumes", emv::ease_of_movement_length(three, three, two, 2),
       [&](std::span<double> o) { emv::ease_of_movement_into(three, three, two, 2, o); }},
      {"ease of movement, period 0", emv::ease_of_movement_length(three, three, three, 0),
       [&](std::span<double> o) { emv::ease_of_movement_into(three, three, three, 0, o); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.length, 0u) << c.name;
    EXPECT_TRUE(writes(c.into, 1, Series{})) << c.name;
  }
  EXPECT_EQ(volume::volume_surge::volume_surge_length(three, long_period), 0u);
  bool slot = true;
  volume::volume_surge::volume_surge_into(three, long_period, std::span<bool>(&slot, 0));
  EXPECT_TRUE(slot);
}

}  // namespace
