// Passes split across helper threads: every item once, in aligned ranges,
// from many callers at once and after a fork.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/split_pass.hpp"

#include "forked.hpp"

namespace {

using velmora_core::copy_split;
using velmora_core::kMinPartBytes;
using velmora_core::split_pass;

struct Ranges {
  std::mutex lock;
  std::vector<std::pair<std::size_t, std::size_t>> seen;
};

// The ranges a pass over n items hands out, sorted.
std::vector<std::pair<std::size_t, std::size_t>> ranges_of(std::size_t n, std::size_t bytes_per_item) {
  Ranges r;
  split_pass(n, bytes_per_item, [&](std::size_t begin, std::size_t end) noexcept {
    std::lock_guard guard(r.lock);
    r.seen.emplace_back(begin, end);
  });
  std::sort(r.seen.begin(), r.seen.end());
  return r.seen;
}

TEST(SplitPass, RangesCoverEveryItemOnceAndBeginOnCacheLines) {
  const std::size_t one_part = kMinPartBytes / 8;
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{100}, 2 * one_part - 1, 2 * one_part,
                              2 * one_part + 63, 5 * one_part + 17, 40 * one_part + 1}) {
    const auto ranges = ranges_of(n, 8);
    ASSERT_FALSE(ranges.empty()) << n;
    if (n == 0) {  // an empty pass is one empty range
      EXPECT_EQ(ranges, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}}));
      continue;
    }
    std::size_t next = 0;
    for (const auto& [begin, end] : ranges) {
      EXPECT_EQ(begin, next) << n;
      EXPECT_LT(begin, end) << n;
      EXPECT_EQ(begin % 64, 0u) << n;
      next = end;
    }
    EXPECT_EQ(next, n);
    // Short passes are one range; long ones several, none shorter than a part.
    if (n < 2 * one_part) {
      EXPECT_EQ(ranges.size(), 1u) << n;
    } else {
      for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
        EXPECT_GE(ranges[i].second - ranges[i].first, one_part - 64) << n;
      }
    }
  }
}

TEST(SplitPass, HugeItemCountsDoNotOverflowTheByteCount) {
  // n * bytes_per_item past SIZE_MAX: still every item, in ranges.
  const std::size_t n = std::size_t{1} << 20;
  const auto ranges = ranges_of(n, SIZE_MAX / 4);
  ASSERT_FALSE(ranges.empty());
  EXPECT_EQ(ranges.front().first, 0u);
  EXPECT_EQ(ranges.back().second, n);
}

std::vector<double> numbered(std::size_t n, double offset) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i) + offset;
  return v;
}

TEST(SplitPass, CopiesEqualTheSourceAtEveryLength) {
  const std::size_t one_part = kMinPartBytes / 16;  // a copy reads and writes 16 bytes an item
  for (const std::size_t n : {std::size_t{0}, std::size_t{3}, 2 * one_part - 1, 2 * one_part, 8 * one_part + 5,
                              20 * one_part + 63}) {
    const auto from = numbered(n, 0.5);
    std::vector<double> to(n + 1, -1.0);
    copy_split(from.data(), n, to.data());
    EXPECT_TRUE(std::equal(from.begin(), from.end(), to.begin())) << n;
    EXPECT_EQ(to[n], -1.0) << "wrote past the end at " << n;
  }
}

TEST(SplitPass, ManyCallersAtOnceEachGetTheirOwnCopy) {
  // Callers that find the helpers busy run their pass alone; all finish.
  constexpr int kThreads = 8;
  const std::size_t n = 3 * kMinPartBytes / 8 + 11;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const auto from = numbered(n, t);
      std::vector<double> to(n);
      for (int round = 0; round < 20; ++round) {
        copy_split(from.data(), n, to.data());
        if (to != from) wrong.fetch_add(1);
        std::fill(to.begin(), to.end(), 0.0);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

#if defined(__unix__)
TEST(SplitPass, AForkedChildMakesItsOwnHelpers) {
  // The child has none of the parent's helper threads, and a fork may come
  // while another thread is in the middle of a pass.
  const std::size_t n = 4 * kMinPartBytes / 8;
  const auto from = numbered(n, 2.0);
  std::vector<double> busy_to(n);
  test_fork::children_go_on(
      10, [&] { copy_split(from.data(), n, busy_to.data()); },
      [&] {
        std::vector<double> to(n);
        std::size_t ranges = 0;
        split_pass(n, 8, [&](std::size_t, std::size_t) noexcept { __atomic_add_fetch(&ranges, 1, __ATOMIC_RELAXED); });
        copy_split(from.data(), n, to.data());
        return to == from && ranges > 1;
      });
}
#endif

}  // namespace
