// All factor computations, by domain.
#pragma once

#include "factors/composite.hpp"
#include "factors/event.hpp"
#include "factors/expectations.hpp"
#include "factors/growth.hpp"
#include "factors/onchain.hpp"
#include "factors/prediction.hpp"
#include "factors/quality.hpp"
#include "factors/reit.hpp"
#include "factors/shareholder.hpp"
#include "factors/solvency.hpp"
#include "factors/utils.hpp"
#include "factors/value.hpp"
