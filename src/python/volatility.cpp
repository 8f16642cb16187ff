#include "python/families.hpp"

namespace velmora::families {

std::span<const Binding> volatility() { return {}; }

}  // namespace velmora::families
