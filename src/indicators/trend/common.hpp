// Helpers shared by the trend indicators: the non-finite input test, the
// zero-period error and the chained stage of averages taken of averages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "indicators/error.hpp"
#include "indicators/internal.hpp"

namespace indicators_core::trend::detail {

using indicators_core::all_finite;
using indicators_core::kNonFiniteText;
using indicators_core::non_finite_error;

// InvalidPeriod(0).
inline std::unexpected<IndicatorError> zero_period_error() { return fail(InvalidPeriod{0}); }

// The common refusals of a single-series average: a period of 0, then a
// non-finite value anywhere in the series.
std::optional<IndicatorError> period_and_finite(SeriesView values, std::size_t period);

// wma_internal written into `out` (values.size() slots) after the refusals
// of period_and_finite, the non-finite check running chunk by chunk ahead of
// the window loop that reads the same values; the error, if any, leaves no
// result.
std::optional<IndicatorError> checked_wma_into(SeriesView values, std::size_t period, std::span<double> out);

// A window primitive such as ema_internal.
using WindowFn = Series (*)(SeriesView, std::size_t);

// Runs fn over `stage` from its first defined (non-NaN) position on and puts
// the result back at that offset; the positions before it are NaN, and a
// stage without any defined position gives all NaN.
Series chained(SeriesView stage, std::size_t period, WindowFn fn);

}  // namespace indicators_core::trend::detail
