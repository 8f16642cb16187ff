// The division by a whole number without the divider (kernels::exact_quotient)
// and the moving standard deviation built on it. The quotient must carry the
// very bits of a / k over the whole range it is used in, and the watch for
// small dividends must flag exactly those below it; the window loop must give
// the bits of the plain loop with true divisions at every vector width, above
// all on the data that drive it to its fallbacks (tiny, subnormal and huge
// deltas, overflowing sums of squares, zeros). The same for Wilder's step
// without the divider (kernels::wilder_step) and the averages built on it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "indicators/internal.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/ultimate_oscillator.hpp"
#include "indicators/volatility/average_true_range.hpp"
#include "indicators/volatility/keltner_channel.hpp"
#include "random_series.hpp"
#include "reference.hpp"

using namespace indicators_core;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using test_data::for_widths;
using test_data::same_bits;
using test_data::same_value;

bool supports(kernels::Width width) {
  for (kernels::Width w : kernels::supported_widths()) {
    if (w == width) return true;
  }
  return false;
}

// --- The quotient itself ----------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// For every i: quotient[i] = exact_quotient(a[i], k[i], RN(1 / k[i])), and
// the small-dividend watch's verdict on a[i] alone. n is a multiple of 8.
struct QuotientLoop {
  template <class V>
  [[gnu::always_inline]] static void run(const double* a, const double* k, std::size_t n, double* quotient,
                                         bool* small) {
    if constexpr (kernels::kHasExactQuotient<V>) {
      constexpr std::size_t W = kernels::kLanes<V>;
      using M = kernels::MaskOf<V>;
      for (std::size_t i = 0; i < n; i += W) {
        const V av = kernels::load<V>(a + i);
        const V kv = kernels::load<V>(k + i);
        V q;
        kernels::exact_quotient(av, kv, kernels::broadcast<V>(1.0) / kv, q);
        kernels::store(quotient + i, q);
        kernels::SmallDividends<V> watch;
        watch.see(av);
        M seen = {};
        watch.mark_seen(seen);
        for (std::size_t l = 0; l < W; ++l) {
          small[i + l] = seen[l] != 0;
        }
      }
    }
  }
};

#pragma GCC diagnostic pop

struct Verdicts {
  std::vector<double> quotient;
  std::vector<bool> small;
};

Verdicts run_quotients(kernels::Width width, const std::vector<double>& a, const std::vector<double>& k) {
  const std::size_t n = a.size();
  Verdicts v;
  v.quotient.assign(n, -1.0);
  std::unique_ptr<bool[]> small(new bool[n]());
#if defined(__x86_64__) || defined(__i386__)
  if (width == kernels::Width::k8) {
    kernels::run_width8<QuotientLoop>(a.data(), k.data(), n, v.quotient.data(), small.get());
  } else {
    kernels::run_width4<QuotientLoop>(a.data(), k.data(), n, v.quotient.data(), small.get());
  }
#endif
  v.small.assign(small.get(), small.get() + n);
  return v;
}

// The widths that compute exact_quotient on this processor.
std::vector<kernels::Width> quotient_widths() {
  std::vector<kernels::Width> out;
  if (!kernels::kHasExactQuotient<kernels::v4d>) return out;
  for (kernels::Width w : {kernels::Width::k4, kernels::Width::k8}) {
    if (supports(w)) out.push_back(w);
  }
  return out;
}

bool in_range(double a) {
  const double m = std::fabs(a);
  return a == 0.0 || (m >= kernels::kExactQuotientMin && m <= kernels::kExactQuotientMax);
}

