// Every declared computation, found through the family lists the registry is
// made from (no list of indicators here), run in every form it has and at
// every vector width, over lengths around its periods and the chunk size of
// the written lines, with clean and dirty random inputs and a few
// configurations. Bit for bit (any NaN counting as NaN):
//   (a) every width gives what the 2-lane width gives;
//   (b) the in-place form (`compute_into` over a span or Lines written into
//       fresh memory) holds what the returning library function gives, with
//       every non-finite value written as NaN where the lines' target has
//       that rule;
//   (c) every form fails the same way (error kind and message), in
//       particular on non-finite input where an indicator refuses it.
// A declaration with a computation the driver does not know how to run (an
// in-place form without its returning twin below, say) fails to compile, a
// declaration with the standard module body and no computation too, and a
// run-time check holds the families walked to the registry's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "indicators/declaration.hpp"
#include "indicators/lines.hpp"
#include "indicators/market/family.hpp"
#include "indicators/momentum/family.hpp"
#include "indicators/patterns/family.hpp"
#include "indicators/registry.hpp"
#include "indicators/statistics/family.hpp"
#include "indicators/trend/family.hpp"
#include "indicators/volatility/family.hpp"
#include "indicators/volume/family.hpp"
#include "random_series.hpp"

namespace {

namespace ic = indicators_core;
namespace decl = ic::declare;
namespace kernels = ic::kernels;
using ic::IndicatorError;
using ic::Series;
using ic::SeriesView;

// The families of the registry, in registry order.
using Families = std::tuple<ic::momentum::Family, ic::trend::Family, ic::volatility::Family, ic::volume::Family,
                            ic::patterns::Family, ic::market::Family, ic::statistics::Family>;

// ---------------------------------------------------------------------------
// What a declaration states.

template <class D>
constexpr bool kReturns = requires { D::compute; };
template <class D>
constexpr bool kWritesInPlace = requires { D::compute_into; };
template <class D>
constexpr bool kComputes = kReturns<D> || kWritesInPlace<D>;
template <class D>
constexpr bool kConfigured = requires { typename D::Config; };

// The optional configuration a computation takes (an empty tag when none).
struct NoConfig {};
template <class D, bool = kConfigured<D>>
struct ConfigArgOf {
  using type = NoConfig;
};
template <class D>
struct ConfigArgOf<D, true> {
  using type = std::optional<typename D::Config>;
};
template <class D>
using ConfigArg = typename ConfigArgOf<D>::type;

// The last parameter of a function pointer: where an in-place form writes.
template <class F>
struct LastParam;
template <class R, class... A>
struct LastParam<R (*)(A...)> {
  using type = std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>;
};
template <class R, class... A>
struct LastParam<R (*)(A...) noexcept> : LastParam<R (*)(A...)> {};

// The target of an in-place form: K lines, written as plain numbers (every
// non-finite value as NaN) or not.
template <class Out>
struct Target;
template <>
struct Target<std::span<double>> {
  static constexpr std::size_t K = 1;
  static constexpr bool kFiniteRule = false;
};
template <class T, std::size_t N>
struct Target<ic::Lines<T, N>&> {
  static_assert(!std::is_same_v<T, ic::IntoVectors>, "an in-place form writes caller memory");
  static constexpr std::size_t K = N;
  static constexpr bool kFiniteRule = ic::Lines<T, N>::kFiniteRule;
};

template <class D>
using IntoTarget = Target<typename LastParam<std::remove_cv_t<decltype(D::compute_into)>>::type>;

// The returning library function of each in-place function: its inputs and
// configuration as the in-place one takes them, the lines in the same order
// (one Series, or a record of Series members in line order), with or
// without an error. Keyed by the in-place function, so that declarations
// sharing a computation share the entry; a declared in-place function
// missing here does not compile.
template <auto Into>
inline constexpr auto kReturningTwin = nullptr;
template <> inline constexpr auto kReturningTwin<&ic::momentum::awesome_oscillator_into> = &ic::momentum::awesome_oscillator;
template <> inline constexpr auto kReturningTwin<&ic::momentum::chaikin_oscillator_into> = &ic::momentum::chaikin_oscillator;
template <> inline constexpr auto kReturningTwin<&ic::momentum::kst_into> = &ic::momentum::kst;
template <> inline constexpr auto kReturningTwin<&ic::momentum::macd_into> = &ic::momentum::macd;
template <> inline constexpr auto kReturningTwin<&ic::momentum::percentage_price_oscillator_into> = &ic::momentum::percentage_price_oscillator;
template <> inline constexpr auto kReturningTwin<&ic::momentum::percentage_volume_oscillator_into> = &ic::momentum::percentage_volume_oscillator;
template <> inline constexpr auto kReturningTwin<&ic::momentum::price_rate_of_change_into> = &ic::momentum::price_rate_of_change;
template <> inline constexpr auto kReturningTwin<&ic::momentum::qstick_into> = &ic::momentum::qstick;
template <> inline constexpr auto kReturningTwin<&ic::momentum::rsi_into> = &ic::momentum::rsi;
template <> inline constexpr auto kReturningTwin<&ic::momentum::stochastic_oscillator_into> = &ic::momentum::stochastic_oscillator;
template <> inline constexpr auto kReturningTwin<&ic::momentum::ultimate_oscillator_into> = &ic::momentum::ultimate_oscillator;
template <> inline constexpr auto kReturningTwin<&ic::momentum::williams_r_into> = &ic::momentum::williams_r;
template <> inline constexpr auto kReturningTwin<&ic::trend::adx::adx_into> = &ic::trend::adx::adx;
template <> inline constexpr auto kReturningTwin<&ic::trend::aroon::aroon_into> = &ic::trend::aroon::aroon;
template <> inline constexpr auto kReturningTwin<&ic::trend::balance_of_power::balance_of_power_into> = &ic::trend::balance_of_power::balance_of_power;
template <> inline constexpr auto kReturningTwin<&ic::trend::cci::cci_into> = &ic::trend::cci::cci;
template <> inline constexpr auto kReturningTwin<&ic::trend::linreg::linreg_into> = &ic::trend::linreg::linreg;
template <> inline constexpr auto kReturningTwin<&ic::trend::typical_price::typical_price_into> = &ic::trend::typical_price::typical_price;
template <> inline constexpr auto kReturningTwin<&ic::volatility::average_true_range::atr_into> = &ic::volatility::average_true_range::atr;
template <> inline constexpr auto kReturningTwin<&ic::volatility::bollinger_bands::bb_into> = &ic::volatility::bollinger_bands::bb;
template <> inline constexpr auto kReturningTwin<&ic::volatility::dev::dev_into> = &ic::volatility::dev::dev;
template <> inline constexpr auto kReturningTwin<&ic::volatility::true_range::tr_into> = &ic::volatility::true_range::tr;
template <> inline constexpr auto kReturningTwin<&ic::volatility::variance::variance_into> = &ic::volatility::variance::variance;
template <> inline constexpr auto kReturningTwin<&ic::volatility::z_score::z_score_into> = &ic::volatility::z_score::z_score;
template <> inline constexpr auto kReturningTwin<&ic::volume::mfi::mfi_into> = &ic::volume::mfi::mfi;
template <> inline constexpr auto kReturningTwin<&ic::volume::volume_price_trend::volume_price_trend_into> = &ic::volume::volume_price_trend::volume_price_trend;
template <> inline constexpr auto kReturningTwin<&ic::volume::vwap::vwap_into> = &ic::volume::vwap::vwap;
template <> inline constexpr auto kReturningTwin<&ic::market::advance_decline_line_into> = &ic::market::advance_decline_line;
template <> inline constexpr auto kReturningTwin<&ic::market::mcclellan_oscillator_into> = &ic::market::mcclellan_oscillator;

template <class D>
constexpr bool has_returning_twin() {
  if constexpr (kWritesInPlace<D>) {
    return !std::is_same_v<std::remove_cv_t<decltype(kReturningTwin<D::compute_into>)>, std::nullptr_t>;
  } else {
    return false;
  }
}

// Whether the driver runs D: one to five input series, and for an in-place
// form a target it knows and a returning twin.
template <class D>
consteval bool runnable() {
  if constexpr (!requires { D::inputs.size(); }) {
    return false;
  } else {
    if (D::inputs.size() < 1 || D::inputs.size() > 5) return false;
    if constexpr (kWritesInPlace<D>) {
      if (!requires { IntoTarget<D>::K; }) return false;
      if (!has_returning_twin<D>()) return false;
    }
    return true;
  }
}

// ---------------------------------------------------------------------------
// One run of one form: its error, or its lines.

struct Outcome {
  std::optional<IndicatorError> error;
  std::vector<Series> lines;
};

std::string describe(const IndicatorError& e) { return std::to_string(e.code()) + " \"" + e.message() + "\""; }

::testing::AssertionResult same_outcome(const Outcome& got, const Outcome& want) {
  if (got.error.has_value() != want.error.has_value()) {
    return ::testing::AssertionFailure() << (got.error ? "error " + describe(*got.error) : std::string("a result"))
                                         << ", expected "
                                         << (want.error ? "error " + describe(*want.error) : std::string("a result"));
  }
  if (got.error) {
    if (got.error->code() != want.error->code() || got.error->message() != want.error->message()) {
      return ::testing::AssertionFailure() << "error " << describe(*got.error) << ", expected "
                                           << describe(*want.error);
    }
    return ::testing::AssertionSuccess();
  }
  if (got.lines.size() != want.lines.size()) {
    return ::testing::AssertionFailure() << got.lines.size() << " lines, expected " << want.lines.size();
  }
  for (std::size_t i = 0; i < got.lines.size(); ++i) {
    if (auto r = test_data::same_bits(got.lines[i], want.lines[i]); !r) {
      return ::testing::AssertionFailure() << "line " << i << ": " << r.message();
    }
  }
  return ::testing::AssertionSuccess();
}

// The lines with every non-finite value as NaN (the rule of a result that
// leaves the library as plain numbers).
Outcome as_plain_numbers(Outcome o) {
  for (Series& line : o.lines) {
    for (double& x : line) {
      if (!std::isfinite(x)) x = test_data::NaN;
    }
  }
  return o;
}

// The K Series members of a record, in declaration order.
template <std::size_t K, class R>
std::vector<Series> members(R&& r) {
  static_assert(K >= 1 && K <= 4, "records of one to four lines");
  if constexpr (K == 1) {
    auto&& [a] = r;
    return {a};
  } else if constexpr (K == 2) {
    auto&& [a, b] = r;
    return {a, b};
  } else if constexpr (K == 3) {
    auto&& [a, b, c] = r;
    return {a, b, c};
  } else {
    auto&& [a, b, c, d] = r;
    return {a, b, c, d};
  }
}

// A returned value (Series or a record of K lines, or either with an error)
// as an outcome; `lines_of` reads a record's lines.
template <class V, class LinesOf>
Outcome outcome_of(V&& value, LinesOf lines_of) {
  using T = std::remove_cvref_t<V>;
  if constexpr (requires { value.has_value(); value.error(); }) {
    if (!value) return Outcome{value.error(), {}};
    return outcome_of(std::move(*value), lines_of);
  } else if constexpr (std::is_same_v<T, Series>) {
    return Outcome{std::nullopt, {std::move(value)}};
  } else {
    return Outcome{std::nullopt, lines_of(value)};
  }
}

// Calls f(inputs..., config) or f(inputs...) when D takes no configuration.
template <class D, class F>
decltype(auto) call(F f, const std::vector<Series>& in, const ConfigArg<D>& config, auto&&... out) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
    if constexpr (kConfigured<D>) {
      return f(SeriesView(in[I])..., config, out...);
    } else {
      return f(SeriesView(in[I])..., out...);
    }
  }(std::make_index_sequence<D::inputs.size()>{});
}

