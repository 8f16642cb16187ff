#include "python/declared.hpp"

#include "python/validation.hpp"

namespace velmora::declared {

bool inputs_valid(std::span<const std::span<const double>> s, std::span<const std::string_view> n) {
  std::optional<std::string> e;
  switch (s.size()) {
    case 1:
      e = validation::validate_non_empty(s[0].size(), n[0]);
      break;
    case 2:
      e = validation::validate_arrays({{s[0], n[0]}, {s[1], n[1]}});
      break;
    case 3:
      e = validation::validate_arrays({{s[0], n[0]}, {s[1], n[1]}, {s[2], n[2]}});
      break;
    case 4:
      e = validation::validate_arrays({{s[0], n[0]}, {s[1], n[1]}, {s[2], n[2]}, {s[3], n[3]}});
      break;
    default:
      e = validation::validate_arrays({{s[0], n[0]}, {s[1], n[1]}, {s[2], n[2]}, {s[3], n[3]}, {s[4], n[4]}});
      break;
  }
  if (e) {
    convert::err(*e);
    return false;
  }
  return true;
}

}  // namespace velmora::declared