// Checks every (a, k) pair: inside the range the quotient is a / k bit for
// bit; the small watch marks exactly the non-zero dividends below
// kExactQuotientMin.
void expect_quotients(const std::vector<double>& a, const std::vector<double>& k, const std::string& what) {
  std::vector<double> aa = a;
  std::vector<double> kk = k;
  while (aa.size() % 8 != 0) {
    aa.push_back(1.0);
    kk.push_back(3.0);
  }
  for (kernels::Width w : quotient_widths()) {
    SCOPED_TRACE(std::string("vector width ") + kernels::width_name(w) + ", " + what);
    const Verdicts v = run_quotients(w, aa, kk);
    std::size_t wrong = 0;
    std::size_t misjudged = 0;
    for (std::size_t i = 0; i < aa.size(); ++i) {
      const bool inside = in_range(aa[i]);
      const bool small = aa[i] != 0.0 && std::fabs(aa[i]) < kernels::kExactQuotientMin;
      if (v.small[i] != small) {
        if (++misjudged <= 5) ADD_FAILURE() << "small-dividend verdict on " << aa[i] << " (k = " << kk[i] << ")";
      }
      if (inside && !same_value(v.quotient[i], aa[i] / kk[i])) {
        if (++wrong <= 5) {
          ADD_FAILURE() << std::hexfloat << aa[i] << " / " << kk[i] << ": got " << v.quotient[i] << ", expected "
                        << aa[i] / kk[i];
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(misjudged, 0u);
  }
}

// A random double of the given sign-less exponent range, every significand
// bit random.
double random_double(std::mt19937_64& rng, int min_exp, int max_exp) {
  std::uniform_int_distribution<int> exp(min_exp, max_exp);
  const std::uint64_t mantissa = rng() & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t sign = rng() & 1;
  const std::uint64_t bits = (sign << 63) | (static_cast<std::uint64_t>(exp(rng) + 1023) << 52) | mantissa;
  return std::bit_cast<double>(bits);
}

TEST(ExactQuotient, EqualsTheDivisionForSmallCounts) {
  if (quotient_widths().empty()) GTEST_SKIP() << "no FMA width on this processor";
  std::mt19937_64 rng(20261215);
  std::vector<double> a;
  std::vector<double> k;
  // Every count 1 .. 5000 with 400 dividends each, random over the whole
  // exponent range the quotient covers.
  for (int count = 1; count <= 5000; ++count) {
    for (int j = 0; j < 400; ++j) {
      a.push_back(random_double(rng, -960, 999));
      k.push_back(count);
    }
  }
  expect_quotients(a, k, "random dividends, counts 1 .. 5000");
}

TEST(ExactQuotient, EqualsTheDivisionNearRoundingMidpoints) {
  if (quotient_widths().empty()) GTEST_SKIP() << "no FMA width on this processor";
  // a = RN(k * (M + 1/2)) * 2^e: the quotient lies next to a midpoint of
  // the rounding grid, where a misrounded correction would show.
  std::mt19937_64 rng(77);
  std::vector<double> a;
  std::vector<double> k;
  std::uniform_int_distribution<int> count(3, 5000);
  std::uniform_int_distribution<int> exp(-900, 900);
  for (int j = 0; j < 400000; ++j) {
    const double kc = count(rng);
    const double m = std::ldexp(static_cast<double>((rng() >> 11) | (std::uint64_t{1} << 52)), -52);
    // RN(k * (m + 2^-53)), m + 2^-53 being the midpoint above m.
    const double target = std::fma(kc, m, kc * 0x1p-53);
    a.push_back(std::ldexp(target, exp(rng)));
    k.push_back(kc);
  }
  expect_quotients(a, k, "quotients next to rounding midpoints");
}

TEST(ExactQuotient, EqualsTheDivisionForLargeCounts) {
  if (quotient_widths().empty()) GTEST_SKIP() << "no FMA width on this processor";
  std::mt19937_64 rng(5);
  std::vector<double> a;
  std::vector<double> k;
  const double counts[] = {65535, 65537, 1e6 + 1, 4294967295.0, 4294967297.0, 0x1p40 - 1, 0x1p40 + 1,
                           1099511627775.0 * 3, 0x1p49 + 3, 0x1p50 - 1};
  for (double c : counts) {
    for (int j = 0; j < 20000; ++j) {
      a.push_back(random_double(rng, -960, 999));
      k.push_back(c);
    }
  }
  expect_quotients(a, k, "large counts");
}

TEST(ExactQuotient, RangeEdgesZerosAndSpecials) {
  if (quotient_widths().empty()) GTEST_SKIP() << "no FMA width on this processor";
  const double lo = kernels::kExactQuotientMin;
  const double hi = kernels::kExactQuotientMax;
  const double denorm = std::numeric_limits<double>::denorm_min();
  std::vector<double> values = {0.0,
                                lo,
                                std::nextafter(lo, 0.0),
                                std::nextafter(lo, 1.0),
                                hi,
                                std::nextafter(hi, inf),
                                std::nextafter(hi, 0.0),
                                std::numeric_limits<double>::min(),
                                denorm,
                                denorm * 12345,
                                std::numeric_limits<double>::max(),
                                inf,
                                NaN,
                                1.0,
                                3.0,
                                0x1p-1000,
                                0x1p1010};
  std::vector<double> a;
  std::vector<double> k;
  for (double c : {1.0, 3.0, 7.0, 10.0, 4999.0, 0x1p49 + 1}) {
    for (double v : values) {
      for (double sign : {1.0, -1.0}) {
        a.push_back(sign * v);
        k.push_back(c);
      }
    }
  }
  expect_quotients(a, k, "range edges");
  // The sign of a zero dividend carries through.
  for (kernels::Width w : quotient_widths()) {
    const Verdicts v = run_quotients(w, {0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0}, {3, 3, 5, 5, 7, 7, 1, 1});
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(std::signbit(v.quotient[i]), i % 2 == 1) << i;
  }
}

// --- The moving standard deviation on it --------------------------------------

// Series lengths that leave every remainder of the blocks (48 windows at
// most) and one long series.
std::vector<std::size_t> lengths_for(std::size_t period) {
  return {period, period + 1, period + 7, period + 47, period + 48, period + 101, period + 1200};
}

// A random walk around `level` with steps of `scale`.
std::vector<double> walk(std::size_t n, std::uint64_t seed, double level, double scale) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<double> out(n);
  double x = level;
  for (double& v : out) {
    x += scale * step(rng);
    v = x;
  }
  return out;
}

void expect_std_dev(const std::vector<double>& values, const std::string& what,
                    const std::vector<std::size_t>& periods) {
  for (std::size_t p : periods) {
    const reference::Series want = reference::std_dev(reference::Series(values.begin(), values.end()), p);
    EXPECT_TRUE(same_bits(std_dev_internal(values, p), want)) << what << ", period " << p;
  }
}

std::vector<std::size_t> short_periods() {
  std::vector<std::size_t> out;
  for (std::size_t p = 1; p <= 70; ++p) out.push_back(p);
  return out;
}

TEST(ExactQuotientStdDev, RandomWalksAtEveryMagnitude) {
  for_widths([] {
    for (double level : {1e-300, 1e-200, 1e-100, 1e-10, 1.0, 100.0, 1e10, 1e100, 1e200, 1e300}) {
      for (std::size_t n : {std::size_t{49}, std::size_t{211}}) {
        const std::vector<double> v = walk(n, static_cast<std::uint64_t>(n) * 31 + 7, level, level * 1e-3);
        expect_std_dev(v, "walk at " + std::to_string(level) + ", n " + std::to_string(n), short_periods());
      }
    }
    const std::vector<double> long_walk = walk(3000, 9, 100.0, 1.0);
    expect_std_dev(long_walk, "long walk", {20, 333, 1500, 2999, 3000});
  });
}

TEST(ExactQuotientStdDev, TinyAndSubnormalDeltas) {
  const double denorm = std::numeric_limits<double>::denorm_min();
  std::mt19937_64 rng(3);
  // Values whose deltas fall below kExactQuotientMin or into the subnormals:
  // a walk near the smallest normals, subnormal values, tiny values around
  // larger ones, and tiny values among zeros.
  std::vector<std::vector<double>> cases;
  cases.push_back(walk(300, 1, 0x1p-1000, 0x1p-1010));
  cases.push_back(walk(300, 2, 0x1p-950, 0x1p-990));
  std::vector<double> subnormal(300);
  for (double& v : subnormal) v = denorm * static_cast<double>(rng() % 100000) * ((rng() & 1) ? 1 : -1);
  cases.push_back(subnormal);
  std::vector<double> mixed = walk(300, 4, 1.0, 0.5);
  for (std::size_t i = 0; i < mixed.size(); i += 5) mixed[i] = 0x1p-1020 * static_cast<double>(i % 7);
  cases.push_back(mixed);
  std::vector<double> cancelling(300, 0.0);
  for (std::size_t i = 0; i < cancelling.size(); i += 9) {
    cancelling[i] = 0x1p-900;
    if (i + 1 < cancelling.size()) cancelling[i + 1] = -0x1p-900 * (1 - 0x1p-52);
  }
  cases.push_back(cancelling);
  std::vector<double> near_threshold = walk(300, 6, 0x1p-905, 0x1p-930);
  cases.push_back(near_threshold);
  for_widths([&] {
    for (std::size_t c = 0; c < cases.size(); ++c) {
      expect_std_dev(cases[c], "tiny case " + std::to_string(c), short_periods());
    }
  });
}

TEST(ExactQuotientStdDev, ConstantsZerosAndHugeValues) {
  std::vector<std::vector<double>> cases;
  cases.push_back(std::vector<double>(260, 42.5));  // every delta 0
  cases.push_back(std::vector<double>(260, 0.0));
  std::vector<double> signed_zeros(260);
  for (std::size_t i = 0; i < signed_zeros.size(); ++i) signed_zeros[i] = (i % 3 == 0) ? -0.0 : 0.0;
  cases.push_back(signed_zeros);
  std::vector<double> zeros_and_walk = walk(260, 8, 5.0, 1.0);
  for (std::size_t i = 0; i < zeros_and_walk.size(); i += 4) zeros_and_walk[i] = (i % 8 == 0) ? 0.0 : -0.0;
  cases.push_back(zeros_and_walk);
  // Near the largest doubles: the sums of squares overflow to infinity, and
  // deltas may themselves overflow.
  cases.push_back(walk(260, 10, 1e308, 1e305));
  std::vector<double> alternating(260);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = (i % 2 == 0 ? 1.7e308 : -1.7e308);
  cases.push_back(alternating);
  std::vector<double> big_deltas = walk(260, 12, 0.0, 1e160);  // squares near and past the top
  cases.push_back(big_deltas);
  std::vector<double> one_huge = walk(260, 14, 100.0, 1.0);
  one_huge[130] = 0x1p1010;
  cases.push_back(one_huge);
  std::vector<double> specials = walk(260, 16, 100.0, 1.0);
  specials[40] = NaN;
  specials[90] = inf;
  specials[150] = -inf;
  cases.push_back(specials);
  for_widths([&] {
    for (std::size_t c = 0; c < cases.size(); ++c) {
      expect_std_dev(cases[c], "case " + std::to_string(c), short_periods());
    }
  });
}

// Finite sums of squares outside the range exact_quotient takes as
// dividends (the variance's division): above kExactQuotientMax, and below
// kExactQuotientMin down to the subnormals, from values that hold no small
// ones (their windows run without the divider up to that last division).
TEST(ExactQuotientStdDev, SumsOfSquaresOutsideTheQuotientRange) {
  std::vector<std::vector<double>> cases;
  cases.push_back(walk(300, 21, 1e153, 1e151));   // sums of squares near 1e303
  cases.push_back(walk(300, 22, 1e-140, 1e-147));  // near 1e-293
  cases.push_back(walk(300, 23, 1e-150, 1e-155));  // near 1e-309: subnormal variances
  cases.push_back(walk(300, 24, 1e-152, 1e-161));  // near 1e-321
  // Only the last windows outside it: at short periods the block that ends
  // the series, overlapping the one before, divides while that block's
  // square roots may still be pending.
  std::vector<double> last_two = walk(100, 25, 1.0, 1.0);
  last_two[98] = 1e153;
  last_two[99] = -1e153;
  cases.push_back(last_two);
  for_widths([&] {
    for (std::size_t c = 0; c < cases.size(); ++c) {
      expect_std_dev(cases[c], "case " + std::to_string(c), short_periods());
    }
  });
}

TEST(ExactQuotientStdDev, EveryBlockRemainder) {
  for_widths([] {
    for (std::size_t p : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{20}, std::size_t{63},
                          std::size_t{64}, std::size_t{65}}) {
      for (std::size_t n : lengths_for(p)) {
        const std::vector<double> v = walk(n, n * 13 + p, 50.0, 2.0);
        expect_std_dev(v, "n " + std::to_string(n), {p});
      }
    }
  });
}

// Every number of windows up to past two whole blocks of the widest vectors:
// the windows after the whole blocks run in one block ending with the last
// window, which computes windows of the block before it again. There a block
// of tiny values takes the true divisions, and a NaN or an infinity stays in
// the windows that hold it.
TEST(ExactQuotientStdDev, EveryWindowCountAroundTheBlocks) {
  for_widths([] {
    for (std::size_t p : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{20}}) {
      for (std::size_t count = 1; count <= 2 * kernels::kChains * 8 + 9; ++count) {
        const std::size_t n = count + p - 1;
        const std::vector<double> plain = walk(n, n * 7 + p, 50.0, 2.0);
        std::vector<double> special = plain;
        special[n - 1 - n / 3] = NaN;
        special[n / 5] = (n % 2 == 0) ? inf : -inf;
        const std::string what = "count " + std::to_string(count);
        expect_std_dev(plain, what, {p});
        expect_std_dev(walk(n, n * 7 + p + 1, 0x1p-1000, 0x1p-1010), what + " tiny", {p});
        expect_std_dev(special, what + " NaN and infinity", {p});
      }
    }
  });
}

