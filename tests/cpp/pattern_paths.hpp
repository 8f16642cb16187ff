// Helpers the pattern detector tests share: price paths drawn through
// vertices, and the marks and error texts of a detector's result.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "indicators/internal.hpp"

namespace pattern_paths {

using indicators_core::Result;
using indicators_core::Series;
using Marks = std::map<std::size_t, double>;

// Piecewise-linear path through (bar, value) vertices.
inline Series zigzag(const std::vector<std::pair<std::size_t, double>>& vertices) {
  Series path(vertices.back().first + 1);
  for (std::size_t v = 0; v + 1 < vertices.size(); ++v) {
    const auto [b0, y0] = vertices[v];
    const auto [b1, y1] = vertices[v + 1];
    for (std::size_t b = b0; b <= b1; ++b) {
      path[b] = y0 + (y1 - y0) * static_cast<double>(b - b0) / static_cast<double>(b1 - b0);
    }
  }
  return path;
}

// The bars a detector marked, with their marks.
inline Marks marks(const Series& out) {
  Marks m;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != 0.0) m[i] = out[i];
  }
  return m;
}

// The same of a result expected to hold a series.
inline Marks marks(const Result<Series>& out) {
  EXPECT_TRUE(out.has_value());
  return out ? marks(*out) : Marks{};
}

// The error's message, or "" for a result.
inline std::string error_text(const Result<Series>& r) { return r ? "" : r.error().message(); }

}  // namespace pattern_paths
