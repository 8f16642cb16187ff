// The series a strategy declares it reads are exactly those its run looks
// at: the runner hands a run only the declared series, so one read but not
// declared would be seen as absent, and one declared but never read is
// copied for nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "strategies/framework/registry.hpp"

using namespace strategies_core;

namespace {

// Bars of a random walk: highs above and lows below the opens and closes,
// positive volumes, increasing timestamps.
StrategyInput bars(std::size_t n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> step(0.0, 0.01);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  StrategyInput in;
  SeriesValues opens, highs, lows, volumes, timestamps;
  double price = 100.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double open = price;
    price *= std::exp(step(gen));
    in.closes.push_back(price);
    opens.push_back(open);
    highs.push_back(std::max(open, price) * (1.0 + 0.01 * unit(gen)));
    lows.push_back(std::min(open, price) * (1.0 - 0.01 * unit(gen)));
    volumes.push_back(1000.0 + 1000.0 * unit(gen));
    timestamps.push_back(1.7e9 + 60.0 * static_cast<double>(i));
  }
  in.opens = opens;
  in.highs = highs;
  in.lows = lows;
  in.volumes = volumes;
  in.timestamps = timestamps;
  return in;
}

// Signals as text, or the error's message: equal outcomes, equal texts.
std::string outcome(const StrategyDescriptor& d, const StrategyInput& in) {
  auto r = d.run(in, std::nullopt);
  if (!r) return "error: " + r.error().message();
  return std::string(r->begin(), r->end());
}

using Member = std::optional<SeriesValues> StrategyInput::*;

// Ways to change one optional series: remove it, scale its values (highs
// then fall below the closes, lows rise above them), shorten it.
const std::vector<std::function<void(std::optional<SeriesValues>&)>> kChanges = {
    [](auto& s) { s.reset(); },
    [](auto& s) {
      for (double& x : *s) x = x * 1.37 + 3.0;
    },
    [](auto& s) {
      for (double& x : *s) x *= 0.6;
    },
    [](auto& s) { s->resize(s->size() - 7); },
};

// Short inputs (the strategies' too-short rules) and long enough ones.
const std::vector<std::pair<std::size_t, unsigned>> kInputs = {{40, 1}, {40, 2}, {700, 1}, {700, 2}, {700, 3}};

// True when some change of the series at `member` changes the outcome.
bool outcome_depends_on(const StrategyDescriptor& d, Member member) {
  for (const auto& [n, seed] : kInputs) {
    const StrategyInput full = bars(n, seed);
    const std::string want = outcome(d, full);
    for (const auto& change : kChanges) {
      StrategyInput changed = full;
      change(changed.*member);
      if (outcome(d, changed) != want) return true;
    }
  }
  return false;
}

}  // namespace

TEST(StrategyReads, UndeclaredSeriesChangeNothing) {
  for (const auto* d : registered_strategies()) {
    EXPECT_TRUE(d->reads.contains(series::closes)) << d->id;
    for (std::size_t k = 0; k < std::size(series::optional_members); ++k) {
      if (d->reads.contains(SeriesSet::at(k + 1))) continue;
      EXPECT_FALSE(outcome_depends_on(*d, series::optional_members[k])) << d->id << " reads series " << k + 1;
    }
    // What the runner hands the run: only the declared series.
    for (const auto& [n, seed] : kInputs) {
      const StrategyInput full = bars(n, seed);
      StrategyInput declared = full;
      for (std::size_t k = 0; k < std::size(series::optional_members); ++k) {
        if (!d->reads.contains(SeriesSet::at(k + 1))) (declared.*series::optional_members[k]).reset();
      }
      EXPECT_EQ(outcome(*d, declared), outcome(*d, full)) << d->id << " on " << n << " bars";
    }
  }
}

TEST(StrategyReads, DeclaredSeriesAreRead) {
  for (const auto* d : registered_strategies()) {
    for (std::size_t k = 0; k < std::size(series::optional_members); ++k) {
      if (!d->reads.contains(SeriesSet::at(k + 1))) continue;
      EXPECT_TRUE(outcome_depends_on(*d, series::optional_members[k])) << d->id << " ignores series " << k + 1;
    }
  }
}

TEST(StrategyReads, SeriesSets) {
  const SeriesSet ohl = series::opens | series::highs | series::lows;
  EXPECT_TRUE(ohl.contains(series::highs));
  EXPECT_TRUE(ohl.contains(series::highs | series::lows));
  EXPECT_FALSE(ohl.contains(series::closes));
  EXPECT_FALSE(ohl.contains(series::lows | series::volumes));
  EXPECT_TRUE(ohl.contains(SeriesSet{}));
  EXPECT_EQ(SeriesSet::at(0), series::closes);
  EXPECT_EQ(SeriesSet::at(5), series::timestamps);
}
