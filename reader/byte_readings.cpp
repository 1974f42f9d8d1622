#include "reader/byte_readings.h"

#include "text/line_encoding.h"
#include "text/search.h"

namespace reader {

namespace {

// The keyword in codeset: converted where it is text of the system's character set, as it is
// where it is not (bytes the user wrote in the file's encoding).
// locale_rule is the rule of the locale's own codeset, which the system may know better.
ByteReading reading_in(os::NativeView keyword, const std::string& codeset,
                       const os::FileEncoding& encoding, const text::CharRule& locale_rule) {
  const bool locales = text::same_codeset(codeset, encoding.locale);
  ByteReading reading{os::to_code_page(keyword), true,
                      locales ? locale_rule : text::rule_of_codeset(codeset),
                      locales ? std::string() : codeset};
  std::string converted;
  switch (os::convert_keyword(keyword, codeset.c_str(), converted)) {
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

void set_up_readings(ByteReadings& readings, os::NativeView keyword,
                     const text::CharRule& locale_rule, const os::FileEncoding& encoding) {
  if (!encoding.set.empty()) {
    readings.readings[0] = reading_in(keyword, encoding.set, encoding, locale_rule);
    readings.count = 1;
    return;
  }
  if (encoding.legacy.empty()) {
    readings.readings[0] = {os::to_code_page(keyword), true, locale_rule, {}};
    readings.count = 1;
    return;
  }
  readings.readings[utf8_reading] = reading_in(keyword, "UTF-8", encoding, {});
  readings.readings[legacy_reading] = reading_in(keyword, encoding.legacy, encoding, locale_rule);
  readings.count = 2;
  if (!encoding.second_legacy.empty()) {
    readings.readings[second_legacy_reading] =
        reading_in(keyword, encoding.second_legacy, encoding, locale_rule);
    readings.count = 3;
  }
}

std::size_t legacy_reading_of_line(const ByteReadings& readings, LegacyChoice& choice,
                                   const char* begin, const char* end) {
  if (readings.count < 3) return legacy_reading;
  // Only a line valid in the other legacy encoding and not in the one in hand changes it: the
  // one in hand is checked only where the other is valid (most lines of one fail the other's
  // check at their first characters).
  const bool cp932_in_hand = choice.last == legacy_reading;
  const bool other_valid =
      cp932_in_hand ? text::is_euc_jp(begin, end) : text::is_cp932(begin, end);
  if (!other_valid) return choice.last;
  const bool in_hand_valid =
      cp932_in_hand ? text::is_cp932(begin, end) : text::is_euc_jp(begin, end);
  if (!in_hand_valid) choice.last = cp932_in_hand ? second_legacy_reading : legacy_reading;
  return choice.last;
}

std::size_t reading_of_line(const ByteReadings& readings, LegacyChoice& choice,
                            const char* begin, const char* end) {
  if (readings.count == 1) return 0;
  if (text::is_utf8(begin, end)) return utf8_reading;
  return legacy_reading_of_line(readings, choice, begin, end);
}

namespace {

// The start of the line that holds at, in text from begin, a line start.
const char* line_start_of(const char* begin, const char* at) {
  const char* lf = text::rfind_unit(begin, at, '\n');
  return lf ? lf + 1 : begin;
}

// The end of the line that holds at, its line feed included, or end.
const char* line_end_of(const char* at, const char* end) {
  const char* lf = text::find_unit(at, end, '\n');
  return lf ? lf + 1 : end;
}

}  // namespace

Stretch next_stretch(const ByteReadings& readings, LegacyChoice& choice, std::size_t in_hand,
                     const char* begin, const char* end) {
  const char* high = text::find_high_byte(begin, end);
  if (!high) return {end, in_hand};
  const char* high_line = line_start_of(begin, high);
  if (high_line > begin) return {high_line, in_hand};
  // Lines of UTF-8 up to the line of the first byte that breaks it.
  const char* broken = text::utf8_valid_end(high, end);
  const char* utf8_end = broken == end ? end : line_start_of(begin, broken);
  if (utf8_end > begin) return {utf8_end, utf8_reading};
  // The line at begin is no UTF-8: it and the lines after it that are read as it is.
  const char* line_end = line_end_of(broken, end);
  const std::size_t reading = legacy_reading_of_line(readings, choice, begin, line_end);
  while (line_end < end) {
    const char* next_high = text::find_high_byte(line_end, end);
    if (!next_high) return {end, reading};
    const char* next_end = line_end_of(line_end, end);
    if (next_high >= next_end) {
      line_end = line_start_of(next_end, next_high);  // ASCII lines go with it
      continue;
    }
    // The bytes before next_high are ASCII, which every reading reads alike.
    if (text::is_utf8(next_high, next_end)) break;
    LegacyChoice after = choice;
    if (legacy_reading_of_line(readings, after, next_high, next_end) != reading) break;
    choice = after;
    line_end = next_end;
  }
  return {line_end, reading};
}

std::uint8_t legacy_deciding(const char* begin, const char* end) {
  const bool euc_jp = text::is_euc_jp(begin, end);
  if (euc_jp == text::is_cp932(begin, end)) return no_reading;
  return static_cast<std::uint8_t>(euc_jp ? second_legacy_reading : legacy_reading);
}

// Lines with a byte above 0x7F looked at one by one from the back before the lines that may
// be EUC-JP are looked for all at once: in a code page 932 log the line before decides; in a
// UTF-8 log none does, and none may be EUC-JP.
constexpr int lines_looked_at_first = 1;

std::uint8_t legacy_before(const ByteReadings& readings, const char* from, std::uint8_t known,
                           const char* line) {
  if (readings.count < 3) return legacy_reading;
  int looked_at = 0;  // lines with a byte above 0x7F
  for (const char* end = line; end > from;) {
    // Where code page 932 stood before them, lines of which none may be EUC-JP leave it so;
    // from the first that may be on, the lines are read in order, in stretches.
    if (looked_at == lines_looked_at_first && known == legacy_reading) {
      const char* may_be = text::find_euc_jp_line(from, end);
      if (!may_be) return legacy_reading;
      LegacyChoice choice{legacy_reading};
      for (const char* at = may_be; at < line;)
        at = next_stretch(readings, choice, utf8_reading, at, line).end;
      return choice.last;
    }
    const char* begin = line_start_of(from, end - 1);
    if (text::find_high_byte(begin, end)) {
      ++looked_at;
      if (!text::is_utf8(begin, end)) {
        const std::uint8_t decided = legacy_deciding(begin, end);
        if (decided != no_reading) return decided;
      }
    }
    end = begin;
  }
  return known;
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
