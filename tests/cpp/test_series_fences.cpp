// The window loops never read before the first value of a series or after
// its last, at any length, period or vector width: each series is copied
// flush against a page that may not be read (on either side), so that a
// stray read is a crash, and the result must be the one of the same values
// in an ordinary vector.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/momentum/williams_r.hpp"
#include "indicators/trend/aroon.hpp"
#include "random_series.hpp"

using namespace indicators_core;
using namespace test_data;

namespace {

// A copy of `values` with an unreadable page right after its last value
// (AtEnd) or right before its first.
class Fenced {
 public:
  // Which end of the series touches an unreadable page.
  enum Side { kAtEnd, kAtStart };

  // Maps a guard page, a body of whole pages and another guard page; with 4096-byte pages and 1001
  // values, 8008 bytes round up to an 8192-byte body and a 16384-byte mapping.
  Fenced(const Series& values, Side side) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = values.size() * sizeof(double);
    // An empty series still gets one body page so the layout stays the same.
    const std::size_t body = bytes == 0 ? page : (bytes + page - 1) / page * page;
    size_ = body + 2 * page;
    void* map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // On any failure base_ stays null, so ok() reports false and the destructor unmaps nothing.
    if (map == MAP_FAILED) return;
    // The first page and the page right after the body become unreadable, so any read past either
    // edge of the body faults.
    if (mprotect(map, page, PROT_NONE) != 0 || mprotect(static_cast<char*>(map) + page + body, page, PROT_NONE) != 0) {
      munmap(map, size_);
      return;
    }
    base_ = static_cast<char*>(map);
    // kAtEnd shifts the copy by the slack, body - bytes (184 in the example above), so the last
    // value ends at the rear guard; kAtStart puts the first value right after the front guard.
    // Both sizes are multiples of 8, so doubles stay aligned.
    auto* at = reinterpret_cast<double*>(base_ + page + (side == kAtEnd ? body - bytes : 0));
    // With no values nothing is copied, and the empty view starts at the edge of a guard page.
    if (bytes > 0) std::memcpy(at, values.data(), bytes);
    view_ = SeriesView(at, values.size());
  }
  ~Fenced() {
    if (base_) munmap(base_, size_);
  }
  // Copying is deleted because a copy would unmap the same mapping a second time.
  Fenced(const Fenced&) = delete;
  Fenced& operator=(const Fenced&) = delete;

  bool ok() const { return base_ != nullptr; }
  SeriesView view() const { return view_; }

 private:
  char* base_ = nullptr;
  std::size_t size_ = 0;
  SeriesView view_;
};

// Every length from 0 to 70, then a few longer ones.
std::vector<std::size_t> short_lengths() {
  std::vector<std::size_t> out;
  for (std::size_t n = 0; n <= 70; ++n) out.push_back(n);
  for (std::size_t n : {97, 131, 479, 480, 481, 1001}) out.push_back(n);
  return out;
}

// Fixed periods plus n-1, n and n+1, so windows just shorter than, equal to and longer than the
// series are all tried; n-1 is left out for n of 0 or 1, where it would wrap around or be 0.
std::vector<std::size_t> fence_periods(std::size_t n) {
  std::vector<std::size_t> out{1, 2, 3, 4, 5, 7, 8, 9, 14, 16, 17, 32, 33, 40};
  if (n > 1) out.push_back(n - 1);
  out.push_back(n);
  out.push_back(n + 1);
  return out;
}

TEST(SeriesFences, WindowLoopsReadOnlyTheSeries) {
  for_widths([] {
    for (std::size_t n : short_lengths()) {
      const Bars b = bars(n, n + 7, Dirt::kTies);
      for (auto side : {Fenced::kAtEnd, Fenced::kAtStart}) {
        // Each of the three series gets its own fenced copy, all on the same side.
        const Fenced h(b.high, side), l(b.low, side), c(b.close, side);
        ASSERT_TRUE(h.ok() && l.ok() && c.ok());
        const std::string where = "length " + std::to_string(n) + (side == Fenced::kAtEnd ? ", end" : ", start");
        EXPECT_TRUE(same_bits(tr_internal(h.view(), l.view(), c.view()), tr_internal(b.high, b.low, b.close)))
            << where;
        for (std::size_t p : fence_periods(n)) {
          const std::string label = where + ", period " + std::to_string(p);
          EXPECT_TRUE(same_bits(std_dev_internal(c.view(), p), std_dev_internal(b.close, p))) << "std_dev " << label;
          EXPECT_TRUE(same_bits(wma_internal(c.view(), p), wma_internal(b.close, p))) << "wma " << label;
          EXPECT_TRUE(same_bits(moving_max_internal(h.view(), p), moving_max_internal(b.high, p))) << label;
          EXPECT_TRUE(same_bits(moving_min_internal(l.view(), p), moving_min_internal(b.low, p))) << label;
          EXPECT_TRUE(same_bits(rolling_max(h.view(), p), rolling_max(b.high, p))) << "rolling_max " << label;
          const auto cfg = static_cast<std::uint32_t>(p);
          const auto wr = momentum::williams_r(h.view(), l.view(), c.view(), momentum::WilliamsRConfig{cfg});
          const auto wr_want = momentum::williams_r(b.high, b.low, b.close, momentum::WilliamsRConfig{cfg});
          // Fenced and ordinary inputs must agree on whether a result exists before their bits are
          // compared.
          ASSERT_EQ(wr.has_value(), wr_want.has_value()) << label;
          if (wr) {
            EXPECT_TRUE(same_bits(*wr, *wr_want)) << "williams_r " << label;
          }
          // The second period is p/2+1, never 0: p=1 gives 1, p=14 gives 8.
          const momentum::StochConfig stoch_cfg{cfg, static_cast<std::uint32_t>(p / 2 + 1)};
          const auto so = momentum::stochastic_oscillator(h.view(), l.view(), c.view(), stoch_cfg);
          const auto so_want = momentum::stochastic_oscillator(b.high, b.low, b.close, stoch_cfg);
          EXPECT_TRUE(same_bits(so.k, so_want.k) && same_bits(so.d, so_want.d)) << "stochastic " << label;
          const auto ar = trend::aroon::aroon(h.view(), l.view(), trend::aroon::AroonConfig{cfg});
          const auto ar_want = trend::aroon::aroon(b.high, b.low, trend::aroon::AroonConfig{cfg});
          ASSERT_EQ(ar.has_value(), ar_want.has_value()) << label;
          if (ar) {
            EXPECT_TRUE(same_bits(ar->up, ar_want->up) && same_bits(ar->down, ar_want->down)) << "aroon " << label;
          }
        }
      }
    }
  });
}

}  // namespace
