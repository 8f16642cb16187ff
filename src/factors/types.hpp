// Records of the factor library.
#pragma once

#include <string>

namespace factors_core::types::data {

// One factor value of one filing.
struct FactorPoint {
  std::string symbol;
  double date = 0.0;  // epoch milliseconds
  double value = 0.0;
};

}  // namespace factors_core::types::data
