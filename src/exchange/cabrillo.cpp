/*
 * Builds the contest's Cabrillo 3.0 text from the station header and the log rows. CabrilloLines
 * writes the header lines in a fixed order, then collects one QSO line per contact not on 30 m
 * while gathering the operator calls, and closes with the soapbox lines and END-OF-LOG.
 * CabrilloQsoLine lays out each contact in fixed columns through the local padding helpers. Its
 * date and time come from QsoDateValue and QsoTimeValue, which throw VkError on unreadable text,
 * so the whole build stops at the first bad contact.
 */
#include "exchange/cabrillo.h"

#include "core/contest.h"
#include "core/separators.h"
#include "exchange/exportrows.h"

namespace vk {

namespace {

// The entry class whose category line is followed by the licence date; it is also the last index
// of kClasses in CabrilloCategoryLine, "NEWCOMER".
constexpr int kNewcomerClass = 3;

// Left-aligned in a field: padded with blanks, never cut (a callsign or report
// longer than its field is written whole).
QString Left(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' '), false); }

// A report in its three columns: a four-character report (the record allows
// four) would push the line past its 73 columns.
QString Report(const QString& rst) { return rst.leftJustified(3, QLatin1Char(' '), true); }

// Puts `prefix` before the text at index `value`; a value outside the list gives an empty text,
// which the callers take as "write no line". Example: OneOf(1, {"OM", "YL"}, "CATEGORY-OVERLAY: ")
// gives "CATEGORY-OVERLAY: YL", while OneOf(2, ...) gives an empty text.
QString OneOf(int value, std::initializer_list<const char*> texts, const char* prefix) {
  if (value < 0 || value >= int(texts.size()))
    return {};
  return QString::fromLatin1(prefix) + QString::fromLatin1(texts.begin()[value]);
}

} // namespace

// The state-station class is checked first, so it gets its line whatever the power class. Any
// other class outside 0..3, or a power class other than 0 or 1, writes no line. Example:
// entryClass 3 with powerClass 1 gives "CATEGORY: HIGH-POWER NEWCOMER".
std::optional<QString> CabrilloCategoryLine(int entryClass, int powerClass) {
  if (entryClass == kEntryClassStateStation)
    return QStringLiteral("CATEGORY: STAATSFUNKSTELLEN");
  static const char* const kClasses[] = {"SSB", "MIX", "CW", "NEWCOMER"};
  if (entryClass < 0 || entryClass > 3 || (powerClass != 0 && powerClass != 1))
    return std::nullopt;
  return QStringLiteral("CATEGORY: ") +
         (powerClass == 0 ? QStringLiteral("LOW-POWER ") : QStringLiteral("HIGH-POWER ")) +
         QLatin1String(kClasses[entryClass]);
}

// A stored text that ParseDate cannot read is passed through unchanged rather than refused.
QString LicenseDate(const QString& examDate) {
  const auto d = ParseDate(examDate);
  return d ? d->toString(QStringLiteral("yyyy-MM-dd")) : examDate;
}

QStringList SoapboxLines(const QString& text) {
  // Line ends may be CR LF, LF or CR alone: no line break may reach the file
  // inside a line. A last line without a line end is written as well.
  QString t = text;
  // CR LF must become LF before lone CRs are replaced; otherwise each CR LF would turn into two
  // line ends and leave an empty SOAPBOX line between two lines.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList pieces = t.split(QLatin1Char('\n'));
  // Only a trailing blank piece is dropped, the one a final line end leaves behind. Blank lines in
  // the middle stay as bare "SOAPBOX: " lines. An empty text splits into one blank piece and so
  // yields no line.
  if (!pieces.isEmpty() && pieces.back().trimmed().isEmpty())
    pieces.removeLast();
  QStringList lines;
  for (const QString& piece : pieces)
    lines << QStringLiteral("SOAPBOX: ") + piece.trimmed();
  return lines;
}

