#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> registry() { return {}; }

}  // namespace velmora::families