// The lines of a record that D::compute returns, as D::outputs names them.
template <class D, class R>
std::vector<Series> declared_lines(const R& record) {
  return [&]<std::size_t... J>(std::index_sequence<J...>) {
    return std::vector<Series>{record.*(D::outputs[J].member)...};
  }(std::make_index_sequence<D::outputs.size()>{});
}

// The declared returning form.
template <class D>
Outcome run_returning(const std::vector<Series>& in, const ConfigArg<D>& config) {
  return outcome_of(call<D>(D::compute, in, config), [](const auto& record) { return declared_lines<D>(record); });
}

// The returning twin of the declared in-place form.
template <class D>
Outcome run_twin(const std::vector<Series>& in, const ConfigArg<D>& config) {
  return outcome_of(call<D>(kReturningTwin<D::compute_into>, in, config),
                    [](auto& record) { return members<IntoTarget<D>::K>(record); });
}

// A value no computation writes: a line position still holding it was not
// written.
constexpr double kUnwritten = -7.25e303;

// The declared in-place form, written into fresh memory as long as the
// first input.
template <class D>
Outcome run_in_place(const std::vector<Series>& in, const ConfigArg<D>& config) {
  using Out = typename LastParam<std::remove_cv_t<decltype(D::compute_into)>>::type;
  const std::size_t n = in[0].size();
  std::array<std::vector<double>, IntoTarget<D>::K> memory;
  std::array<double*, IntoTarget<D>::K> data{};
  for (std::size_t i = 0; i < memory.size(); ++i) {
    memory[i].assign(n, kUnwritten);
    data[i] = memory[i].data();
  }
  auto write = [&](auto& out) { return call<D>(D::compute_into, in, config, out); };
  std::optional<IndicatorError> error;
  auto answer = [&](auto& out) {
    if constexpr (std::is_void_v<decltype(write(out))>) {
      write(out);
    } else {
      error = write(out);
    }
  };
  if constexpr (std::is_same_v<Out, std::span<double>>) {
    std::span<double> out(memory[0]);
    answer(out);
  } else {
    std::remove_reference_t<Out> out(data, n);
    answer(out);
  }
  if (error) return Outcome{error, {}};
  Outcome o;
  for (const auto& line : memory) o.lines.emplace_back(line.begin(), line.end());
  return o;
}

