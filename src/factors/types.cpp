#include "factors/types.hpp"