// Bars across chunk ends (kChunkValues + 77 of them) at every magnitude,
// flat bars, NaN and infinities, and a run of tiny ranges among normal ones:
// the data that drive the loops of exact quotients to their fallbacks. The
// walk at level 100 is the fifth.
struct BarCase {
  std::vector<double> high, low, close;
  std::string what;
};

std::vector<BarCase> fallback_bar_cases() {
  std::vector<BarCase> cases;
  const std::size_t n = kChunkValues + 77;
  for (double level : {1e-300, 1e-200, 1e-10, 1.0, 100.0, 1e200, 1e300, 1.5e308}) {
    const std::vector<double> mid = walk(n, static_cast<std::uint64_t>(level > 1 ? 3 : 5), level, level * 1e-3);
    const std::vector<double> spread = walk(n, 11, 0.0, level * 1e-3);
    BarCase c{{}, {}, {}, "level " + std::to_string(level)};
    for (std::size_t i = 0; i < n; ++i) {
      const double w = std::fabs(spread[i]) + (i % 4 == 0 ? 0.0 : level * 1e-4);
      c.high.push_back(mid[i] + w);
      c.low.push_back(mid[i] - w);
      c.close.push_back(mid[i] + (i % 3 == 0 ? 0.0 : 0.5 * w));
    }
    cases.push_back(c);
  }
  BarCase flat{std::vector<double>(n, 5.0), std::vector<double>(n, 5.0), std::vector<double>(n, 5.0), "flat bars"};
  cases.push_back(flat);
  BarCase special = cases[4];
  special.what = "NaN and infinities";
  special.high[60] = NaN;
  special.low[kChunkValues - 3] = -inf;
  special.close[kChunkValues + 20] = inf;
  cases.push_back(special);
  BarCase tiny_among_normal = cases[4];
  tiny_among_normal.what = "a tiny range among normal ones";
  for (std::size_t i = 100; i < 140; ++i) {
    tiny_among_normal.high[i] = 0x1p-1000;
    tiny_among_normal.low[i] = 0.0;
    tiny_among_normal.close[i] = 0x1p-1001;
  }
  cases.push_back(tiny_among_normal);
  return cases;
}

