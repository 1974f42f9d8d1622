#include "reader/byte_readings.h"

#include "text/utf16.h"

namespace reader {

namespace {

// The keyword in codeset: converted where it is text of the locale's character set, as it is
// where it is not (bytes the user wrote in the file's encoding).
ByteReading reading_in(std::string_view keyword, const std::string& codeset,
                       const std::string& locale) {
  ByteReading reading{std::string(keyword), true, text::rule_of_codeset(codeset),
                      text::same_codeset(codeset, locale) ? std::string() : codeset};
  std::string converted;
  switch (os::convert_from_locale(keyword, codeset.c_str(), converted)) {
    case os::Conversion::exact:
      reading.key = converted;
      break;
    case os::Conversion::lacking:
      reading.key_written = false;
      break;
    case os::Conversion::not_locale_text:
      break;
  }
  return reading;
}

}  // namespace

void set_up_readings(ByteReadings& readings, std::string_view keyword,
                     const text::CharRule& locale_rule, const os::FileEncoding& encoding) {
  ByteReading& first = readings.readings[0];
  if (!encoding.set.empty()) {
    first = reading_in(keyword, encoding.set, encoding.locale);
    readings.count = 1;
    readings.decided.store(1, std::memory_order_relaxed);
    return;
  }
  first = {std::string(keyword), true, locale_rule, {}};
  if (encoding.legacy.empty()) {
    readings.count = 1;
    readings.decided.store(1, std::memory_order_relaxed);
    return;
  }
  readings.readings[1] = reading_in(keyword, encoding.legacy, encoding.locale);
  readings.count = 2;
  readings.decided.store(0, std::memory_order_relaxed);
}

const ByteReading* decide_reading(ByteReadings& readings, const char* high, const char* end,
                                  bool more_follows) {
  if (const ByteReading* decided = decided_reading(readings, std::memory_order_relaxed))
    return decided;
  if (!high) return nullptr;
  const std::uint8_t index = text::reads_as_utf8(high, end, more_follows) ? 1 : 2;
  readings.decided.store(index, std::memory_order_release);
  return &readings.readings[index - 1];
}

bool same_keys(const ByteReadings& readings) {
  for (std::size_t i = 1; i < readings.count; ++i) {
    const ByteReading& a = readings.readings[0];
    const ByteReading& b = readings.readings[i];
    if (a.key != b.key || a.key_written != b.key_written) return false;
  }
  return true;
}

}  // namespace reader
