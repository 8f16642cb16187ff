// On-chain factors over samples of network metrics. Outputs carry the empty
// symbol "" (the metric name is not written).
#pragma once

#include <optional>
#include <span>

#include "factors/utils.hpp"

namespace factors_core::onchain {

inline constexpr double kFlowDefaultPeriodDays = 30.0;

// "marketCap" / "transactionVolume" at the same whole millisecond (times
// truncated toward zero, the later sample of a time winning); denominator
// > 0. Ascending time, dated by the truncated time.
FactorSeries nvt_ratio(std::span<const OnChainDataPoint> samples);
// "stakedSupply" / "totalSupply", paired as nvt_ratio.
FactorSeries staking_ratio(std::span<const OnChainDataPoint> samples);
// Growth of "activeAddresses" against the previous sample (by time) when it
// lies at most `period_days` days earlier (default 30); previous value > 0.
FactorSeries active_address_growth(std::span<const OnChainDataPoint> samples,
                                   std::optional<double> period_days = std::nullopt);
// Change of "exchangeNetflow" against the previous sample (by time), over
// |previous|, when it lies at most `period_days` days earlier (default 30);
// previous value != 0.
FactorSeries exchange_flow_momentum(std::span<const OnChainDataPoint> samples,
                                    std::optional<double> period_days = std::nullopt);

}  // namespace factors_core::onchain