// The ultimate oscillator divides its window sums by the periods and its
// weighted sum by 7 through exact quotients; a chunk with a dividend out of
// their range (tiny, huge, infinite) is computed again with the divisions.
// Bars at every magnitude, with zeros, NaN and infinities, at every width
// and across chunk ends, against the plain divisions of the reference.
TEST(ExactQuotientUltimate, EveryMagnitudeAndSpecialValue) {
  const std::vector<BarCase> cases = fallback_bar_cases();
  const std::size_t combos[][3] = {{7, 14, 28}, {1, 2, 3}, {5, 5, 5}, {13, 40, 64}};
  for_widths([&] {
    for (const BarCase& c : cases) {
      for (const auto& p : combos) {
        const auto got = momentum::ultimate_oscillator(
            c.high, c.low, c.close,
            momentum::UltimateOscillatorConfig{static_cast<std::uint32_t>(p[0]), static_cast<std::uint32_t>(p[1]),
                                               static_cast<std::uint32_t>(p[2])});
        const auto want = reference::ultimate_oscillator(reference::Series(c.high.begin(), c.high.end()),
                                                         reference::Series(c.low.begin(), c.low.end()),
                                                         reference::Series(c.close.begin(), c.close.end()), p[0],
                                                         p[1], p[2]);
        EXPECT_TRUE(same_bits(got, want)) << c.what << ", periods " << p[0] << "/" << p[1] << "/" << p[2];
      }
    }
  });
}

