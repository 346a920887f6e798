// Reading and writing ".bin" string tables, checking every length against
// the bytes that are actually there.
#include "engine/core/base/strings/string_table.h"

#include <cstdint>

namespace lang {
namespace {

// Four characters without a terminating zero, which is why the reader and the writer both pass the
// length 4 explicitly.
constexpr char kMagic[4] = {'b', 'c', 'o', 'l'};

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters: 05 01 00 00 gives 261.
uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Units up to the first zero, at most kMaxStringUnits of them. A cut that
// would leave half a surrogate pair drops that half.
std::u16string TakeText(const unsigned char* p, std::size_t units) {
  std::u16string text;
  const std::size_t limit = units < kMaxStringUnits ? units : kMaxStringUnits;
  text.reserve(limit);
  for (std::size_t i = 0; i < limit; ++i) {
    const auto u = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
    if (u == 0) return text;
    text += u;
  }
  // More units than the limit means the unit at index limit exists and may be read. With 1024
  // units whose last two form a pair, the high half at index 1022 is removed and 1022 units
  // remain. If the next unit is no low half, the high one stays and IsWellFormedUtf16 then rejects
  // the record.
  if (units > limit && !text.empty() && IsHigh(text.back())) {
    const auto next = static_cast<char16_t>(p[2 * limit] | p[2 * limit + 1] << 8);
    if (IsLow(next)) text.pop_back();
  }
  return text;
}

}  // namespace

bool IsWellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i])) {
      if (i + 1 >= text.size() || !IsLow(text[i + 1])) return false;
      // Steps over the low half just checked; otherwise the next round would take it for a lone
      // one.
      ++i;
    } else if (IsLow(text[i])) {
      return false;
    }
  }
  return true;
}

// The report starts afresh, but records are appended to whatever `out` already holds.
bool ReadStringTable(std::string_view bytes, std::vector<StringTableRecord>& out, StringTableReport& report) {
  report = StringTableReport();
  if (bytes.size() < 4 || bytes.compare(0, 4, std::string_view(kMagic, 4)) != 0) {
    report.badMagic = true;
    return false;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t pos = 4;
  std::size_t index = 0;

  // Captures index and pos by reference, so the message carries their values at the moment of the
  // call.
  auto reject = [&](std::string why) {
    ++report.rejected;
    report.problems.push_back("record " + std::to_string(index) + " at byte " + std::to_string(pos) + ": " +
                              std::move(why));
  };

  while (pos < size) {
    const std::size_t start = pos;
    // Each text: length, reserved word, then 2 bytes per unit. Lengths are
    // checked against what is left before anything is read or skipped.
    auto field = [&](std::size_t& at, std::size_t& units, std::size_t& textAt) -> bool {
      // at never exceeds size, so the subtraction cannot wrap around.
      if (size - at < 8) return false;
      units = ReadU32(data + at);
      // The reserved word is stepped over without being read; the length in units alone decides
      // where the text ends.
      textAt = at + 8;
      // Compares with half of the remaining bytes instead of doubling an unchecked length, which
      // could overflow a 32-bit size_t. With 10 bytes left, 5 units pass and 6 fail.
      if (units > (size - textAt) / 2) return false;
      at = textAt + 2 * units;
      return true;
    };
    std::size_t at = pos, keyUnits = 0, keyAt = 0, valueUnits = 0, valueAt = 0;
    // The key has to be measured first, because the value's header begins where the key's text
    // ends.
    if (!field(at, keyUnits, keyAt) || !field(at, valueUnits, valueAt)) {
      pos = start;
      reject("lengths run past the end of the file (" + std::to_string(size - start) +
             " bytes left); the rest is dropped");
      // Without usable lengths the start of the next record is unknown, so reading ends here. The
      // records before it are kept and the function still returns true.
      break;
    }
    // Moves on by the stored lengths before the texts are judged, so each `continue` below resumes
    // at the next record. A 2-unit key and a 1-unit value take 8 + 4 + 8 + 2 = 22 bytes, so a
    // first record at byte 4 is followed by one at byte 26.
    pos = at;
    StringTableRecord record{TakeText(data + keyAt, keyUnits), TakeText(data + valueAt, valueUnits)};
    // Rejected and skipped records are numbered too, so the number in a message is the record's
    // place in the file.
    std::size_t recordIndex = index++;
    if (!IsWellFormedUtf16(record.key) || !IsWellFormedUtf16(record.value)) {
      ++report.rejected;
      report.problems.push_back("record " + std::to_string(recordIndex) + " at byte " + std::to_string(start) +
                                ": lone surrogate");
      continue;
    }
    // A cut record gets a problem line without counting as rejected, and can still be accepted
    // below.
    if (keyUnits > kMaxStringUnits || valueUnits > kMaxStringUnits) {
      report.problems.push_back("record " + std::to_string(recordIndex) + " at byte " + std::to_string(start) +
                                ": text over " + std::to_string(kMaxStringUnits) + " units cut");
    }
    if (record.key.empty() || record.value.empty()) {
      ++report.skipped;
      continue;
    }
    ++report.accepted;
    out.push_back(std::move(record));
  }
  return true;
}

bool WriteStringTable(const std::vector<StringTableRecord>& records, std::string& bytes, std::string& error) {
  // Built in a local string and moved to `bytes` at the very end, so a failure leaves the caller's
  // `bytes` as it was.
  std::string out(kMagic, 4);
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (const std::u16string* text : {&records[i].key, &records[i].value}) {
      const char* what = text == &records[i].key ? "key" : "value";
      // Returns false so that each check can set the error and leave in one statement.
      auto fail = [&](const std::string& why) {
        error = std::string(what) + " of record " + std::to_string(i) + " " + why;
        return false;
      };
      if (text->empty()) return fail("is empty");
      if (text->size() > kMaxStringUnits) {
        return fail("has " + std::to_string(text->size()) + " UTF-16 units, more than " +
                    std::to_string(kMaxStringUnits));
      }
      if (text->find(u'\0') != std::u16string::npos) return fail("holds a zero unit");
      if (!IsWellFormedUtf16(*text)) return fail("holds a lone surrogate");
      // Length in units, then in bytes: a text of 3 units writes 3 and 6. The size check above
      // keeps both well inside 32 bits.
      PutU32(out, static_cast<uint32_t>(text->size()));
      PutU32(out, static_cast<uint32_t>(text->size() * 2));
      for (char16_t u : *text) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
      }
    }
  }
  bytes = std::move(out);
  return true;
}

}  // namespace lang