QString CabrilloQsoLine(const StationHeader& header, const QsoRecord& r) {
  const QDate date = QsoDateValue(r);
  const QTime time = QsoTimeValue(r);
  const QString sp = QStringLiteral(" ");
  // The rounded kilohertz text is cut to five characters and padded on the left. For example,
  // 7012.4 kHz gives "7012" and then " 7012".
  const QString freq = FrequencyKhzText(r.FreqKhz).left(5).rightJustified(5, QLatin1Char(' '));
  // Every mode other than CW, once trimmed, is written as phone.
  const QString mode = r.Mode.trimmed() == QLatin1String("CW") ? QStringLiteral("CW") : QStringLiteral("PH");
  // The digit after the time is 2 when IsAfternoon holds for the contact's time and 1 otherwise.
  return QStringLiteral("QSO: ") + freq + sp + mode + sp + date.toString(QStringLiteral("yyyy-MM-dd")) + sp +
         time.toString(QStringLiteral("HHmm")) + sp + (IsAfternoon(time) ? QStringLiteral("2") : QStringLiteral("1")) +
         sp + Left(header.MyCall, 13) + sp + Report(r.RstSent) + sp + FitDistrict(header.MyBz) + sp +
         Left(r.Call, 13) + sp + Report(r.RstRcvd) + sp + FitDistrict(r.District);
}

QStringList CabrilloLines(const StationHeader& h, const std::vector<const QsoRecord*>& rows, double claimedScore,
                          const ProgramInfo& program, QDate today) {
  QStringList out;
  out << QStringLiteral("START-OF-LOG:  3.0");
  out << QStringLiteral("CALLSIGN: ") + h.MyCall;
  if (QString s = OneOf(h.OpClass, {"SINGLE-OP", "MULTI-OP", "CHECKLOG"}, "CATEGORY-OPERATOR: "); !s.isEmpty())
    out << s;
  if (QString s = OneOf(h.OmYl, {"OM", "YL"}, "CATEGORY-OVERLAY: "); !s.isEmpty())
    out << s;
  out << QStringLiteral("CATEGORY-STATION: ") + QString::number(h.EmergencyPower);
  if (QString s = OneOf(h.PowerClass, {"LOW", "HIGH"}, "CATEGORY-POWER: "); !s.isEmpty())
    out << s;
  // The licence date follows only a written category line of the newcomer class, so a newcomer
  // with an invalid power class gets neither line.
  if (const auto category = CabrilloCategoryLine(h.EntryClass, h.PowerClass)) {
    out << *category;
    if (h.EntryClass == kNewcomerClass)
      out << QStringLiteral("LICENSE-DATE: ") + LicenseDate(h.ExamDate);
  }
  // The score is written with no decimals, so QString::number rounds it to a whole number.
  out << QStringLiteral("CLAIMED-SCORE: ") + QString::number(claimedScore, 'f', 0);
  out << QStringLiteral("CONTEST: KDRW 80/40m");
  out << CreatedByLine(program, today.year());
  out << QStringLiteral("EMAIL: ") + h.Email;
  out << QStringLiteral("LOCATION: ") + FitDistrict(h.MyBz);
  out << QStringLiteral("NAME: ") + h.OpName;
  out << QStringLiteral("ADDRESS: ") + h.Address;
  out << QStringLiteral("ADDRESS-POSTALCODE: ") + h.Plz;
  out << QStringLiteral("ADDRESS-CITY: ") + h.City;

  QStringList qsoLines;
  QStringList operators;
  for (const QsoRecord* r : rows) {
    // Contacts on 30 m get no QSO line, and their operator calls are not added to the OPERATORS
    // line.
    if (r->Band == 30)
      continue;
    qsoLines << CabrilloQsoLine(h, *r);
    AddDistinctCall(operators, r->OpCall.trimmed());
  }
  out << QStringLiteral("OPERATORS: ") + operators.join(QLatin1Char(' '));
  out << SoapboxLines(h.Station);
  out << SoapboxLines(h.Comment);
  // With no QSO line, an empty line stands between the soapbox lines and END-OF-LOG.
  if (qsoLines.isEmpty())
    out << QString();
  else
    out << qsoLines;
  out << QStringLiteral("END-OF-LOG:");
  return out;
}

} // namespace vk
