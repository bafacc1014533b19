/*
 * Checks an upper-cased Cabrillo text step by step and stops at the first failure. It looks for
 * the start and end markers, then the values of CALLSIGN, CATEGORY-OVERLAY, CATEGORY and LOCATION,
 * then the fields of up to 20 QSO lines. A tag's value is the rest of the line after its first
 * occurrence, trimmed of blanks. Every failure is wrapped by Refused into one message, and an
 * empty result means the text passed.
 */
#include "net/cabrillocheck.h"

#include "core/numbers.h"
#include "core/separators.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <optional>

namespace vk {
namespace {

constexpr int kCheckedQsoLines = 20;

QString Refused(const QString& detail) {
  return QStringLiteral("Die Datei ist kein gültiges Cabrillo-Log!\n") + detail +
         QStringLiteral("\nHochladen abgebrochen!");
}

// Removes only spaces at both ends; tabs and other white space stay in the value.
QString TrimBlanks(QStringView v) {
  qsizetype b = 0, e = v.size();
  while (b < e && v[b] == QLatin1Char(' '))
    ++b;
  while (e > b && v[e - 1] == QLatin1Char(' '))
    --e;
  return v.mid(b, e - b).toString();
}

// The text after `from` up to the next CR LF (or the end), without blanks.
QString LineRest(const QString& text, qsizetype from) {
  const qsizetype end = text.indexOf(QStringLiteral("\r\n"), from);
  return TrimBlanks(QStringView(text).mid(from, end < 0 ? -1 : end - from));
}

// The value of a tag: the rest of the line after its first occurrence.
std::optional<QString> TagValue(const QString& text, const QString& tag) {
  const qsizetype at = text.indexOf(tag);
  if (at < 0)
    return std::nullopt;
  return LineRest(text, at + tag.size());
}

// A date as a date reader of the desktop takes it: year-month-day (as in the
// QSO lines) or day.month.year.
bool IsDate(const QString& v) {
  // Year first, with "-", "/" or "." between the parts; the parts must form a real calendar date.
  // Any other form goes to ParseDate.
  static const QRegularExpression iso(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
  if (const auto m = iso.match(v); m.hasMatch())
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
  return ParseDate(v).has_value();
}

// Exactly four digits, HHMM: "0830" passes, while "2460" fails because 24 and 60 make no valid
// QTime.
bool IsTime(const QString& v) {
  if (v.size() != 4)
    return false;
  for (QChar c : v)
    if (!c.isDigit())
      return false;
  return QTime(v.left(2).toInt(), v.mid(2).toInt()).isValid();
}

// The detail for the first broken field of one QSO line, or an empty text.
QString QsoLineDetail(const QString& line) {
  // The line is split on single blanks, so two blanks in a row give an empty field and move the
  // later values one place on; missing fields read as empty.
  const QStringList f = line.split(QLatin1Char(' '));
  const QString field[5] = {f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)};
  if (!IsNumeric(field[0]))
    return QStringLiteral("Eintrag Frequenz bei den QSOs ist ungültig.");
  if (field[1] != QLatin1String("PH") && field[1] != QLatin1String("CW"))
    return QStringLiteral("Eintrag Mode bei den QSOs ist ungültig.");
  if (!IsDate(field[2]))
    return QStringLiteral("Eintrag Datum bei den QSOs ist ungültig.");
  if (!IsTime(field[3]))
    return QStringLiteral("Eintrag Zeit bei den QSOs ist ungültig.");
  // The fifth field must be numeric with a leading number of 1 or 2.
  if (!IsNumeric(field[4]) || (LeadingNumber(field[4]) != 1 && LeadingNumber(field[4]) != 2))
    return QStringLiteral("Eintrag Vormittag/Nachmittag bei den QSOs ist ungültig.");
  return {};
}

const char* const kCategories[] = {"HIGH-POWER SSB",      "LOW-POWER SSB",      "HIGH-POWER MIX",
                                   "LOW-POWER MIX",       "HIGH-POWER CW",      "LOW-POWER CW",
                                   "HIGH-POWER NEWCOMER", "LOW-POWER NEWCOMER", "STAATSFUNKSTELLEN"};

} // namespace

QString CabrilloCheck(const QString& original) {
  const QString text = original.toUpper();
  // Texts shorter than five characters are refused with an empty detail.
  if (text.size() < 5)
    return Refused({});
  if (!text.contains(QStringLiteral("START-OF-LOG:")))
    return Refused(QStringLiteral("Kopfzeile 'START-OF-LOG:' fehlt."));
  if (!text.contains(QStringLiteral("END-OF-LOG:")))
    return Refused(QStringLiteral("Logende 'END-OF-LOG:' fehlt."));

  const auto call = TagValue(text, QStringLiteral("CALLSIGN:"));
  if (!call)
    return Refused(QStringLiteral("Eintrag 'CALLSIGN:' fehlt."));
  // The call is the trimmed rest of the line and needs at least three characters.
  if (call->size() < 3)
    return Refused(QStringLiteral("Rufzeichen ungültig!"));

  const auto overlay = TagValue(text, QStringLiteral("CATEGORY-OVERLAY:"));
  if (!overlay)
    return Refused(QStringLiteral("Eintrag 'CATEGORY-OVERLAY:' fehlt."));
  if (*overlay != QLatin1String("OM") && *overlay != QLatin1String("YL"))
    return Refused(QStringLiteral("Eintrag 'CATEGORY-OVERLAY:' ungültig!\n\nErlaubte Werte,\n"
                                  "CATEGORY-OVERLAY: YL\nCATEGORY-OVERLAY: OM"));

  const auto category = TagValue(text, QStringLiteral("CATEGORY:"));
  if (!category)
    return Refused(QStringLiteral("Eintrag 'CATEGORY:' fehlt."));
  // The loop runs over all nine categories so that the refusal can list every allowed value; the
  // list is used only when no entry matched.
  bool known = false;
  QString allowed = QStringLiteral("Eintrag 'CATEGORY:' ungültig!\n\nErlaubte Werte,\n");
  for (const char* c : kCategories) {
    known = known || *category == QLatin1String(c);
    allowed += QStringLiteral("CATEGORY: ") + QLatin1String(c) + QLatin1Char('\n');
  }
  if (!known)
    return Refused(allowed);

  const auto location = TagValue(text, QStringLiteral("LOCATION:"));
  if (!location)
    return Refused(QStringLiteral("Eintrag 'LOCATION:' fehlt."));
  // The value must be exactly two characters.
  if (location->size() != 2)
    return Refused(QStringLiteral("Bezirk ungültig!"));

  const QString qso = QStringLiteral("QSO:");
  qsizetype at = text.indexOf(qso);
  if (at < 0)
    return Refused(QStringLiteral("Eintrag 'QSO:' fehlt."));
  // Checks at most kCheckedQsoLines occurrences of "QSO:"; each search starts after the previous
  // tag, and the loop ends early when no further one is found.
  for (int n = 0; n < kCheckedQsoLines && at >= 0; ++n) {
    const QString detail = QsoLineDetail(LineRest(text, at + qso.size()));
    if (!detail.isEmpty())
      return Refused(detail);
    at = text.indexOf(qso, at + qso.size());
  }
  return {};
}

} // namespace vk