// ---------------------------------------------------------------------------
// Configurations and lengths.

// A field whose key names a period (period, period1, fastPeriod, ...).
constexpr bool period_like(std::string_view key) {
  return key.starts_with("period") || key.ends_with("Period");
}

// Every period-like field takes these values in turn, the others left unset
// (0 only where the field does not refuse it before the computation).
constexpr std::uint32_t kPeriods[] = {0, 1, 2, 14, 64};

// Other fields, by key, and values they take in turn (as the field's kind).
struct Override {
  std::string_view key;
  double value;
};
constexpr Override kOverrides[] = {
    {"stdDev", 0.0},     {"stdDev", -1.5},      {"offset", 0.0},        {"offset", 1.0},
    {"sigma", 1.0},      {"fast", 5.0},         {"slow", 10.0},         {"percentage", 0.0},
    {"percentage", 37.5}, {"percentage", 100.0}, {"occurrence", 0.0},    {"occurrence", 3.0},
    {"anchored", 1.0},   {"sessionLength", 1.0}, {"sessionLength", 64.0},
};

template <class T, class C, class F>
std::optional<T>& field_of(C& config, const F& field) {
  return *static_cast<std::optional<T>*>(field.address(config));
}

template <class C, class F>
void set_field(C& config, const F& field, double value) {
  using velmora_core::FieldKind;
  switch (field.kind) {
    case FieldKind::u32: field_of<std::uint32_t>(config, field) = static_cast<std::uint32_t>(value); break;
    case FieldKind::i32: field_of<std::int32_t>(config, field) = static_cast<std::int32_t>(value); break;
    case FieldKind::f64: field_of<double>(config, field) = value; break;
    case FieldKind::boolean: field_of<bool>(config, field) = value != 0.0; break;
    default: ADD_FAILURE() << "no override for field " << field.key; break;
  }
}

