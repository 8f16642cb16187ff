// What each configuration key and positional parameter means, for the
// function reference (docs/reference.md, written from what
// tests/reference/declarations.cpp prints).
//
// A key's meaning is, in this order:
// - the row's description, where the table gives one (it is also what the
//   registry's schema publishes);
// - the meaning the definition that reads a shared record states for the
//   key (`static constexpr std::array meanings{KeyMeaning{key, text}, ...}`
//   in a strategy definition), where the key means something else there
//   than in the record's other readers;
// - the row's own meaning (`.means(text)`);
// - the common meaning below, for keys that mean the same wherever a row
//   says no more (periods, levels, ...).
//
// None of these texts is published by a registry or a schema. Every key of a
// strategy definition must have one (`key_meanings` does not compile
// otherwise); tests/python/test_reference.py checks every key of every
// module function.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace velmora_core {

struct KeyMeaning {
  std::string_view key;
  std::string_view text;
};

// The meaning of a key whose value is read and checked (its range, its
// type) but that the computation never uses: a test changes each such key
// and finds the same result.
inline constexpr std::string_view kNoEffect = "Read and checked; its value has no effect on the result";

// Keys that mean the same in every record or table that declares them
// without a meaning of its own.
inline constexpr KeyMeaning kCommonMeanings[] = {
    {"period", "Lookback length in bars"},
    {"fastPeriod", "Length of the fast line in bars"},
    {"slowPeriod", "Length of the slow line in bars"},
    {"signalPeriod", "Length of the signal line in bars"},
    {"rsiPeriod", "Lookback of the RSI in bars"},
    {"kPeriod", "Lookback of %K in bars"},
    {"dPeriod", "Smoothing of %D in bars"},
    {"stdDev", "Band distance in standard deviations"},
    {"overbought", "Overbought level"},
    {"oversold", "Oversold level"},
    {"lookaround", "Bars on each side a swing high or low must stand out from"},
    {"rsiOverbought", "RSI level above which the market counts as overbought"},
    {"rsiOversold", "RSI level below which the market counts as oversold"},
    {"macdFastPeriod", "Length of the MACD's fast average in bars"},
    {"macdSlowPeriod", "Length of the MACD's slow average in bars"},
    {"macdSignalPeriod", "Length of the MACD's signal line in bars"},
    {"emaFastPeriod", "Length of the fast EMA in bars"},
    {"emaSlowPeriod", "Length of the slow EMA in bars"},
    {"vwapPeriod", "Lookback of the VWAP in bars"},
    {"bbPeriod", "Lookback of the Bollinger bands in bars"},
    {"bbStdDev", "Distance of the Bollinger bands in standard deviations"},
    {"adxPeriod", "Lookback of the ADX in bars"},
    {"periodAdx", "Lookback of the ADX in bars"},
    {"mfiPeriod", "Lookback of the MFI in bars"},
    {"maPeriod", "Length of the moving average in bars"},
    {"secondCloses", "Closes of the pair's second series, as many as the closes"},
    {"minCriteriaMet", "Criteria that must hold for a filing to give 1 (0: every filing gives 1)"},
};

// The text of `key` among `meanings`; empty when none names it.
constexpr std::string_view meaning_in(std::span<const KeyMeaning> meanings, std::string_view key) {
  for (const KeyMeaning& m : meanings) {
    if (m.key == key) return m.text;
  }
  return {};
}

constexpr std::string_view common_meaning(std::string_view key) { return meaning_in(kCommonMeanings, key); }

// The meaning of a row as the order above gives it; `own` holds the
// meanings a definition states for keys of a shared record.
template <class Row>
constexpr std::string_view meaning_of(const Row& row, std::span<const KeyMeaning> own = {}) {
  if (!row.description.empty()) return row.description;
  if (const std::string_view stated = meaning_in(own, row.key); !stated.empty()) return stated;
  if (!row.meaning.empty()) return row.meaning;
  return common_meaning(row.key);
}

// {key, meaning} of every row of a table, in table order; a row without a
// meaning, or an own meaning of a key the table does not hold, does not
// compile where this is evaluated as a constant.
template <class Table>
constexpr auto key_meanings(const Table& table, std::span<const KeyMeaning> own = {}) {
  for (const KeyMeaning& m : own) {
    bool found = false;
    for (const auto& row : table) found = found || row.key == m.key;
    if (!found) throw "a stated meaning names no key of the record";
  }
  std::array<KeyMeaning, std::tuple_size_v<Table>> out{};
  std::size_t i = 0;
  for (const auto& row : table) {
    const std::string_view text = meaning_of(row, own);
    if (text.empty()) throw "a key without a meaning: give its row .means(...)";
    out[i++] = {row.key, text};
  }
  return out;
}

}  // namespace velmora_core
