// Bindings whose parameters disagree with their signature texts. Each case
// (chosen by BAD_BINDING) must fail to compile with the assertion that names
// the disagreement; the tests built from this file check the message.
#include "python/args.hpp"
#include "python/indicator_io.hpp"

namespace velmora {
namespace {

#if BAD_BINDING == 1
// Two parameters of the same kind swapped against the text.
PyObject* squeeze(Arg<"closes", SeriesArg>, Arg<"kc_period", OptU32>, Arg<"bb_period", OptU32>) { return nullptr; }
const Binding row = bind<"squeeze(closes, bb_period=None, kc_period=None)", &squeeze>();
#elif BAD_BINDING == 2
// A series written "=None".
PyObject* mean(Arg<"values", SeriesArg>) { return nullptr; }
const Binding row = bind<"mean(values=None)", &mean>();
#elif BAD_BINDING == 3
// An omittable configuration the text requires, without MustPass.
PyObject* ribbons(Arg<"closes", SeriesArg>, Arg<"config", OptConfig>) { return nullptr; }
const Binding row = bind<"ribbons(closes, config)", &ribbons>();
#elif BAD_BINDING == 4
// One parameter more in the text than in the binding.
PyObject* mean(Arg<"values", SeriesArg>) { return nullptr; }
const Binding row = bind<"mean(values, period=None)", &mean>();
#elif BAD_BINDING == 5
// A parameter without its name.
PyObject* mean(SeriesArg) { return nullptr; }
const Binding row = bind<"mean(values)", &mean>();
#elif BAD_BINDING == 6
// A required parameter after an optional one.
PyObject* mean(Arg<"period", OptU32>, Arg<"values", SeriesArg>) { return nullptr; }
const Binding row = bind<"mean(period=None, values)", &mean>();
#endif

}  // namespace
}  // namespace velmora
