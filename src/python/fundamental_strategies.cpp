#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> fundamental_strategies() { return {}; }

}  // namespace velmora::families
