// Warm-up lengths: how many leading bars an indicator needs before its output
// can be used. Plain arithmetic on the periods, computed in 64 bits and
// capped at 4294967295 (nothing wraps).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace indicators_core::warmup {

using u32 = std::uint32_t;

u32 rsi(u32 period);                                      // 3p
u32 ema(u32 period);                                      // 2p
u32 macd(u32 fast_period, u32 slow_period, u32 signal_period);  // max(2 slow, fast + 2 signal)
u32 stochastic(u32 k_period, u32 d_period);               // 2k + d
u32 williams_r(u32 period);                               // 2p + 1
u32 ichimoku(u32 short_period, u32 medium_period, u32 long_period);  // 2 * largest
u32 adx(u32 period);                                      // 3p
u32 supertrend(u32 period);                               // ceil(2.5p)
u32 chaikin_oscillator(u32 fast_period, u32 slow_period);  // max(fast + 2, 2 slow) + 5
u32 vwap(u32 period);                                     // ceil(1.5p)
u32 obv(u32 period);                                      // ceil(1.5p)
u32 accumulation_distribution();                          // 15
u32 kst(u32 roc1, u32 roc2, u32 roc3, u32 roc4, u32 sma1, u32 sma2, u32 sma3, u32 sma4,
        u32 signal_period);                               // max(largest roc + largest sma, signal)
u32 mfi(u32 period);                                      // ceil(1.5p)
u32 keltner_channel(u32 period);                          // ceil(2.5p)
u32 projection_oscillator(u32 period, u32 smooth);        // ceil(1.5(p + smooth))
u32 chandelier_exit(u32 period);                          // ceil(2.5p)
u32 parabolic_sar();                                      // 50
u32 bollinger_bands(u32 period);                          // ceil(1.5p)
u32 atr(u32 period);                                      // ceil(2.5p)
u32 efficiency_ratio(u32 period);                         // p + 1
u32 window(u32 period);                                   // p (ALMA, HMA, WMA, linreg, ...)
u32 break_of_structure(u32 lookaround);                   // 2 lookaround + 5
u32 power_of_three(u32 accumulation_period, u32 manipulation_bars);  // a + m + 5

// Full Unicode lower-casing as far as it can matter for names made of ASCII
// letters: ASCII letters and the Kelvin sign (U+212A, lower-cased to 'k');
// every other byte is kept.
std::string lower_name(std::string_view name);

// The warm-up of an indicator named by `indicator_type` (lower-cased, then
// matched exactly) with its parameters read from `params` (camelCase keys).
// A parameter is used only when it is a non-negative JSON integer (values
// above 4294967295 count as 4294967295); otherwise it takes its default.
// An unknown name answers 2 * period.
u32 indicator_warmup(std::string_view indicator_type, const velmora_core::JsonValue& params);

}  // namespace indicators_core::warmup
