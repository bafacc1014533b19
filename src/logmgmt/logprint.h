#pragma once

#include "core/qsorecord.h"
#include "core/separators.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vk {

// The cell texts of one log grid row that the printed listing uses.
struct LogPrintRow {
  QString date; // system short date
  QString time; // hours and minutes
  QString band; // "40m"
  QString freq; // kHz
  QString mode;
  QString call;
  QString rstSent;
  QString rstRcvd;
  QString district;
  QString qsl;  // "0" / "1"
  QString dupe; // "Dupe" or empty
  QString opCall;
  QString note;
};

// The row as the log grid shows a stored record: date and time in the grid's
// texts, so every column stays under its header.
LogPrintRow PrintRowFromRecord(const QsoRecord& record,
                               const ShortDateTimeFormat& format = ShortDateTimeFormat::FromSystem());

// One printed line: the fields in their order and widths, the own district on
// every line, the whole cut to lineWidth characters.
QString LogPrintLine(const LogPrintRow& row, const QString& ownDistrict, int lineWidth);

// The page header's texts.
QString LogPageLabel(int page); // "<Seite 1>"
QString LogColumnHeader();
QString LogRule(int lineWidth);

// Line heights and page height in one unit (device pixels, say).
struct LogPageMetrics {
  double lineHeight = 1; // height of "W"
  double pageHeight = 1; // printable height
  double margin = 0;     // kept free at the bottom
};

// The listing split into pages. Each page begins with its header (label,
// empty line, column header, rule); a line that would end beyond the printable
// height less the margin starts a new page. The label is the first line of
// every page.
std::vector<QStringList> LogPages(const QStringList& lines, int lineWidth, const LogPageMetrics& metrics);

// The messages of the print command.
QString LogPrintEmptyText();
QString LogPrintQuestionText();
QString LogPrintDoneText();

} // namespace vk
