// Module functions of the value strategies.
#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> value_strategies() { return {}; }

}  // namespace velmora::families