// --- Wilder's step without the divider ----------------------------------------

// For every i, one step from prev[i] with the value x[i] and the period
// k[i]: the fused form's result and its watch's verdict (run_wilder_fused
// is used directly, so that nothing falls back to the division).
struct StepLoop {
  template <bool Fused>
  [[gnu::always_inline]] static bool run(const double* prev, const double* x, const std::size_t* k, std::size_t n,
                                         double* out, bool* inside, bool* inside_non_negative) {
    for (std::size_t i = 0; i < n; ++i) {
      const kernels::WilderConstants c(k[i]);
      kernels::WilderWatch<> watch;
      out[i] = kernels::wilder_step<Fused>(prev[i], x[i], c, watch);
      inside[i] = watch.inside();
      kernels::WilderWatch<kernels::Signs::non_negative> watch_non_negative;
      kernels::wilder_step<Fused>(prev[i], x[i], c, watch_non_negative);
      inside_non_negative[i] = watch_non_negative.inside();
    }
    return true;
  }
};

struct Step {
  double prev;
  double x;
  std::size_t k;
};

// Inside the watched range the fused step gives the division's bits; the
// watch lets in exactly the steps with p >= 0, x >= 0, x not equal to prev
// and kExactQuotientMin <= s <= kExactQuotientMax, and those with a NaN sum and
// no negative part (their step is NaN either way); the watch of values
// vouched non-negative judges every step with such a value alike.
void expect_steps(const std::vector<Step>& steps, const std::string& what) {
  if (!kernels::fused_steps()) GTEST_SKIP() << "no fused steps on this processor";
  std::vector<double> prev, x, out(steps.size());
  std::vector<std::size_t> k;
  for (const Step& s : steps) {
    prev.push_back(s.prev);
    x.push_back(s.x);
    k.push_back(s.k);
  }
  std::unique_ptr<bool[]> inside(new bool[steps.size()]);
  std::unique_ptr<bool[]> inside_non_negative(new bool[steps.size()]);
  kernels::run_wilder_fused<StepLoop>(prev.data(), x.data(), k.data(), steps.size(), out.data(), inside.get(),
                                      inside_non_negative.get());
  std::size_t wrong = 0;
  std::size_t misjudged = 0;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double kd = static_cast<double>(k[i]);
    const double p = prev[i] * (kd - 1.0);
    const double s = p + x[i];
    const double want = s / kd;
    // A NaN sum is let through (NaN either way); a negative part is not,
    // nor a value equal to the average (the divisions' steps keep it).
    const bool in_range = !(p < 0.0) && !(x[i] < 0.0) && !(x[i] - prev[i] == 0.0) &&
                          (std::isnan(s) || (s >= kernels::kExactQuotientMin && s <= kernels::kExactQuotientMax));
    if (inside[i] != in_range && ++misjudged <= 5) {
      ADD_FAILURE() << std::hexfloat << "watch on prev " << prev[i] << ", x " << x[i] << ", k " << k[i];
    }
    // The watch of values vouched non-negative judges such steps alike.
    if (!(x[i] < 0.0) && inside_non_negative[i] != inside[i] && ++misjudged <= 5) {
      ADD_FAILURE() << std::hexfloat << "watch of non-negative values on prev " << prev[i] << ", x " << x[i];
    }
    if (!inside[i]) continue;
    ++taken;
    if (!same_value(out[i], want) && ++wrong <= 5) {
      ADD_FAILURE() << std::hexfloat << "prev " << prev[i] << ", x " << x[i] << ", k " << k[i] << ": got " << out[i]
                    << ", expected " << want;
    }
  }
  EXPECT_EQ(wrong, 0u) << what;
  EXPECT_EQ(misjudged, 0u) << what;
  EXPECT_GT(taken, steps.size() / 2) << what;
}

