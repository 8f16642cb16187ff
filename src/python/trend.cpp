#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> trend() { return {}; }

}  // namespace velmora::families
