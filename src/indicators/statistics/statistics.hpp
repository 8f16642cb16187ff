// The statistics indicators in one include.
#pragma once

#include "indicators/statistics/cointegration.hpp"
#include "indicators/statistics/correlation.hpp"
#include "indicators/statistics/percent_rank.hpp"
#include "indicators/statistics/percentile.hpp"
#include "indicators/statistics/value_when.hpp"
