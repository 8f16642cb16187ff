/*
 * Turns each error kind into a numeric code and a message. Indicator errors keep their own code
 * and message; the framework's kinds take codes 6 to 10 and a message of a kind prefix followed by
 * the detail text.
 */
#include "strategies/framework/error.hpp"

namespace strategies_core {

std::size_t StrategyError::code() const {
  switch (kind) {
    case Kind::Indicator: return indicator.code();
    case Kind::Validation: return 6;
    case Kind::InsufficientData: return 7;
    case Kind::VolumesRequired: return 8;
    case Kind::Config: return 9;
    case Kind::StrategyNotFound: return 10;
  }
  // A kind value outside the enumerators falls through to 6, the Validation code.
  return 6;
}

std::string StrategyError::message() const {
  switch (kind) {
    case Kind::Indicator: return indicator.message();
    case Kind::Validation: return "Validation error: " + detail;
    case Kind::InsufficientData: return "Insufficient data: " + detail;
    case Kind::VolumesRequired: return "Volumes required: " + detail;
    case Kind::Config: return "Config error: " + detail;
    case Kind::StrategyNotFound: return "Strategy not found: " + detail;
  }
  return detail;
}

}  // namespace strategies_core
