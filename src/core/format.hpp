// Number and value texts used inside messages and JSON output.
#pragma once

#include <string>
#include <string_view>

#include "core/json.hpp"

namespace velmora_core {

// Shortest round-trip decimal of x: plain notation when the decimal exponent
// lies in [-5, 15] (".0" appended to integral values), otherwise
// "d[.ddd]e±x" (1e+16, 2.5e-6). Zero is "0.0". Used for floats in reading
// messages and in JSON text.
std::string format_float(double x);

// Shortest round-trip decimal without exponent and without a fractional part
// when whole: 100.0 -> "100", 0.5 -> "0.5", 0.0 -> "0". Used where a float is
// embedded in a strategy message.
std::string format_plain(double x);

// A string as it stands inside a reading message: double-quoted, with
// backslash escapes for '"', '\\', \n, \r, \t, \0 and \u{hex} for other
// control or non-printable characters.
std::string quote_string(std::string_view s);

// The text naming what a reader found: "null", "boolean `true`",
// "integer `14`", "floating point `14.0`", "string \"x\"", "sequence", "map".
std::string describe_unexpected(const JsonValue& value);

}  // namespace velmora_core
