#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> statistics() { return {}; }

}  // namespace velmora::families
