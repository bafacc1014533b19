/*
 * Decides what the entry line's fields accept, character by character. FieldCharacterText keeps,
 * upper-cases, replaces or refuses a character, and an empty result means refused. FilterFieldText
 * applies that to whole texts, and EntryKeyRule applies it to single key presses, adding the
 * space-key jumps between fields. The remaining functions normalise typed times, choose the focus
 * after the district and note fields, build the contest countdown with its submission triggers,
 * and format clock-offset captions.
 */
#include "entry/entryrules.h"

#include "core/contest.h"
#include "core/fieldchars.h"
#include "core/logstore.h"

namespace vk {

namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsLetter(QChar c) { return c.isLetter(); }

// A character the log file can hold as it is.
bool Storable(QChar c) { return c.isPrint() && IsStorableChar(c); }

// Upper-casing can give more than one character (Qt maps "ß" to "SS"). If any of them cannot be
// stored, the whole character is refused.
QString StorableUpper(QChar c) {
  const QString upper = QString(c).toUpper();
  for (QChar u : upper)
    if (!Storable(u))
      return {};
  return upper;
}

} // namespace

QString FieldCharacterText(EntryField field, QChar ch, const DateTimeSeparators& seps) {
  // This check comes before the field rules, so an unstorable character is refused in every field,
  // free-text ones included.
  if (!Storable(ch))
    return {};
  const bool blank = ch == QLatin1Char(' ');
  switch (field) {
  case EntryField::Date:
    return IsDigit(ch) || ch == seps.date ? QString(ch) : QString();
  case EntryField::Time:
    return IsDigit(ch) || ch == seps.time ? QString(ch) : QString();
  case EntryField::Call:
    // In a callsign, "-" is stored as "/". "/" is also accepted as is, so a second pass over the
    // text keeps it.
    if (ch == QLatin1Char('-'))
      return QStringLiteral("/");
    if (ch == QLatin1Char('/') || IsDigit(ch))
      return QString(ch);
    return IsLetter(ch) ? StorableUpper(ch) : QString();
  case EntryField::RstSent:
  case EntryField::RstRcvd:
    return IsDigit(ch) ? QString(ch) : QString();
  case EntryField::District:
  case EntryField::Operator:
    return blank ? QString(ch) : StorableUpper(ch);
  case EntryField::Band:
  case EntryField::Mode:
  case EntryField::Qsl:
  case EntryField::Note:
  case EntryField::None:
    return QString(ch);
  }
  return QString(ch);
}

QString FilterFieldText(EntryField field, QStringView text, const DateTimeSeparators& seps, int* cursor) {
  // Adapts the field rule to a CharRule, in which refusal is nullopt instead of an empty string.
  const CharRule rule = [field, &seps](QChar ch) -> std::optional<QString> {
    QString t = FieldCharacterText(field, ch, seps);
    if (t.isEmpty())
      return std::nullopt;
    return t;
  };
  return ApplyCharRule(text, rule, cursor);
}

KeyDecision EntryKeyRule(EntryField field, QChar ch, bool shift, const DateTimeSeparators& seps) {
  KeyDecision d;
  d.text = ch;
  const bool space = ch == QLatin1Char(' ');
  switch (field) {
  case EntryField::Date:
  case EntryField::Time:
    d.stopClock = true;
    if (space) {
      d.pass = false;
      d.jumpTo = shift ? EntryField::District : EntryField::Call;
      return d;
    }
    break;
  // Band, Mode and Qsl skip the character rule and keep the raw character; only space is handled,
  // as a jump.
  case EntryField::Band:
  case EntryField::Mode:
  case EntryField::Qsl:
    if (space) {
      d.pass = false;
      d.jumpTo = shift ? EntryField::District : EntryField::Call;
    }
    return d;
  case EntryField::Call:
    if (space) {
      d.pass = false;
      d.jumpTo = EntryField::District;
      return d;
    }
    break;
  case EntryField::RstSent:
  case EntryField::RstRcvd:
    if (space) {
      d.pass = false;
      d.jumpTo = shift ? EntryField::Call : EntryField::District;
      return d;
    }
    break;
  case EntryField::District:
    if (space) {
      d.pass = false;
      d.jumpTo = EntryField::Call;
      return d;
    }
    break;
  case EntryField::Operator:
  case EntryField::Note:
  case EntryField::None:
    break;
  }
  // Every other character follows the field's character rule.
  d.text = FieldCharacterText(field, ch, seps);
  d.pass = !d.text.isEmpty();
  // A refused character keeps its own text, with pass false.
  if (!d.pass)
    d.text = ch;
  return d;
}

