#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "core/block_pool.hpp"
#include "forked.hpp"
#include "indicators/internal.hpp"

using namespace velmora_core;

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// Each test starts and ends with an empty pool.
class BlockPool : public ::testing::Test {
 protected:
  void SetUp() override { release_kept_blocks(); }
  void TearDown() override { release_kept_blocks(); }
};

}  // namespace

TEST_F(BlockPool, ReleasedBlockServesRequestsFromHalfItsSizeToAllOfIt) {
  for (const std::size_t want : {4 * MiB, 2 * MiB, 3 * MiB}) {
    void* block = take_block(4 * MiB);
    ASSERT_NE(block, nullptr);
    release_block(block, 4 * MiB);
    EXPECT_EQ(take_block(want), block) << want;
    // Taken for less, the block still goes back whole.
    release_block(block, want);
    EXPECT_EQ(kept_blocks().bytes, 4 * MiB);
    release_kept_blocks();
  }
  void* block = take_block(4 * MiB);
  release_block(block, 4 * MiB);
  for (const std::size_t want : {4 * MiB + 8, 2 * MiB - 8}) {
    void* other = take_block(want);
    EXPECT_NE(other, block) << want;
    release_block(other, want);
  }
}

TEST_F(BlockPool, TakesTheSmallestFittingBlock) {
  void* big = take_block(6 * MiB);
  void* small = take_block(4 * MiB);
  void* mid = take_block(5 * MiB);
  release_block(big, 6 * MiB);
  release_block(small, 4 * MiB);
  release_block(mid, 5 * MiB);
  EXPECT_EQ(take_block(3 * MiB), small);
  EXPECT_EQ(take_block(3 * MiB), mid);
  EXPECT_EQ(take_block(3 * MiB), big);
  EXPECT_EQ(kept_blocks().blocks, 0u);
  for (void* b : {small, mid, big}) release_block(b, 3 * MiB);
}

// kept_blocks_for answers whether take_block would hand out a kept block for
// each size, a block for one size not counting for another.
TEST_F(BlockPool, KeptBlocksForAnswersAsTakeBlockWouldServe) {
  void* four = take_block(4 * MiB);
  void* two = take_block(2 * MiB);
  release_block(four, 4 * MiB);
  release_block(two, 2 * MiB);
  const std::size_t small = kPooledBytes - 8;  // never from the pool: needs no block
  struct Case {
    std::vector<std::size_t> sizes;
    bool kept;
  };
  const std::vector<Case> cases = {
      {{}, true},
      {{0, small}, true},
      {{2 * MiB}, true},
      {{4 * MiB, 2 * MiB}, true},
      {{3 * MiB, 1 * MiB + 1}, true},
      {{2 * MiB, 2 * MiB}, true},            // the 4 MiB block serves 2 MiB too
      {{2 * MiB, 2 * MiB, 2 * MiB}, false},  // only two blocks
      {{4 * MiB, 4 * MiB}, false},
      {{5 * MiB}, false},                    // larger than any
      {{1 * MiB - 8}, false},                // less than half of the smallest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kept_blocks_for(c.sizes), c.kept)
        << c.sizes.size() << " sizes, first " << (c.sizes.empty() ? 0 : c.sizes[0]);
  }
  // Asking takes nothing: the blocks are still there to be taken.
  EXPECT_EQ(kept_blocks().blocks, 2u);
  EXPECT_EQ(take_block(4 * MiB), four);
  EXPECT_EQ(take_block(2 * MiB), two);
  release_block(four, 4 * MiB);
  release_block(two, 2 * MiB);
}

TEST_F(BlockPool, OfEqualBlocksTakesTheLastReleased) {
  // A loop of calls keeps reusing its own block (the one still in the
  // caches), not every kept block of its size in turn.
  std::vector<void*> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(take_block(2 * MiB));
  for (void* b : blocks) release_block(b, 2 * MiB);
  for (int round = 0; round < 3; ++round) {
    void* b = take_block(2 * MiB);
    EXPECT_EQ(b, blocks.back()) << round;
    release_block(b, 2 * MiB);
  }
}

TEST_F(BlockPool, KeepsAFewBlocksWithinItsBudgetReleasingTheOldest) {
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < kPoolSlots + 2; ++i) blocks.push_back(take_block(MiB));
  for (void* b : blocks) release_block(b, MiB);
  EXPECT_EQ(kept_blocks().blocks, kPoolSlots);
  EXPECT_EQ(kept_blocks().bytes, kPoolSlots * MiB);
  // The two released first are gone; the others come back.
  std::vector<void*> taken;
  for (std::size_t i = 0; i < kPoolSlots; ++i) taken.push_back(take_block(MiB));
  std::sort(taken.begin(), taken.end());
  std::sort(blocks.begin() + 2, blocks.end());
  EXPECT_TRUE(std::equal(taken.begin(), taken.end(), blocks.begin() + 2));
  for (void* b : taken) release_block(b, MiB);
  release_kept_blocks();

  void* first = take_block(kThreadKeptBytes / 2);
  void* second = take_block(kThreadKeptBytes / 2);
  void* third = take_block(kThreadKeptBytes / 2);
  release_block(first, kThreadKeptBytes / 2);
  release_block(second, kThreadKeptBytes / 2);
  release_block(third, kThreadKeptBytes / 2);  // the budget drops `first`
  EXPECT_EQ(kept_blocks().bytes, kThreadKeptBytes);
  EXPECT_EQ(kept_blocks().blocks, 2u);

  void* huge = take_block(kThreadKeptBytes + MiB);
  ASSERT_NE(huge, nullptr);
  release_block(huge, kThreadKeptBytes + MiB);  // never kept, and evicts nothing
  EXPECT_EQ(kept_blocks().bytes, kThreadKeptBytes);
}

