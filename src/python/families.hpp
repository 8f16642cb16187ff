// The module functions each binding file provides: a family's table states
// each of its functions once (signature text, body, documentation), or
// derives them from indicator declarations (declared.hpp) or fundamental
// strategy definitions (fundamental_io.hpp). The module order
// (module_order.hpp) fixes the order and gives each function its family;
// each family table checks at compile time that it provides exactly its
// functions of that list.
#pragma once

#include <array>
#include <span>

#include "python/args.hpp"
#include "python/module_order.hpp"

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

// Every family of the module order once (one per enumerator of
// order::Family, the last being fundamental_strategies).
static_assert(all().size() == static_cast<std::size_t>(order::Family::fundamental_strategies) + 1);

}  // namespace velmora::families
