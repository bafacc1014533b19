/*
 * Turns stored QSO records into fixed-width text lines for the printed log listing and splits the
 * lines into pages. PrintRowFromRecord gives a record's cell texts, LogPrintLine cuts or pads each
 * to its column width and joins them, and LogPages places the lines under a four-line page header
 * by adding up line heights against the printable height.
 */
#include "logmgmt/logprint.h"

#include "core/logstore.h"
#include "core/separators.h"

namespace vk {

namespace {

// Cuts to the width first, then pads on the left: "SSB" in width 5 gives "  SSB", a longer text
// keeps only its first characters.
QString Right(const QString& text, int width) { return text.left(width).rightJustified(width, QLatin1Char(' ')); }
QString Left(const QString& text, int width) { return text.left(width).leftJustified(width, QLatin1Char(' ')); }

} // namespace

LogPrintRow PrintRowFromRecord(const QsoRecord& r, const ShortDateTimeFormat& format) {
  LogPrintRow row;
  const auto date = ParseDate(r.QsoDate);
  const auto time = ParseTimeOfDay(r.QsoTime);
  // A date or time that does not parse is printed as stored.
  row.date = date ? format.date(*date) : r.QsoDate;
  row.time = time ? format.time(*time) : r.QsoTime;
  row.band = QString::number(r.Band) + QLatin1Char('m');
  row.freq = FormatSingle(r.FreqKhz);
  row.mode = r.Mode;
  row.call = r.Call;
  row.rstSent = r.RstSent;
  row.rstRcvd = r.RstRcvd;
  row.district = r.District;
  row.qsl = QString::number(r.Qsl);
  // Only the dupe status gives a text; every other status leaves the column blank.
  row.dupe = r.Status == kStatusDupe ? QStringLiteral("Dupe") : QString();
  row.opCall = r.OpCall;
  row.note = r.Note;
  return row;
}

QString LogPrintLine(const LogPrintRow& r, const QString& ownDistrict, int lineWidth) {
  const QString blank = QStringLiteral(" ");
  const QString two = QStringLiteral("  ");
  // Date and time fill their columns under the header, however short the
  // locale writes them ("01.05.26", "5:03").
  const QString line = r.date.leftJustified(10) + blank + r.time.leftJustified(5) + blank + r.band + Right(r.freq, 7) + blank + Right(r.mode, 3) + two +
                       Left(r.call, 14) + blank + Left(r.rstSent, 3) + two + Left(r.rstRcvd, 3) + blank + r.district +
                       two + r.qsl + two + Left(r.dupe, 6) + Left(ownDistrict, 2) + two + Left(r.opCall, 14) + r.note;
  // A negative width gives an empty line.
  return line.left(std::max(0, lineWidth));
}

QString LogPageLabel(int page) { return QStringLiteral("<Seite ") + QString::number(page) + QLatin1Char('>'); }

QString LogColumnHeader() {
  return QStringLiteral(
      "  Datum    Zeit  Band  QRG  Mode Rufzeichen    RSTs RSTe BZ QSL Dupe MyBZ OpCall        Notiz");
}

QString LogRule(int lineWidth) { return QString(std::max(0, lineWidth), QLatin1Char('-')); }

std::vector<QStringList> LogPages(const QStringList& lines, int lineWidth, const LogPageMetrics& m) {
  std::vector<QStringList> pages;
  double y = 0;
  auto startPage = [&] {
    pages.push_back({LogPageLabel(int(pages.size()) + 1), QString(), LogColumnHeader(), LogRule(lineWidth)});
    // The header's four lines are counted as used height before any listed line.
    y = 4 * m.lineHeight;
  };
  startPage();
  for (const QString& line : lines) {
    // A page always takes at least one line, however small it is.
    if (y + m.lineHeight + m.margin > m.pageHeight && pages.back().size() > 4)
      startPage();
    pages.back().append(line);
    y += m.lineHeight;
  }
  return pages;
}

QString LogPrintEmptyText() { return QStringLiteral("Es sind keine Logeinträge zum Drucken vorhanden!"); }

QString LogPrintQuestionText() {
  return QStringLiteral("Soll das aktuelle Log auf dem Standarddrucker ausgegeben werden?\n\n"
                        "Das Log kann vor dem Drucken durch einen Rechtsklick auf die Tabelle verschieden sortiert "
                        "werden.\n\nDer Ausdruck erfolgt in der aktuellen Sortierung!");
}

QString LogPrintDoneText() { return QStringLiteral("Das Log wurde gedruckt."); }

} // namespace vk
