// Module functions of the quality strategies.
#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> quality_strategies() { return {}; }

}  // namespace velmora::families
