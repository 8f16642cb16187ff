#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> patterns() { return {}; }

}  // namespace velmora::families