TEST_F(BlockPool, BlockReleasedOnAnotherThreadServesTheThreadThatTookIt) {
  // A worker's result freed by the thread that collects it: the worker's
  // next request gets the same block back, also after the other thread ended.
  void* block = take_block(2 * MiB);
  std::memset(block, 0x5a, 2 * MiB);
  std::thread([&] { release_block(block, 2 * MiB); }).join();
  EXPECT_EQ(kept_blocks().blocks, 1u);
  EXPECT_EQ(take_block(2 * MiB), block);
  release_block(block, 2 * MiB);
}

TEST_F(BlockPool, BudgetGrowsWithTheThreadsUsingThePoolAndShrinksWhenTheyEnd) {
  // Enough threads, each releasing its own share, to pass the process budget.
  constexpr std::size_t kThreads = kProcessKeptBytes / kThreadKeptBytes + 2;
  constexpr std::size_t kBlock = kThreadKeptBytes / 4;
  std::barrier taken(static_cast<std::ptrdiff_t>(kThreads));
  std::barrier released(static_cast<std::ptrdiff_t>(kThreads) + 1);
  std::barrier counted(static_cast<std::ptrdiff_t>(kThreads) + 1);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      std::vector<void*> blocks;
      for (int i = 0; i < 4; ++i) blocks.push_back(take_block(kBlock));
      taken.arrive_and_wait();  // all blocks distinct, every thread counted
      for (void* b : blocks) release_block(b, kBlock);
      released.arrive_and_wait();
      counted.arrive_and_wait();  // nobody ends before the pool is counted
    });
  }
  released.arrive_and_wait();
  // Every thread alive: the whole process budget is in use, no more.
  EXPECT_EQ(kept_blocks().bytes, kProcessKeptBytes);
  counted.arrive_and_wait();
  for (std::thread& th : threads) th.join();
  // Only this thread is left (or none counted): one thread's budget.
  EXPECT_LE(kept_blocks().bytes, kThreadKeptBytes);
  EXPECT_GT(kept_blocks().bytes, 0u);
}

#if defined(__unix__)
TEST_F(BlockPool, ForkWhileAnotherThreadUsesThePoolLeavesTheChildAWorkingPool) {
  // The other thread holds the pool's lock much of the time; a child forked
  // then would find it locked for ever, unless the fork waits for it.
  test_fork::children_go_on(
      20, [] { release_block(take_block(MiB), MiB); },
      [] {
        void* block = take_block(2 * MiB);
        release_block(block, 2 * MiB);
        return block != nullptr && kept_blocks().blocks > 0;
      });
}
#endif

TEST_F(BlockPool, SeriesUseThePoolOnlyWhenLong) {
  {
    indicators_core::Series small(kPooledBytes / sizeof(double) - 1, 1.0);
    indicators_core::Series large(kPooledBytes / sizeof(double), 2.0);
  }
  EXPECT_EQ(kept_blocks().blocks, 1u);
  EXPECT_EQ(kept_blocks().bytes, kPooledBytes);
  // A series that grows moves through blocks of the pool and keeps its values.
  indicators_core::Series grown;
  for (std::size_t i = 0; i < 3 * MiB / sizeof(double); ++i) grown.push_back(static_cast<double>(i));
  for (std::size_t i = 0; i < grown.size(); i += 4099) ASSERT_EQ(grown[i], static_cast<double>(i));
  const std::size_t kept = kept_blocks().blocks;
  indicators_core::Series copy = grown;
  EXPECT_EQ(copy, grown);
  EXPECT_LE(kept_blocks().blocks, kept);
}

TEST_F(BlockPool, UnsetVectorsUseThePoolAndKeepTheValuesTheyHold) {
  const std::size_t n = MiB / sizeof(double);
  {
    UnsetVector<double> v = {1.5, 2.5};
    v.resize(n);  // grows into a block of the pool; the first values stay
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], 2.5);
    v.assign(n, 7.0);  // explicit values are written as given
    EXPECT_EQ(std::count(v.begin(), v.end(), 7.0), static_cast<std::ptrdiff_t>(n));
  }
  EXPECT_EQ(kept_blocks().blocks, 1u);
  // A recycled block handed to a resize keeps what it held: no pass of zeros.
  UnsetVector<double> again;
  again.resize(n);
  EXPECT_EQ(again[n / 2], 7.0);
}