template <class D>
struct Configured {
  std::string label;
  ConfigArg<D> config;
  std::set<std::size_t> periods;  // the values of its period-like fields, defaults included
};

template <class D>
std::vector<Configured<D>> configurations() {
  std::vector<Configured<D>> out;
  if constexpr (!kConfigured<D>) {
    out.push_back({"no configuration", NoConfig{}, {}});
  } else {
    using C = typename D::Config;
    static constexpr auto fields = C::fields();
    const auto periods_of = [&](C c) {
      std::set<std::size_t> p;
      for (const auto& f : fields) {
        if (f.kind != velmora_core::FieldKind::u32 || !period_like(f.key)) continue;
        const auto& v = field_of<std::uint32_t>(c, f);
        if (v) {
          p.insert(*v);
        } else if (f.fallback_value.kind == velmora_core::FieldDefault::Kind::integer) {
          p.insert(static_cast<std::size_t>(f.fallback_value.integer));
        }
      }
      return p;
    };
    out.push_back({"default configuration", std::nullopt, periods_of(C{})});
    for (const auto& f : fields) {
      if (f.kind == velmora_core::FieldKind::u32 && period_like(f.key)) {
        for (std::uint32_t p : kPeriods) {
          if (p == 0 && f.must_be_positive) continue;
          C c{};
          field_of<std::uint32_t>(c, f) = p;
          out.push_back({std::string(f.key) + " " + std::to_string(p), c, periods_of(c)});
        }
      }
      for (const Override& o : kOverrides) {
        if (o.key != f.key) continue;
        C c{};
        set_field(c, f, o.value);
        out.push_back({std::string(f.key) + " " + std::to_string(o.value), c, periods_of(c)});
      }
    }
  }
  return out;
}

