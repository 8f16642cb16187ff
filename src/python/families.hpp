// The module functions each binding file provides: a family's table declares
// each of its functions once (signature text, body, documentation). The
// order list in module.cpp fixes the module order; every name of it must be
// provided by exactly one family, and no family provides another.
#pragma once

#include <array>
#include <span>

#include "python/args.hpp"

namespace velmora::families {

using Family = std::span<const Binding> (*)();

std::span<const Binding> warmup();
std::span<const Binding> statistics();
std::span<const Binding> momentum();
std::span<const Binding> patterns();
std::span<const Binding> trend();
std::span<const Binding> volatility();
std::span<const Binding> volume();
std::span<const Binding> factors();
std::span<const Binding> fundamental_strategies();
std::span<const Binding> value_strategies();
std::span<const Binding> quality_strategies();
std::span<const Binding> growth_strategies();
std::span<const Binding> blended_strategies();
std::span<const Binding> registry();
std::span<const Binding> runner();

inline constexpr std::array<Family, 15> all() {
  return {&warmup,  &statistics, &momentum, &patterns,          &trend,            &volatility,
          &volume,  &factors,    &runner,   &registry,          &value_strategies, &quality_strategies,
          &growth_strategies,    &blended_strategies,          &fundamental_strategies};
}

}  // namespace velmora::families
