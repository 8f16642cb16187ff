/*
 * Writes JsonValue trees as compact JSON text and parses JSON text back into them. It also
 * flattens an array of rows into a row-major numeric matrix. Writing recurses through a variant
 * visitor, and write_string escapes keys and strings. Parsing is recursive descent: one Parser
 * object moves a single cursor through the text. Each parse_json call builds a fresh Parser, whose
 * view of the text lasts only for that call.
 */
#include "core/json.hpp"

#include <charconv>
#include <cstdio>
#include <limits>

#include "core/format.hpp"

namespace velmora_core {

namespace {

void write_string(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Nested arrays and objects call write again for each child. Object members come out in the
// iteration order of JsonObject, with no added whitespace.
void write(std::string& out, const JsonValue& v) {
  struct Visitor {
    std::string& out;
    void operator()(std::monostate) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(std::uint64_t u) const { out += std::to_string(u); }
    void operator()(std::int64_t i) const { out += std::to_string(i); }
    void operator()(double d) const { out += format_float(d); }
    void operator()(const std::string& s) const { write_string(out, s); }
    void operator()(const JsonArray& a) const {
      out += '[';
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (i) out += ',';
        write(out, a[i]);
      }
      out += ']';
    }
    void operator()(const NumberList& xs) const {
      out += '[';
      for (std::size_t i = 0; i < xs.size(); ++i) {
        if (i) out += ',';
        // NaN entries become null, which is the same value json_matrix reads back as NaN.
        if (std::isnan(xs[i])) out += "null";
        else out += format_float(xs[i]);
      }
      out += ']';
    }
    void operator()(const JsonObject& o) const {
      out += '{';
      bool first = true;
      for (const auto& [k, val] : o) {
        if (!first) out += ',';
        first = false;
        write_string(out, k);
        out += ':';
        write(out, val);
      }
      out += '}';
    }
  };
  std::visit(Visitor{out}, v.storage());
}

// Every method leaves pos_ just after the text it consumed. A failure returns nullopt without
// restoring pos_, so a Parser is used for one document only.
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  // The whole input must be a single value, with nothing but whitespace after it. For "1 2", pos_
  // stops at '2' and the parse fails.
  std::optional<JsonValue> document() {
    auto v = value(0);
    skip_ws();
    if (!v || pos_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  // Each nested array or object calls value with depth+1, so nesting deeper than 512 fails instead
  // of growing the stack without bound.
  static constexpr int kMaxDepth = 512;

  void skip_ws() {
    while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\n' || t_[pos_] == '\r')) ++pos_;
  }
  bool eat(char c) {
    skip_ws();
    if (pos_ < t_.size() && t_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Only a prefix is compared. Any text that follows the word is judged by the caller.
  bool literal(std::string_view word) {
    if (t_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<JsonValue> value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    skip_ws();
    if (pos_ >= t_.size()) return std::nullopt;
    const char c = t_[pos_];
    // The first character picks the kind of value, and anything not matched here is tried as a
    // number.
    if (c == 'n') return literal("null") ? std::optional<JsonValue>(JsonValue()) : std::nullopt;
    if (c == 't') return literal("true") ? std::optional<JsonValue>(JsonValue(true)) : std::nullopt;
    if (c == 'f') return literal("false") ? std::optional<JsonValue>(JsonValue(false)) : std::nullopt;
    if (c == '"') {
      auto s = string();
      if (!s) return std::nullopt;
      return JsonValue(std::move(*s));
    }
    if (c == '[') {
      ++pos_;
      JsonArray a;
      if (eat(']')) return JsonValue(std::move(a));
      do {
        auto v = value(depth + 1);
        if (!v) return std::nullopt;
        a.push_back(std::move(*v));
      } while (eat(','));
      if (!eat(']')) return std::nullopt;
      return JsonValue(std::move(a));
    }
    if (c == '{') {
      ++pos_;
      JsonObject o;
      if (eat('}')) return JsonValue(std::move(o));
      do {
        skip_ws();
        if (pos_ >= t_.size() || t_[pos_] != '"') return std::nullopt;
        auto k = string();
        if (!k || !eat(':')) return std::nullopt;
        auto v = value(depth + 1);
        if (!v) return std::nullopt;
        // Duplicate keys keep the last value, so {"a":1,"a":2} yields a = 2.
        o.insert_or_assign(std::move(*k), std::move(*v));
      } while (eat(','));
      if (!eat('}')) return std::nullopt;
      return JsonValue(std::move(o));
    }
    return number();
  }

  // Expects pos_ on the opening quote and returns the decoded bytes. Input that ends before a
  // closing quote, or an unknown escape, gives nullopt.
  std::optional<std::string> string() {
    ++pos_;  // opening quote
    std::string s;
    while (pos_ < t_.size()) {
      const char c = t_[pos_++];
      if (c == '"') return s;
      if (c != '\\') {
        s += c;
        continue;
      }
      if (pos_ >= t_.size()) return std::nullopt;
      const char e = t_[pos_++];
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (pos_ + 4 > t_.size()) return std::nullopt;
          auto r = std::from_chars(t_.data() + pos_, t_.data() + pos_ + 4, cp, 16);
          if (r.ptr != t_.data() + pos_ + 4) return std::nullopt;
          pos_ += 4;
          if (cp < 0x80) {
            s += static_cast<char>(cp);
          } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
          } else {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
          }
          break;
        }
        default: return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // The scan takes the longest run of digits and the characters . e E + -. Any of those
  // non-digits, beyond a leading minus, marks the token as a float.
  std::optional<JsonValue> number() {
    const std::size_t start = pos_;
    if (pos_ < t_.size() && t_[pos_] == '-') ++pos_;
    bool is_float = false;
    while (pos_ < t_.size()) {
      const char c = t_[pos_];
      if (c >= '0' && c <= '9') {
        ++pos_;
      } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
        is_float = true;
        ++pos_;
      } else {
        break;
      }
    }
    std::string_view tok = t_.substr(start, pos_ - start);
    if (tok.empty() || tok == "-") return std::nullopt;
    const char* b = tok.data();
    const char* e = tok.data() + tok.size();
    // A whole number that does not fit, such as 18446744073709551616, fails in from_chars and
    // falls through to the double parse below.
    if (!is_float) {
      if (tok[0] == '-') {
        std::int64_t i = 0;
        auto r = std::from_chars(b, e, i);
        if (r.ec == std::errc() && r.ptr == e) return JsonValue(i);
      } else {
        std::uint64_t u = 0;
        auto r = std::from_chars(b, e, u);
        if (r.ec == std::errc() && r.ptr == e) return JsonValue(u);
      }
    }
    double d = 0;
    auto r = std::from_chars(b, e, d);
    // The double parse must consume the whole token. A run like "1-2" stops after "1" and is
    // rejected.
    if (r.ptr != e) return std::nullopt;
    return JsonValue(d);
  }

  std::string_view t_;
  std::size_t pos_ = 0;
};

}  // namespace

// The first row sets the column count, and every later row must have exactly that many entries.
// For [[1,2],[3]] the result is "invalid length: 1, but expected 2". A row that is not an array
// counts as 0 entries, and elements that are neither numbers nor null are skipped and not counted.
// Values are stored row after row, with null as NaN.
std::expected<JsonMatrix, std::string> json_matrix(const JsonArray& rows) {
  JsonMatrix m;
  m.rows = rows.size();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::size_t count = 0;
    if (rows[r].is_array()) {
      for (const auto& e : rows[r].as_array()) {
        if (!e.is_number() && !e.is_null()) continue;
        m.values.push_back(e.is_null() ? std::numeric_limits<double>::quiet_NaN() : e.as_f64());
        ++count;
      }
    }
    if (r == 0) {
      m.columns = count;
    } else if (count != m.columns) {
      return std::unexpected("invalid length: " + std::to_string(count) + ", but expected " + std::to_string(m.columns));
    }
  }
  return m;
}

std::string write_json(const JsonValue& value) {
  std::string out;
  write(out, value);
  return out;
}

// A Parser is built per call, so each call starts at position 0.
std::optional<JsonValue> parse_json(std::string_view text) { return Parser(text).document(); }

}  // namespace velmora_core
