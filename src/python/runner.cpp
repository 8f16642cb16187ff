#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> runner() { return {}; }

}  // namespace velmora::families