// Lengths 0, 1, 2; either side of the chunk size of the written lines and
// of twice it; a few thousand (a last chunk of odd length); either side of
// each period and of their sum (the warm-up of chained averages).
std::vector<std::size_t> lengths(const std::set<std::size_t>& periods) {
  constexpr std::size_t c = ic::kChunkValues;
  std::set<std::size_t> out{0, 1, 2, c - 1, c, c + 1, 2 * c + 1, 2891};
  std::size_t sum = 0;
  for (std::size_t p : periods) {
    sum += p;
    if (p >= 1) out.insert({p - 1, p, p + 1});
  }
  if (periods.size() > 1) out.insert({sum - 1, sum, sum + 1});
  return {out.begin(), out.end()};
}

// ---------------------------------------------------------------------------
// Inputs: a bar's columns where the input names one, independent walks
// otherwise.

// The kinds of input: the dirt of the shared generator (random_series.hpp),
// and finite values near the largest double (accepted where non-finite input
// is refused; their sums overflow to infinity).
struct Kind {
  const char* name;
  test_data::Dirt dirt;
  bool huge = false;
};
constexpr Kind kKinds[] = {
    {"clean", test_data::Dirt::kClean},
    {"NaN, infinities and zeros", test_data::Dirt::kSprinkled},
    {"ties", test_data::Dirt::kTies},
    {"one bar column dirty", test_data::Dirt::kScattered},
    {"huge", test_data::Dirt::kClean, true},
};

std::uint64_t seed_of(std::string_view id, std::size_t n, std::size_t kind) {
  std::uint64_t h = 1469598103934665603u;
  for (char ch : id) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211u;
  return h ^ (n * 7919u + kind * 104729u);
}

