#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> factors() { return {}; }

}  // namespace velmora::families