// A random non-negative double of the given exponent range.
double random_magnitude(std::mt19937_64& rng, int min_exp, int max_exp) {
  return std::fabs(random_double(rng, min_exp, max_exp));
}

TEST(FusedWilderStep, EqualsTheDivisionAtEveryScale) {
  std::mt19937_64 rng(20261216);
  std::vector<Step> steps;
  const std::size_t large[] = {65535, 1000001, 4294967295u, std::size_t{1} << 40, (std::size_t{1} << 49) - 1};
  for (int j = 0; j < 2000000; ++j) {
    const std::size_t k = j % 7 == 0 ? large[j % 5] : 1 + rng() % 5000;
    const int e = static_cast<int>(rng() % 1900) - 940;
    // The average and the new value near each other, or far apart either way.
    const int spread = static_cast<int>(rng() % 3) == 0 ? static_cast<int>(rng() % 120) - 60 : 0;
    steps.push_back({random_magnitude(rng, e, e), random_magnitude(rng, e + spread, e + spread), k});
  }
  expect_steps(steps, "random steps, periods 1 .. 5000 and large");
}

TEST(FusedWilderStep, EqualsTheDivisionNearRoundingMidpoints) {
  // Sums whose quotient lies next to a midpoint of the rounding grid, made of
  // an average and a value that both weigh in it.
  std::mt19937_64 rng(91);
  std::vector<Step> steps;
  for (int j = 0; j < 1000000; ++j) {
    const std::size_t k = 2 + rng() % 5000;
    const double kd = static_cast<double>(k);
    const double m = std::ldexp(static_cast<double>((rng() >> 11) | (std::uint64_t{1} << 52)), -52);
    const double target = std::ldexp(std::fma(kd, m, kd * 0x1p-53), static_cast<int>(rng() % 1800) - 900);
    // p about a fraction of the sum, x the rest.
    const double share = static_cast<double>(rng() % 1000 + 1) / 1001.0;
    const double prev = target * share / (kd - 1.0);
    const double p = prev * (kd - 1.0);
    const double x = target - p;
    if (x < 0.0) continue;
    steps.push_back({prev, x, k});
  }
  expect_steps(steps, "quotients next to rounding midpoints");
}

