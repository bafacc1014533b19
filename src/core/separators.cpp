/*
 * Turns stored dates and times into text and reads them back. The separators are taken from the
 * locale by formatting a fixed sample date and time in its short formats. ShortDateTimeFormat also
 * decides whether the locale's own short formats can be shown, or whether the fixed "dd.mm.yyyy"
 * and "hh:mm" layout is used instead. ParseTimeOfDay and ParseDate both read text through one
 * splitter that allocates nothing.
 */
#include "core/separators.h"


namespace vk {
namespace {

// Skips leading digits and returns the next character if it is punctuation. Otherwise, or when the
// text is empty or all digits, it returns the fallback. For example, "22.11.00" gives '.', while
// "22 Nov" gives the fallback because a blank is not punctuation.
QChar FirstNonDigit(const QString& text, QChar fallback) {
  for (QChar c : text) {
    if (c.isDigit())
      continue;
    return c.isPunct() ? c : fallback;
  }
  return fallback;
}

// Nothing but ASCII digits and punctuation ("01.05.25", "05:10"; not "1 May 2025", "5:10 AM").
bool DigitsAndSeparators(const QString& text) {
  if (text.isEmpty())
    return false;
  for (QChar c : text)
    if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !c.isPunct())
      return false;
  return true;
}

// Pads to at least two digits: 5 becomes "05"; 123 stays "123".
QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Splits "12:30:05" into at most three numbers; any single non-digit
// separates. Returns the count, 0 for anything else. (No allocation: the
// recount reads every stored time this way.)
int SplitNumbers(QStringView text, int (&parts)[3]) {
  // Only the blanks around the text are dropped. A blank inside the text separates numbers like
  // any other non-digit, so "12 30" reads as 12 and 30.
  text = text.trimmed();
  int count = 0;
  int value = -1;
  for (QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      value = (value < 0 ? 0 : value) * 10 + (c.unicode() - '0');
      // Capping the value keeps a long run of digits from overflowing the int, and it rejects the
      // whole text.
      if (value > 100000)
        return 0;
    } else {
      // A separator at the start, two separators in a row ("12::30"), or a fourth number makes the
      // text unreadable.
      if (value < 0 || count == 3)
        return 0;
      parts[count++] = value;
      value = -1;
    }
  }
  // Also catches a trailing separator and empty text, since both leave value at -1.
  if (value < 0 || count == 3)
    return 0;
  parts[count++] = value;
  return count;
}

} // namespace

DateTimeSeparators DateTimeSeparators::FromLocale(const QLocale& locale) {
  DateTimeSeparators s;
  // Every field of the sample (22, 11, 2000) has at least two digits, so the first non-digit is
  // the separator, not a stray digit boundary. A format that starts with a word gives the
  // fallback.
  s.date = FirstNonDigit(QDate(2000, 11, 22).toString(locale.dateFormat(QLocale::ShortFormat)),
                         QLatin1Char('.'));
  s.time = FirstNonDigit(QTime(11, 22, 33).toString(locale.timeFormat(QLocale::ShortFormat)),
                         QLatin1Char(':'));
  return s;
}

QString DateTimeSeparators::FormatDate(QDate d) const {
  // The day comes first whatever the locale's order; the year is padded to four digits.
  return Two(d.day()) + date + Two(d.month()) + date + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString DateTimeSeparators::FormatTime(QTime t) const {
  return Two(t.hour()) + time + Two(t.minute()) + time + Two(t.second());
}

QString DateTimeSeparators::FormatShortTime(QTime t) const { return Two(t.hour()) + time + Two(t.minute()); }

QString DateTimeSeparators::EmptyExamDate() const {
  // With the default separator this gives "00.00.2000".
  return QStringLiteral("00") + date + QStringLiteral("00") + date + QStringLiteral("2000");
}

ShortDateTimeFormat ShortDateTimeFormat::FromLocale(const QLocale& locale) {
  ShortDateTimeFormat f;
  f.locale = locale;
  f.seps = DateTimeSeparators::FromLocale(locale);
  // Both formats must pass, or neither is used. A locale whose short time reads "5:10 AM" makes
  // dates fall back to the fixed layout as well.
  f.localeFormats = DigitsAndSeparators(locale.toString(QDate(2000, 11, 22), QLocale::ShortFormat)) &&
                    DigitsAndSeparators(locale.toString(QTime(11, 22, 33), QLocale::ShortFormat));
  return f;
}

QString ShortDateTimeFormat::date(QDate d) const {
  return localeFormats ? locale.toString(d, QLocale::ShortFormat) : seps.FormatDate(d);
}

QString ShortDateTimeFormat::time(QTime t) const {
  return localeFormats ? locale.toString(t, QLocale::ShortFormat) : seps.FormatShortTime(t);
}

std::optional<QTime> ParseTimeOfDay(QStringView text) {
  int parts[3] = {0, 0, 0};
  const int n = SplitNumbers(text, parts);
  if (n < 2) // a bare number is no time
    return std::nullopt;
  // QTime rejects out-of-range parts, so "25:00" or "12:60" gives nullopt.
  QTime t(parts[0], parts[1], n > 2 ? parts[2] : 0);
  if (!t.isValid())
    return std::nullopt;
  return t;
}

std::optional<QDate> ParseDate(QStringView text) {
  int parts[3] = {0, 0, 0};
  if (SplitNumbers(text, parts) != 3)
    return std::nullopt;
  int y = parts[2];
  // Two-digit years 0 to 29 map to 2000 to 2029, and 30 to 99 map to 1930 to 1999. For example,
  // "01.05.25" is 1 May 2025 and "01.05.85" is 1 May 1985.
  if (y < 100)
    y += y < 30 ? 2000 : 1900;
  QDate d(y, parts[1], parts[0]);
  if (!d.isValid())
    return std::nullopt;
  return d;
}

} // namespace vk
