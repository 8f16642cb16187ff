/*
 * Turns doubles, strings and JSON values into the text used in messages and JSON output. Both
 * float formatters first call shortest_decimal to get the significant digits and decimal exponent
 * of the shortest round-trip form. They then lay those out with plain or in exponent notation,
 * handling NaN, infinities and signed zero before that step. describe_unexpected dispatches on the
 * JsonValue alternative and reuses format_float and quote_string for the value it shows.
 */
#include "core/format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace velmora_core {

namespace {

// Splits the shortest round-trip scientific form of a finite non-zero |x| into
// its significant digits and decimal exponent (x = 0.d1d2d3... * 10^(exp+1)).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal shortest_decimal(double x) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  Decimal d;
  auto e = s.find('e');
  for (char c : s.substr(0, e)) {
    if (c != '.') d.digits.push_back(c);
  }
  int exp = 0;
  // from_chars for integers accepts a leading '-' but not '+', so a '+' after the 'e' is stepped
  // over first.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  d.exponent = exp;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// There are three layouts. A negative exponent gives leading zeros: "25" with exponent -4 becomes
// "0.00025". An exponent that reaches past the digits pads with zeros: "1" with exponent 2 becomes
// "100", or "100.0" with force_fraction. Otherwise the point goes after exponent+1 digits: "12345"
// with exponent 3 becomes "1234.5".
std::string plain(const Decimal& d, bool force_fraction) {
  std::string out;
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent < 0) {
    out = "0.";
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
  } else if (d.exponent + 1 >= n) {
    out = d.digits;
    out.append(static_cast<std::size_t>(d.exponent + 1 - n), '0');
    if (force_fraction) out += ".0";
  } else {
    out = d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
  }
  return out;
}

}  // namespace

std::string format_float(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
  const Decimal d = shortest_decimal(x);
  std::string out = std::signbit(x) ? "-" : "";
  // Outside the exponent window the layout is d[.ddd]e±x, so 1e16 gives "1e+16" and 2.5e-6 gives
  // "2.5e-6".
  if (d.exponent >= -5 && d.exponent <= 15) return out + plain(d, true);
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  out += 'e';
  out += d.exponent < 0 ? '-' : '+';
  out += std::to_string(std::abs(d.exponent));
  return out;
}

std::string format_plain(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0" : "0";
  const Decimal d = shortest_decimal(x);
  return (std::signbit(x) ? "-" : "") + plain(d, false);
}

std::string quote_string(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7f) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
      continue;
    }
    // C1 controls (U+0080..U+009F) arrive as 0xC2 0x80..0x9F.
    if (c == 0xC2 && i + 1 < s.size()) {
      const auto n = static_cast<unsigned char>(s[i + 1]);
      if (n >= 0x80 && n <= 0x9F) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(n));
        out += buf;
        // The second byte of the pair is consumed as well, so it is not copied again on the next
        // pass.
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  out += '"';
  return out;
}

// Containers are named only by kind. Both JsonArray and NumberList are reported as "sequence", so
// callers cannot tell those two apart from the text.
std::string describe_unexpected(const JsonValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "boolean `true`" : "boolean `false`"; }
    std::string operator()(std::uint64_t u) const { return "integer `" + std::to_string(u) + "`"; }
    std::string operator()(std::int64_t i) const { return "integer `" + std::to_string(i) + "`"; }
    std::string operator()(double d) const { return "floating point `" + format_float(d) + "`"; }
    std::string operator()(const std::string& s) const { return "string " + quote_string(s); }
    std::string operator()(const JsonArray&) const { return "sequence"; }
    std::string operator()(const NumberList&) const { return "sequence"; }
    std::string operator()(const JsonObject&) const { return "map"; }
  };
  return std::visit(Visitor{}, value.storage());
}

}  // namespace velmora_core