// The hardest quotients: s / k one unit of s's grid from k times a
// midpoint M of the rounding grid, so |s / k - M| is as small as it gets
// (2^(e - 54) / k). For an odd k the midpoint's odd significand is chosen
// with k * M = -+1 modulo the bits s drops; an even k = 2^a * k' takes the
// case of k' with s scaled by 2^a (the same quotient). Then split into an
// average and a value with RN(RN(prev * (k - 1)) + x) == s.
TEST(FusedWilderStep, EqualsTheDivisionAtTheHardestQuotients) {
  using u128 = unsigned __int128;
  std::mt19937_64 rng(2049);
  std::vector<Step> steps;
  while (steps.size() < 400000) {
    const std::uint64_t range = steps.size() % 3 == 0 ? 1000 : (std::uint64_t{1} << 49) - 4;
    const std::uint64_t k = (3 + rng() % range) | 1;
    std::uint64_t inverse = k;  // k^-1 modulo 2^64, by Newton's steps
    for (int i = 0; i < 6; ++i) inverse *= 2 - k * inverse;
    const bool above = rng() % 2 == 0;
    std::uint64_t mid = (rng() >> 10) | (std::uint64_t{1} << 53);  // 54 bits
    const auto bit_length = [](u128 v) {
      return v >> 64 ? 128 - std::countl_zero(static_cast<std::uint64_t>(v >> 64))
                     : 64 - std::countl_zero(static_cast<std::uint64_t>(v));
    };
    const int low = bit_length(u128{k} * mid) - 53;
    const std::uint64_t mask = (std::uint64_t{1} << low) - 1;
    mid = (mid & ~mask) | ((above ? -inverse : inverse) & mask);
    const u128 s_bits = u128{k} * mid + (above ? 1 : 0) - (above ? 0 : 1);
    if ((mid & 1) == 0 || mid >> 53 != 1 || (s_bits & mask) != 0 || bit_length(s_bits) > 53 + low) continue;
    const int e = static_cast<int>(rng() % 1700) - 850;
    const int scale = steps.size() % 4 == 1 ? static_cast<int>(1 + rng() % 12) : 0;
    if ((k << scale) >= (std::uint64_t{1} << 49)) continue;
    const double s = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(s_bits >> low)), low + e - 54 + scale);
    const double kd = static_cast<double>(k << scale);
    const double prev = s * (0.05 + 0.9 * std::ldexp(static_cast<double>(rng() >> 11), -53)) / (kd - 1.0);
    const double x = s - prev * (kd - 1.0);
    if (x < 0.0 || prev * (kd - 1.0) + x != s) continue;
    steps.push_back({prev, x, static_cast<std::size_t>(k << scale)});
  }
  expect_steps(steps, "quotients closest to rounding midpoints");
}

TEST(FusedWilderStep, WatchRefusesWhatItCannotTake) {
  const double lo = kernels::kExactQuotientMin;
  const double hi = kernels::kExactQuotientMax;
  const double denorm = std::numeric_limits<double>::denorm_min();
  const double values[] = {0.0, -0.0, lo, lo * 0.75, hi, hi * 1.5, denorm, 1.0, -1.0, 3.5, 1e300, inf, -inf, NaN};
  std::vector<Step> steps;
  for (double prev : values) {
    for (double x : values) {
      for (std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{14}}) steps.push_back({prev, x, k});
    }
  }
  // The normal steps that make up most of the table's verdicts.
  std::mt19937_64 rng(4);
  for (int j = 0; j < 2000; ++j) steps.push_back({random_magnitude(rng, -5, 5), random_magnitude(rng, -5, 5), 14});
  expect_steps(steps, "range edges, zeros and specials");
}

