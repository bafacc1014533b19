/*
 * Reads the update list and prepares its entries for display. The bytes are decoded from
 * Windows-1252 and split into lines. Blank-short and comment lines are dropped. Each remaining
 * line is split into pipe-separated fields, with version and size parsed as 32-bit numbers.
 * Entries whose name is not a plain file name are set aside as refused names. Helper functions
 * format an entry's check-box caption, and OfferedEntries compares each entry's version with the
 * one recorded in the settings file.
 */
#include "net/updatelist.h"

#include "core/codepage.h"
#include "core/vkerror.h"

#include <limits>

namespace vk {

namespace {

// Blanks only, as the list's line rules say; tabs count as text.
QString TrimBlanks(const QString& s) {
  // Only the space character is stripped, so a leading tab stays part of the text and counts
  // toward the line's length.
  qsizetype from = 0;
  qsizetype to = s.size();
  while (from < to && s.at(from) == QLatin1Char(' '))
    ++from;
  while (to > from && s.at(to - 1) == QLatin1Char(' '))
    --to;
  return s.mid(from, to - from);
}

QString SubscriptOutOfRangeText() { return QStringLiteral("Index außerhalb des gültigen Bereichs"); }

// A decimal whole number with blanks around it and an optional sign.
int ToLong(const QString& field) {
  // Unlike TrimBlanks, trimmed() strips every kind of whitespace around a number field. An empty
  // field or a lone sign raises a type mismatch.
  const QString t = field.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
    negative = t.at(i) == QLatin1Char('-');
    ++i;
  }
  if (i == t.size())
    throw VkError(TypeMismatchText());
  qint64 value = 0;
  for (; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      throw VkError(TypeMismatchText());
    value = value * 10 + (c.unicode() - '0');
    // The limit is INT_MAX+1 so the magnitude of INT_MIN passes. "-2147483648" reaches 2147483648,
    // is negated and fits. "2147483648" passes this check but fails the range check after the
    // sign.
    if (value > qint64(std::numeric_limits<int>::max()) + 1)
      throw VkError(OverflowText());
  }
  if (negative)
    value = -value;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
    throw VkError(OverflowText());
  return int(value);
}

QString TwoDecimals(double v, QChar decimalSeparator) {
  // QString::number always writes '.', so it is swapped for the given separator. For example, 1.5
  // with ',' becomes "1,50".
  QString s = QString::number(v, 'f', 2);
  s.replace(QLatin1Char('.'), decimalSeparator);
  return s;
}

} // namespace

bool IsUsedUpdateLine(const QString& line) {
  const QString t = TrimBlanks(line);
  // A line of exactly 10 characters after trimming is unused, as is one like "; a comment".
  if (t.size() <= 10)
    return false;
  const QChar first = t.at(0);
  return first != QLatin1Char(';') && first != QLatin1Char(':') && first != QLatin1Char('\'');
}

bool IsPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return false;
  for (const QChar c : name) {
    // Code points below 32 and DEL (127) are control characters.
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
      return false;
  }
  return true;
}

std::optional<UpdateListEntry> ParseUpdateLine(const QString& line) {
  // split keeps empty fields. With "a|1|d|2|c" there are five fields and VkError is raised. Fields
  // beyond the sixth are ignored.
  const QStringList f = TrimBlanks(line).split(QLatin1Char('|'));
  if (f.size() < 6)
    throw VkError(SubscriptOutOfRangeText());
  UpdateListEntry e;
  e.fileName = f.at(0);
  e.version = ToLong(f.at(1));
  e.date = f.at(2);
  e.size = ToLong(f.at(3));
  e.checksum = f.at(4);
  e.info = f.at(5);
  // The check uses the trimmed name, which is the name later used as a path.
  if (!IsPlainFileName(e.file()))
    return std::nullopt;
  return e;
}

UpdateList ParseUpdateList(const QByteArray& bytes) {
  UpdateList list;
  const QStringList lines = FromCp1252(bytes).split(QLatin1Char('\n'));
  for (QString line : lines) {
    // Chopping a trailing CR lets CR LF and LF line ends give the same lines.
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    if (!IsUsedUpdateLine(line))
      continue;
    // A VkError from ParseUpdateLine is not caught here, so one malformed line aborts the whole
    // list.
    if (auto e = ParseUpdateLine(line))
      list.entries.push_back(std::move(*e));
    else
      list.refusedNames.push_back(TrimBlanks(line).section(QLatin1Char('|'), 0, 0).trimmed());
  }
  return list;
}

QString UpdateNameRefusedText(const QString& name) {
  return QStringLiteral("Die Update-Liste nennt eine Datei mit ungültigem Namen:\r\n\r\n") + name +
         QStringLiteral("\r\n\r\nDiese Zeile wird übergangen, aus ihr wird nichts installiert.");
}

QString UpdateSizeText(qint64 size, QChar decimalSeparator) {
  // The thresholds are decimal: 999 gives "999 Bytes", 1500 gives "1.50 KB" and 2500000 gives
  // "2.50 MB".
  if (size < 1000)
    return QString::number(size) + QStringLiteral(" Bytes");
  if (size < 1000000)
    return TwoDecimals(double(size) / 1000.0, decimalSeparator) + QStringLiteral(" KB");
  return TwoDecimals(double(size) / 1000000.0, decimalSeparator) + QStringLiteral(" MB");
}

QString UpdateDateText(const QString& date, QChar dateSeparator) {
  // mid clamps to the string, so a date shorter than 8 characters yields shorter parts rather than
  // an error.
  return date.mid(0, 2) + dateSeparator + date.mid(2, 2) + dateSeparator + date.mid(4, 4);
}

QString UpdateCheckBoxCaption(const UpdateListEntry& e, QChar decimalSeparator, QChar dateSeparator) {
  const QString crlf = QStringLiteral("\r\n");
  return QStringLiteral("Datei:   ") + e.fileName + crlf + QStringLiteral("Version:   ") + QString::number(e.version) +
         crlf + QStringLiteral("Größe:   ") + UpdateSizeText(e.size, decimalSeparator) + crlf +
         QStringLiteral("Datum:   ") + UpdateDateText(e.date, dateSeparator) + crlf + QStringLiteral("Info:   ") +
         e.info;
}

int InstalledVersion(const SettingsFile& settings, const QString& fileName) {
  // The section name is upper-cased, so the lookup does not depend on the case the list uses for
  // the name.
  return settings.ReadNumber(fileName.toUpper(), QStringLiteral("Version"));
}

std::vector<int> OfferedEntries(const std::vector<UpdateListEntry>& entries, const SettingsFile& settings) {
  std::vector<int> offered;
  for (int i = 0; i < int(entries.size()); ++i) {
    // The comparison is strictly less-than, so an installed version equal to the listed one is not
    // offered.
    if (InstalledVersion(settings, entries[size_t(i)].file()) < entries[size_t(i)].version)
      offered.push_back(i);
  }
  return offered;
}

} // namespace vk
