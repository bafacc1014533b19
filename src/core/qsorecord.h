#pragma once

#include "core/fieldtext.h"

#include <QString>

#include <cstdint>

namespace vk {

// One logged contact. The comments give the field's position in a log file
// line; the numbers come after the texts so the record has no gaps (a large
// log holds hundreds of thousands of them).
struct QsoRecord {
  FieldText Call;          // 0  callsign of the other station
  FieldText District;      // 2  exactly two characters (blank-padded)
  FieldText QsoDate;       // 3  dd.mm.yyyy
  FieldText QsoTime;       // 4  hh:mm:ss
  FieldText RstSent;       // 5
  FieldText RstRcvd;       // 6
  FieldText Mode;          // 8  "SSB" or "CW"
  FieldText Mode2;         // 9  equal to Mode
  FieldText OpCall;        // 11 operator
  FieldText Note;          // 12
  FieldText Reserved13;    // 13 "0" for new records
  FieldText Extra16;       // 16
  FieldText Extra17;       // 17
  FieldText Extra18;       // 18
  float FreqKhz = 0;       // 14
  float Reserved15 = 0;    // 15
  float SeqNo = 0;         // not in the file: the record's sequence number
  std::int16_t Band = 0;   // 1  40, 80 or 30
  std::int16_t Qsl = 0;    // 7  0 or 1
  std::int16_t Status = 0; // 10 0 ordinary, 1 dupe, -1 marked for deletion
};

// The longest texts any way into the log stores in a field (entry line, edit
// window, ADIF import, vkdrz); whatever carries a record elsewhere takes these.
inline constexpr int kMaxCallLength = 13;
inline constexpr int kMaxNoteLength = 250;
inline constexpr int kMaxFieldLength = kMaxNoteLength;

inline constexpr std::int16_t kStatusNormal = 0;
inline constexpr std::int16_t kStatusDupe = 1;
inline constexpr std::int16_t kStatusDeleted = -1;

// Fits a text to exactly two characters: blank-padded or cut.
inline QString FitDistrict(const QString& text) {
  if (text.size() == 2)
    return text;
  return text.left(2).leftJustified(2, QLatin1Char(' '));
}

} // namespace vk
