#pragma once

#include "core/prompter.h"
#include "core/textfile.h"

#include <QPageLayout>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

namespace vk {

// Paints the pages of a document: the painter is active on the printer; call
// printer.newPage() between pages. Coordinates are device pixels of the
// printable area (or of the whole sheet with fullPage).
using PaintPagesFn = std::function<void(QPainter& painter, QPrinter& printer)>;

struct PrintSetup {
  QString name; // job name, and the PDF's file name without ".pdf"
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  bool fullPage = false; // origin at the sheet's corner instead of the printable area
};

// Whether the desktop has a default printer.
bool HasDefaultPrinter();

// Writes the pages as an A4 PDF file, whole: a failed write leaves an earlier
// file untouched. Throws VkError when the file cannot be written (an open log
// is never overwritten).
void WritePdf(const QString& path, const PrintSetup& setup, const PaintPagesFn& paint);
// Whether the bytes are a PDF file written to its end.
bool IsWholePdf(const QByteArray& bytes);

enum class PrintOutcome {
  Cancelled,  // an error box was cancelled
  Printed,    // sent to the default printer
  SavedAsPdf, // no printer: written to a PDF, which was opened
};

// Prints on the default printer without a dialog. With no printer installed
// the same pages go to "<name>.pdf" in tmpFolder, the user is told so and the
// file is opened with `open`, the desktop's viewer; with no viewer (an empty
// `open`) the message says where the file is. Errors show the common error
// box; Retry prints again, Cancel ends (a started job is abandoned).
PrintOutcome PrintPages(Prompter& prompter, const QString& tmpFolder, const PrintSetup& setup,
                        const PaintPagesFn& paint, const OpenFileFn& open);

// The message after a document went to a PDF instead of a printer, which is
// opened now, or not (`opening`: there is no PDF viewer).
QString SavedAsPdfText(const QString& path, bool opening);

// Device pixels per millimetre of a painter's device.
double DotsPerMm(const QPainter& painter);

} // namespace vk