// ATR, the Keltner channel and the Wilder average run their steps fused
// where the processor allows, a chunk of out-of-range steps again with the
// divisions: at every width (2 lanes: divisions only) and across chunk ends,
// on the bars above, a flat start (sums of 0), an inverted first bar (a
// negative first average) and ranges that fall to 0; the average alone also
// on values of both signs, values that cancel it and subnormal ones: the
// reference's bits.
TEST(FusedWilderStep, AveragesMatchTheReference) {
  std::vector<BarCase> cases = fallback_bar_cases();
  const std::size_t n = cases[0].high.size();
  BarCase flat_start = cases[4];
  flat_start.what = "a flat start, then moves";
  for (std::size_t i = 0; i < 300; ++i) flat_start.high[i] = flat_start.low[i] = flat_start.close[i] = 100.0;
  cases.push_back(flat_start);
  BarCase inverted_first = cases[4];
  inverted_first.what = "a first bar whose high lies far below its low";
  inverted_first.high[0] = inverted_first.low[0] - 1e3;
  cases.push_back(inverted_first);
  BarCase decaying = cases[4];
  decaying.what = "ranges falling to 0 after the start";
  for (std::size_t i = 40; i < n; ++i) decaying.high[i] = decaying.low[i] = decaying.close[i] = 7.0;
  cases.push_back(decaying);
  const std::size_t periods[] = {1, 2, 3, 14, 200, kChunkValues + 5, 4294967295u};
  // Values for the Wilder average alone: a walk of both signs; values that
  // nearly cancel the average before them (p + x far smaller than p and x,
  // where the fused form's first quotient loses its precision); subnormal
  // values.
  std::vector<std::pair<std::string, std::vector<double>>> values;
  values.emplace_back("values of both signs", walk(n, 17, 0.0, 1.0));
  std::mt19937_64 rng(29);
  // (Near-cancelling steps misround the fused form rarely, most often at
  // periods around 14: 200,000 bars at that period.)
  const std::size_t cancel_period = 14;
  std::vector<double> cancelling;
  {
    const std::size_t k = cancel_period;
    double prev = 1.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < 200000; ++i) {
      const double p = prev * static_cast<double>(k - 1);
      // Every other step p + x lies between p * 2^-53 and p, at random; the
      // steps between bring the average back to a random value in [1, 2).
      double x = 1.0;
      if (i >= k) {
        x = i % 2 == 1 ? -p + std::ldexp(p, -static_cast<int>(rng() % 53)) *
                                   (1.0 + static_cast<double>(rng() >> 12) * 0x1p-52)
                       : static_cast<double>(k) * (1.0 + static_cast<double>(rng() >> 12) * 0x1p-52) - p;
      }
      cancelling.push_back(x);
      if (i < k) {
        sum += x;
        prev = sum / static_cast<double>(i + 1);
      } else {
        prev = (p + x) / static_cast<double>(k);
      }
    }
  }
  std::vector<double> subnormal;
  for (std::size_t i = 0; i < n; ++i) subnormal.push_back(std::numeric_limits<double>::denorm_min() * static_cast<double>(rng() % 100000));
  values.emplace_back("subnormal values", subnormal);
  for_widths([&] {
    for (const BarCase& c : cases) {
      const reference::Series h(c.high.begin(), c.high.end());
      const reference::Series l(c.low.begin(), c.low.end());
      const reference::Series cl(c.close.begin(), c.close.end());
      for (std::size_t p : periods) {
        const auto cfg = volatility::ATRConfig{static_cast<std::uint32_t>(p)};
        const auto got = volatility::average_true_range::atr(c.high, c.low, c.close, cfg);
        const auto want = reference::atr(h, l, cl, p);
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(same_bits(got->tr_line, want.tr)) << c.what << ", ATR true range, period " << p;
        EXPECT_TRUE(same_bits(got->atr_line, want.atr)) << c.what << ", ATR, period " << p;
        const auto bands = volatility::keltner_channel::kc(c.high, c.low, c.close, static_cast<std::uint32_t>(p));
        const auto want_bands = reference::keltner(h, l, cl, p);
        ASSERT_TRUE(bands.has_value());
        EXPECT_TRUE(same_bits(bands->upper, want_bands.upper)) << c.what << ", Keltner upper, period " << p;
        EXPECT_TRUE(same_bits(bands->middle, want_bands.middle)) << c.what << ", Keltner middle, period " << p;
        EXPECT_TRUE(same_bits(bands->lower, want_bands.lower)) << c.what << ", Keltner lower, period " << p;
        EXPECT_TRUE(same_bits(rma_internal(c.close, p), reference::rma(cl, p))) << c.what << ", RMA, period " << p;
      }
    }
    EXPECT_TRUE(same_bits(rma_internal(cancelling, cancel_period),
                          reference::rma(reference::Series(cancelling.begin(), cancelling.end()), cancel_period)))
        << "values cancelling the average, RMA, period " << cancel_period;
    for (const auto& [what, v] : values) {
      for (std::size_t p : periods) {
        EXPECT_TRUE(same_bits(rma_internal(v, p), reference::rma(reference::Series(v.begin(), v.end()), p)))
            << what << ", RMA, period " << p;
      }
    }
  });
}

}  // namespace
