#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> momentum() { return {}; }

}  // namespace velmora::families