template <class D>
std::vector<Series> inputs(std::size_t n, std::size_t kind) {
  const Kind& k = kKinds[kind];
  std::vector<Series> out;
  if (k.huge) {
    const Series huge = test_data::huge_walk(n);
    for (std::size_t i = 0; i < D::inputs.size(); ++i) {
      out.push_back(huge);
      for (double& x : out.back()) x *= 1.0 - 0.125 * static_cast<double>(i);
    }
    return out;
  }
  const std::uint64_t seed = seed_of(D::id, n, kind);
  const test_data::Bars bars = test_data::bars(n, seed, k.dirt);
  for (std::size_t i = 0; i < D::inputs.size(); ++i) {
    const std::string_view name = D::inputs[i];
    if (name == "highs") {
      out.push_back(bars.high);
    } else if (name == "lows") {
      out.push_back(bars.low);
    } else if (name == "closes" || name == "closings" || name == "prices") {
      out.push_back(bars.close);
    } else if (name == "volumes") {
      out.push_back(bars.volume);
    } else if (name == "opens") {
      // The previous bar's close.
      Series opens(n);
      for (std::size_t j = 0; j < n; ++j) opens[j] = bars.close[j == 0 ? 0 : j - 1];
      out.push_back(std::move(opens));
    } else {
      const auto dirt = k.dirt == test_data::Dirt::kScattered ? test_data::Dirt::kSprinkled : k.dirt;
      out.push_back(test_data::walk(n, seed + 11 * (i + 1), dirt));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The driver.

// What one declaration's run covered.
struct Coverage {
  std::size_t cases = 0;
  std::size_t results = 0;  // cases with lines of at least one value
};

// The forms of D over one input and configuration at every width.
template <class D>
::testing::AssertionResult agree(const std::vector<Series>& in, const ConfigArg<D>& config, Coverage& coverage) {
  std::optional<Outcome> base_returning, base_twin, base_in_place;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  auto check = [&](const char* what, const Outcome& got, const Outcome& want) {
    if (!result) return;
    if (auto r = same_outcome(got, want); !r) {
      result = ::testing::AssertionFailure()
               << what << " at width " << kernels::width_name(kernels::active_width()) << ": " << r.message();
    }
  };
  test_data::for_widths([&] {
    const bool narrowest = kernels::active_width() == kernels::Width::k2;
    if constexpr (kReturns<D>) {
      Outcome got = run_returning<D>(in, config);
      if (narrowest) {
        coverage.results += !got.error && !got.lines.empty() && !got.lines[0].empty();
        base_returning = std::move(got);
      } else {
        check("compute against 2 lanes", got, *base_returning);
      }
    }
    if constexpr (kWritesInPlace<D>) {
      Outcome twin = run_twin<D>(in, config);
      Outcome in_place = run_in_place<D>(in, config);
      const Outcome want = IntoTarget<D>::kFiniteRule ? as_plain_numbers(twin) : twin;
      check("compute_into against the returning function", in_place, want);
      if (narrowest) {
        coverage.results += !in_place.error && !in_place.lines.empty() && !in_place.lines[0].empty();
        base_twin = std::move(twin);
        base_in_place = std::move(in_place);
      } else {
        check("returning function against 2 lanes", twin, *base_twin);
        check("compute_into against 2 lanes", in_place, *base_in_place);
      }
    }
  });
  ++coverage.cases;
  return result;
}

template <class D>
Coverage run_declaration() {
  static_assert(runnable<D>(), "a declared computation the driver cannot run");
  Coverage coverage;
  std::size_t failures = 0;
  std::map<std::pair<std::size_t, std::size_t>, std::vector<Series>> data;
  for (const Configured<D>& c : configurations<D>()) {
    for (std::size_t n : lengths(c.periods)) {
      for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        auto [it, fresh] = data.try_emplace({n, kind});
        if (fresh) it->second = inputs<D>(n, kind);
        if (auto r = agree<D>(it->second, c.config, coverage); !r) {
          ADD_FAILURE() << D::id << ", " << c.label << ", length " << n << ", " << kKinds[kind].name << " input"
                        << ": " << r.message();
          if (++failures == 5) return coverage;
        }
      }
    }
  }
  return coverage;
}

// ---------------------------------------------------------------------------
// The declarations, from the families.

struct Declared {
  std::string_view id;
  Coverage (*run)();
};

template <class D>
void add_if_computing(std::vector<Declared>& out) {
  if constexpr (kComputes<D>) out.push_back({D::id, &run_declaration<D>});
}

template <class... D>
void add_family(decl::Family<D...>, std::vector<Declared>& out) {
  (add_if_computing<D>(out), ...);
}

std::vector<Declared> declared() {
  std::vector<Declared> out;
  std::apply([&](auto... family) { (add_family(family, out), ...); }, Families{});
  return out;
}

template <class... D>
constexpr std::size_t rows_in(decl::Family<D...>) {
  return (decl::row_count<D>() + ... + 0);
}
constexpr std::size_t kRows = std::apply([](auto... f) { return (rows_in(f) + ...); }, Families{});

// A standard module body computes (python/declared.hpp): its declaration
// has one of the two forms this driver looks for.
template <class... D>
constexpr bool standard_bodies_compute(decl::Family<D...>) {
  return ((decl::body_of<D>() != decl::Body::standard || kComputes<D>) && ...);
}
static_assert(std::apply([](auto... f) { return (standard_bodies_compute(f) && ...); }, Families{}),
              "a declaration with the standard body and neither compute nor compute_into");

// The families walked are all of the registry's (each declaration with a
// computation is then run, and compiles only where the driver can run it).
TEST(DeclaredKernels, TheFamiliesAreTheRegistrys) {
  EXPECT_EQ(kRows, ic::registry::indicator_table().size());
  std::set<std::string_view> registered;
  for (const auto& row : ic::registry::indicator_table()) registered.insert(row.id);
  for (const Declared& d : declared()) EXPECT_TRUE(registered.contains(d.id)) << d.id;
}

class Forms : public ::testing::TestWithParam<Declared> {};

// (a) to (c) above; each declaration also gives values somewhere, so that a
// computation that fails on every case does not pass unseen.
TEST_P(Forms, AgreeAtEveryWidth) {
  const Coverage coverage = GetParam().run();
  EXPECT_GT(coverage.results, 0u) << "no case gave values";
  EXPECT_GT(coverage.cases, 0u);
}

INSTANTIATE_TEST_SUITE_P(DeclaredKernels, Forms, ::testing::ValuesIn(declared()),
                         [](const ::testing::TestParamInfo<Declared>& info) { return std::string(info.param.id); });

}  // namespace
