/*
 * Turns keyer message templates into text that can be keyed, and answers questions about them:
 * which parts cannot be keyed, how long keying takes, the entry's mode and which step Enter takes.
 * The names in kPlaceholderNames serve UnsendableParts, KeyerPlaceholders and FillKeyerText.
 * FillKeyerText pairs them with entry values by index, so the two arrays must keep the same order.
 * IsKeyable and MorseMs both rely on MorseOf's table, so a character added there is accepted by
 * the dialog and also counted in the timing. EsmStepFor picks a step from the entry, and
 * EsmMessage maps that step to a message index.
 */
#include "keyer/keyertext.h"

#include <QStringList>

#include <algorithm>

namespace vk {

namespace {
constexpr const char* kPlaceholderNames[] = {"{MYCALL}", "{MYBZ}", "{CALL}", "{RST}", "{OP}"};

// Applied only to the RST value, so digits elsewhere in a message stay as written. For example,
// "599" with Nine gives "5NN", and "100" with NineAndZero gives "1TT".
QString Cut(QString rst, CutNumbers cut) {
  if (cut == CutNumbers::None)
    return rst;
  rst.replace(QLatin1Char('9'), QLatin1Char('N'));
  if (cut == CutNumbers::NineAndZero)
    rst.replace(QLatin1Char('0'), QLatin1Char('T'));
  return rst;
}

// Dots and dashes of the characters a keyer sends.
const char* MorseOf(QChar c) {
  static const struct {
    char c;
    const char* code;
  } table[] = {
      {'A', ".-"},      {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},    {'E', "."},      {'F', "..-."},
      {'G', "--."},     {'H', "...."},   {'I', ".."},     {'J', ".---"},   {'K', "-.-"},    {'L', ".-.."},
      {'M', "--"},      {'N', "-."},     {'O', "---"},    {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},
      {'S', "..."},     {'T', "-"},      {'U', "..-"},    {'V', "...-"},   {'W', ".--"},    {'X', "-..-"},
      {'Y', "-.--"},    {'Z', "--.."},   {'0', "-----"},  {'1', ".----"},  {'2', "..---"},  {'3', "...--"},
      {'4', "....-"},   {'5', "....."},  {'6', "-...."},  {'7', "--..."},  {'8', "---.."},  {'9', "----."},
      {'.', ".-.-.-"},  {',', "--..--"}, {'?', "..--.."}, {'/', "-..-."},  {'=', "-...-"},  {':', "---..."},
      {'\'', ".----."}, {'(', "-.--."},  {')', "-.--.-"}, {'@', ".--.-."}, {'"', ".-..-."},
  };
  // A linear search over upper-case entries only, so a lower-case letter returns null and callers
  // upper-case the character first. The blank has no entry, and IsKeyable accepts it separately.
  for (const auto& t : table)
    if (c == QLatin1Char(t.c))
      return t.code;
  return nullptr;
}
} // namespace

QStringList KeyerPlaceholders() {
  QStringList out;
  for (const char* name : kPlaceholderNames)
    out << QLatin1String(name);
  return out;
}

bool IsKeyable(QChar c) { return c == QLatin1Char(' ') || MorseOf(c) != nullptr; }

QStringList UnsendableParts(const QString& message) {
  QStringList out;
  auto add = [&](const QString& part) {
    if (!out.contains(part))
      out << part;
  };
  const QString upper = message.toUpper();
  // The index advances inside the body and not in the loop header, because a placeholder or a
  // braced part skips several characters at once.
  for (qsizetype i = 0; i < upper.size();) {
    if (upper[i] == QLatin1Char('{')) {
      bool known = false;
      for (const char* name : kPlaceholderNames)
        if (QStringView(upper).mid(i).startsWith(QLatin1String(name))) {
          i += qsizetype(qstrlen(name));
          known = true;
          break;
        }
      if (known)
        continue;
      const qsizetype close = upper.indexOf(QLatin1Char('}'), i);
      // A "{" with no later "}" falls through and is judged as a single character; since "{" has
      // no Morse entry, it is reported on its own.
      if (close > i) {
        add(message.mid(i, close - i + 1));
        i = close + 1;
        continue;
      }
    }
    const QChar c = upper[i];
    // Characters below 32 are not reported because FillKeyerText turns them into blanks.
    if (!IsKeyable(c) && c.unicode() >= 32 && message[i] != QChar(0x00DF))
      add(QString(message[i]));
    ++i;
  }
  return out;
}

int MorseMs(const QString& text, int wpm) {
  // Units: a dot 1, a dash 3, 1 between the elements of a character, 3
  // between characters, 7 between words.
  long long units = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char(' ')) {
      units += 4; // with the 3 after the character before: 7
      continue;
    }
    const char* code = MorseOf(text[i].toUpper());
    // A character without a Morse code adds no time.
    if (!code)
      continue;
    for (const char* p = code; *p; ++p)
      units += (*p == '-' ? 3 : 1) + 1;
    units += 2; // 3 after the character, with the 1 already counted
  }
  // Worked example: "PARIS " adds P 14, A 8, R 10, I 6, S 8 and the blank 4, for 50 units. At 20
  // WPM that is 50*1200/20 = 3000 ms. A wpm of 0 or less is treated as 1.
  return int(units * 1200 / std::max(1, wpm));
}

