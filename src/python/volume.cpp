#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> volume() { return {}; }

}  // namespace velmora::families
