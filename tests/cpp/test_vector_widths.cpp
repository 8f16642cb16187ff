// The vector width of the window loops: every width the processor runs can
// be chosen, so that the tests that run a body once per width really run
// each width.
#include <gtest/gtest.h>

#include <algorithm>

#include "indicators/kernels.hpp"

namespace {

namespace kernels = indicators_core::kernels;

TEST(VectorWidths, EachSupportedWidthCanBeChosen) {
  const auto widths = kernels::supported_widths();
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), kernels::Width::k2);
  EXPECT_EQ(widths.back(), kernels::widest_width());
  for (kernels::Width w : widths) {
    kernels::force_width(w);
    EXPECT_EQ(kernels::active_width(), w) << kernels::width_name(w);
  }
  kernels::force_width(kernels::widest_width());
  EXPECT_EQ(kernels::active_width(), kernels::widest_width());
}

TEST(VectorWidths, AnUnsupportedWidthFallsBackToTheWidest) {
  for (kernels::Width w : {kernels::Width::k2, kernels::Width::k4, kernels::Width::k8}) {
    const auto widths = kernels::supported_widths();
    if (std::find(widths.begin(), widths.end(), w) != widths.end()) continue;
    kernels::force_width(w);
    EXPECT_EQ(kernels::active_width(), kernels::widest_width());
  }
  kernels::force_width(kernels::widest_width());
}

}  // namespace