QString FillKeyerText(const QString& message, const KeyerEntry& e, CutNumbers cut) {
  struct Placeholder {
    const char* name;
    QString value;
  };
  // With the "OE" prefill, {CALL} fills in as nothing.
  const QString call = IsEmptyCall(e.call) ? QString() : e.call;
  const Placeholder placeholders[] = {{kPlaceholderNames[0], e.myCall},
                                      {kPlaceholderNames[1], e.myDistrict},
                                      {kPlaceholderNames[2], call},
                                      {kPlaceholderNames[3], Cut(e.rstSent.trimmed(), cut)},
                                      {kPlaceholderNames[4], e.op}};
  QString out;
  out.reserve(message.size() + 16);
  for (qsizetype i = 0; i < message.size();) {
    bool filled = false;
    if (message[i] == QLatin1Char('{')) {
      // The first matching name wins. Braced text that matches no name is copied one character at
      // a time, like any other text.
      for (const Placeholder& p : placeholders) {
        const QLatin1String name(p.name);
        if (QStringView(message).mid(i).startsWith(name, Qt::CaseInsensitive)) {
          out += p.value.trimmed();
          i += name.size();
          filled = true;
          break;
        }
      }
    }
    if (!filled)
      out += message[i++];
  }
  // Done after filling, so control characters inside the entry values are blanked as well.
  for (QChar& c : out)
    if (c.unicode() < 32 || c.unicode() == 127)
      c = QLatin1Char(' ');
  // Upper-casing and simplifying come last, so a lower-case call is keyed in capitals and an empty
  // value leaves no double blank: "CQ {CALL} TEST" with an empty call gives "CQ TEST".
  return out.toUpper().simplified();
}

KeyerMode KeyerModeOf(const KeyerEntry& entry) {
  // Any mode other than "CW", including an empty one, counts as SSB.
  return entry.mode.trimmed().compare(QStringLiteral("CW"), Qt::CaseInsensitive) == 0 ? KeyerMode::Cw : KeyerMode::Ssb;
}

bool IsEmptyCall(const QString& call) {
  const QString c = call.trimmed();
  return c.isEmpty() || c.compare(QStringLiteral("OE"), Qt::CaseInsensitive) == 0;
}

EsmStep EsmStepFor(const KeyerEntry& entry) {
  if (IsEmptyCall(entry.call))
    return EsmStep::Cq;
  // Example: a call is typed and the dupe check fills in the district. districtTyped is then
  // false, so the step is Exchange until exchangeSent is true, after which it is TuAndLog.
  if (entry.district.trimmed().isEmpty() || (!entry.districtTyped && !entry.exchangeSent))
    return EsmStep::Exchange;
  return EsmStep::TuAndLog;
}

int EsmMessage(EsmStep step) {
  switch (step) {
  case EsmStep::Cq:
    return 0;
  case EsmStep::Exchange:
    return 1;
  case EsmStep::TuAndLog:
    break;
  }
  // Reached for TuAndLog and for any value outside the three cases.
  return 2;
}

} // namespace vk
