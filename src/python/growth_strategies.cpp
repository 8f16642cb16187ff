// Module functions of the growth strategies.
#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> growth_strategies() { return {}; }

}  // namespace velmora::families
