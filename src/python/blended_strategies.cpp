// Module functions of the blended strategies.
#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> blended_strategies() { return {}; }

}  // namespace velmora::families
