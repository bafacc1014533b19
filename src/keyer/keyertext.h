#pragma once

// The texts the keyer sends: message texts with placeholders filled from the
// entry line, and what Enter does when it sends and logs.

#include <QString>

namespace vk {

// The entry line and the own station at the moment a key is pressed.
struct KeyerEntry {
  QString call;     // the typed callsign
  QString rstSent;  // the report sent
  QString district; // the district received
  QString mode;     // "SSB" or "CW"
  QString op;       // the operator
  QString myCall;   // the own station's callsign
  QString myDistrict;
};

// Fills {MYCALL}, {MYBZ}, {CALL}, {RST} and {OP} (any case) and makes the text
// fit to be keyed: upper case, blanks for control characters (an ESC would
// reach cwdaemon as a command), runs of blanks as one, none at either end.
// Other text in braces stays as written.
QString FillKeyerText(const QString& message, const KeyerEntry& entry);

// The mode a message is for.
enum class KeyerMode { Cw, Ssb };
// The entry line's mode.
KeyerMode KeyerModeOf(const KeyerEntry& entry);

// What Enter does with "Enter sends and logs": CQ with an empty callsign
// (the "OE" prefill counts as empty), the exchange with a callsign and no
// district, TU and logging with both.
enum class EsmStep { Cq, Exchange, TuAndLog };
EsmStep EsmStepFor(const KeyerEntry& entry);
// The message (0-based: Ctrl+F1 is 0) of each step.
int EsmMessage(EsmStep step);

} // namespace vk
