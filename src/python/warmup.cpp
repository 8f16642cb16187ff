#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> warmup() { return {}; }

}  // namespace velmora::families
