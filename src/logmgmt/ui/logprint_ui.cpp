/*
 * Turns the open log into a printed listing: records in grid order become print rows, rows become
 * fixed-width text lines, and the lines are split into pages and painted page by page. LogDrucken
 * refuses an empty log, asks before printing, shows a busy pointer while PrintPages runs the
 * painter and reports success; AttachLogPrinting puts it in the main window's menu.
 */
#include "logmgmt/ui/logprint_ui.h"

#include "core/logrows.h"
#include "core/ui/desktop.h"
#include "session/ui/mainwindowhost.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace vk {

std::vector<LogPrintRow> LogPrintRows(const LogStore& store, const std::vector<int>& order) {
  std::vector<LogPrintRow> rows;
  // The system short date-time format is read once and used for every row.
  const ShortDateTimeFormat format = ShortDateTimeFormat::FromSystem();
  for (const QsoRecord* r : RowsInOrder(store, order))
    rows.push_back(PrintRowFromRecord(*r, format));
  return rows;
}

void PaintLogListing(QPainter& p, QPrinter& printer, const std::vector<LogPrintRow>& rows, const QString& ownDistrict) {
  QFont font(QStringLiteral("Liberation Mono"));
  font.setPointSizeF(8);
  font.setBold(true);
  font.setStyleHint(QFont::Monospace);
  p.setFont(font);
  p.setPen(Qt::black);
  const QFontMetricsF fm(p.font(), p.device());
  const double width = printer.width();
  // Characters per line are the page width over the width of "W", which in a monospaced font is
  // every character's width: 4800 units wide at 40 per character gives 120.
  const int lineWidth = int(std::floor(width / fm.horizontalAdvance(QLatin1Char('W'))));

  QStringList lines;
  for (const LogPrintRow& r : rows)
    lines << LogPrintLine(r, ownDistrict, lineWidth);
  LogPageMetrics m;
  m.lineHeight = fm.height();
  m.pageHeight = printer.height();
  // The margin is 50 twips (1/1440 inch) in device units: at 600 dpi that is about 20.8.
  m.margin = 50.0 / 1440.0 * printer.logicalDpiY();
  const std::vector<QStringList> pages = LogPages(lines, lineWidth, m);

  for (size_t page = 0; page < pages.size(); ++page) {
    if (page > 0)
      printer.newPage();
    double y = 0;
    for (qsizetype i = 0; i < pages[page].size(); ++i) {
      const QString& text = pages[page][i];
      // The first line of each page is centred; all later lines start at the left edge.
      const double x = i == 0 ? (width - fm.horizontalAdvance(text)) / 2 : 0;
      // drawText places text on its baseline, so the ascent is added to the line's top.
      p.drawText(QPointF(x, y + fm.ascent()), text);
      y += fm.height();
    }
  }
}

PrintOutcome LogDrucken(Session& s, const std::vector<int>& displayOrder, const OpenFileFn& open) {
  const std::vector<LogPrintRow> rows = LogPrintRows(s.store, displayOrder);
  if (rows.empty()) {
    s.prompter->message(LogPrintEmptyText(), Icon::Information, Buttons::Ok);
    return PrintOutcome::Cancelled;
  }
  if (s.prompter->message(LogPrintQuestionText(), Icon::Question, Buttons::OkCancel) != Answer::Ok)
    return PrintOutcome::Cancelled;
  PrintOutcome outcome;
  {
    // The busy pointer lives only for this block, so it is gone before the closing message box.
    BusyPointer busy(*s.prompter);
    PrintSetup setup;
    const QString base = QFileInfo(s.CurrentLogName).completeBaseName();
    // A log name without a base name gives the print job the name "Log".
    setup.name = base.isEmpty() ? QStringLiteral("Log") : base;
    const QString own = s.store.Header.MyBz;
    outcome = PrintPages(
        *s.prompter, s.folders.tmpFolder, setup,
        [&](QPainter& p, QPrinter& printer) { PaintLogListing(p, printer, rows, own); }, open);
  }
  if (outcome == PrintOutcome::Printed)
    s.prompter->message(LogPrintDoneText(), Icon::Information, Buttons::Ok);
  return outcome;
}

void AttachLogPrinting(MainWindowHost& host) {
  MenuCommand print;
  print.caption = QStringLiteral("Log &Drucken");
  print.run = [&host] { LogDrucken(host.session(), host.displayOrder(), DesktopPdfViewer()); };
  host.addCommand(print);
}

} // namespace vk