// Short input is padded to four digits and split before its last two. For example, "930" becomes
// "0930" and then "09:30" with ':' as separator. Text that already holds the separator, such as
// "9:30", is returned as padded.
QString NormaliseTime(const QString& text, QChar timeSeparator) {
  QString t = text;
  if (t.size() < 5)
    t = t.rightJustified(4, QLatin1Char('0'));
  if (t.contains(timeSeparator))
    return t;
  return t.left(t.size() - 2) + timeSeparator + t.right(2);
}

// With the second row visible the next field is Date, or Qsl when date and time are locked.
// Without it the next field is Time, or Band when locked.
EntryField NextAfterDistrict(bool secondRowVisible, bool dateTimeLocked) {
  if (secondRowVisible)
    return dateTimeLocked ? EntryField::Qsl : EntryField::Date;
  return dateTimeLocked ? EntryField::Band : EntryField::Time;
}

EntryField NextAfterNote(bool dateTimeLocked) { return dateTimeLocked ? EntryField::Band : EntryField::Time; }

// s counts seconds since midnight. Exactly 05:00:00 and 08:00:00 fall in no branch, and 14:00:00
// or 17:00:00 and later have no target, so these show zeros. For example, 07:30:00 gives r = 1800
// and "00:30:00 bis Ende Periode 1".
CountdownTick Countdown(QTime t, QChar sep, bool hasQsos, bool submitted1, bool submitted2) {
  CountdownTick tick;
  const int s = t.hour() * 3600 + t.minute() * 60 + t.second();
  auto at = [](int h, int m = 0, int sec = 0) { return h * 3600 + m * 60 + sec; };
  int target = -1;
  QString after;
  if (s < at(5)) {
    target = at(5);
    after = QStringLiteral(" bis Contest-Beginn");
  } else if (s > at(5) && s < at(8)) {
    target = at(8);
    after = QStringLiteral(" bis Ende Periode 1");
  } else if (s > at(8) && s <= at(14)) {
    if (s < at(14))
      target = at(14);
    after = QStringLiteral(" bis Beginn Periode 2");
    // Submission of period 1 fires only strictly between 08:01:00 and 08:02:00, and only with QSOs
    // logged and no earlier submission. Period 2 uses the same minute after 17:00.
    tick.submitPeriod1 = s > at(8, 1) && s < at(8, 2) && hasQsos && !submitted1;
  } else if (s > at(14)) {
    if (s < at(17))
      target = at(17);
    after = QStringLiteral(" bis Contest-Ende");
    tick.submitPeriod2 = s > at(17, 1) && s < at(17, 2) && hasQsos && !submitted2;
  }
  // Twenty leading blanks come before every countdown text.
  tick.text = QString(20, QLatin1Char(' '));
  if (target >= 0 && target - s >= 1) {
    const int r = target - s;
    tick.text += QStringLiteral("%1:%2:%3")
                     .arg(r / 3600, 2, 10, QLatin1Char('0'))
                     .arg((r / 60) % 60, 2, 10, QLatin1Char('0'))
                     .arg(r % 60, 2, 10, QLatin1Char('0')) +
                 after;
  } else {
    tick.text += QStringLiteral("00") + sep + QStringLiteral("00") + sep + QStringLiteral("00");
  }
  return tick;
}

bool SubmitAtExit(QDate date, bool hasQsos, bool submitted1, bool submitted2) {
  return IsContestDay(date) && hasQsos && !submitted1 && !submitted2;
}

// Index 12 is the zero offset. For example, 14 gives "+02:00h" and 9 gives "-03:00h".
QString ClockOffsetCaption(int index) {
  const int offset = index - 12;
  return QStringLiteral("%1%2:00h").arg(offset > 0 ? QLatin1Char('+') : QLatin1Char('-')).arg(std::abs(offset), 2, 10,
                                                                                              QLatin1Char('0'));
}

} // namespace vk
