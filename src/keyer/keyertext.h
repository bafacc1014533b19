#pragma once

// The texts the keyer sends: message texts with placeholders filled from the
// entry line, and what Enter does when it sends and logs.

#include <QString>
#include <QStringList>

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
  // Whether the operator typed the district in this QSO (a district the dupe
  // check filled in from an earlier QSO was not typed).
  bool districtTyped = true;
  // The exchange was sent for this call already.
  bool exchangeSent = false;
};

// How {RST} is keyed: as written, 9 as N (599 is 5NN), or 0 as T as well.
enum class CutNumbers { None, Nine, NineAndZero };

// Fills {MYCALL}, {MYBZ}, {CALL}, {RST} and {OP} (any case) and makes the text
// fit to be keyed: upper case, blanks for control characters (an ESC would
// reach cwdaemon as a command), runs of blanks as one, none at either end.
// Other text in braces stays as written.
QString FillKeyerText(const QString& message, const KeyerEntry& entry, CutNumbers cut = CutNumbers::None);

// The placeholders a message may hold, as written in it.
QStringList KeyerPlaceholders();
// What of a message cannot be keyed, for the dialog: characters cwdaemon or a
// rig cannot send ("€"; "+" and "-", which cwdaemon takes for speed changes)
// and unknown placeholders ("{FOO}"), each once in the order found. "ß" is
// keyed as "SS" and counts as fine.
QStringList UnsendableParts(const QString& message);
// Whether a character (upper case) can be keyed as it is.
bool IsKeyable(QChar c);

// How long keying a text takes at `wpm` words per minute (PARIS: a dot is
// 1200/wpm ms), so that a message key pressed meanwhile stops it first.
int MorseMs(const QString& text, int wpm);

// The mode a message is for.
enum class KeyerMode { Cw, Ssb };
// The entry line's mode.
KeyerMode KeyerModeOf(const KeyerEntry& entry);

// What Enter does with "Enter sends and logs": CQ with an empty callsign
// (the "OE" prefill counts as empty), the exchange with a callsign and no
// district the operator typed (unless the exchange went out already for this
// call: then a district filled in counts), TU and logging with both.
enum class EsmStep { Cq, Exchange, TuAndLog };
EsmStep EsmStepFor(const KeyerEntry& entry);
// The "OE" prefill is no callsign.
bool IsEmptyCall(const QString& call);
// The message (0-based: Ctrl+F1 is 0) of each step.
int EsmMessage(EsmStep step);

} // namespace vk
