/*
 * Prints pages that a caller-supplied function paints. With a default printer the pages go
 * straight to it. Without one they are written as a PDF into the given temporary folder, the user
 * is told, and the file is opened when an open function is given. PDF output passes through a
 * scratch file that must hold a whole PDF before it is saved atomically to the target. Failures
 * are thrown as VkError and shown by RunStep.
 */
#include "core/ui/printing.h"

#include "core/errorbox.h"
#include "core/filewrite.h"
#include "core/vkerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cerrno>

namespace vk {

namespace {

void Setup(QPrinter& printer, const PrintSetup& setup) {
  printer.setDocName(setup.name);
  // Every page is A4, whatever the printer's own default is.
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(setup.orientation);
  printer.setFullPage(setup.fullPage);
}

// Paints on a prepared printer; throws with `failure` when the device cannot
// be opened or finished.
void PaintOn(QPrinter& printer, const PaintPagesFn& paint, const QString& failure) {
  QPainter painter;
  if (!painter.begin(&printer))
    throw VkError(failure);
  // When painting throws, the job is aborted and the painter ended before rethrowing, so no
  // partial job is finished normally.
  try {
    paint(painter, printer);
  } catch (...) {
    printer.abort();
    painter.end();
    throw;
  }
  if (!painter.end())
    throw VkError(failure);
}

} // namespace

bool HasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

void WritePdf(const QString& path, const PrintSetup& setup, const PaintPagesFn& paint) {
  // The PDF writer does not report failed writes: the pages go to a scratch
  // file first, which must be a whole PDF, and then to the target like every
  // other file the program writes (written whole, checked, renamed).
  QTemporaryFile scratch(QDir(QDir::tempPath()).filePath(QStringLiteral("vkdrz-XXXXXX.pdf")));
  // errno gives the reason the scratch file could not be created.
  if (!scratch.open())
    throw VkError(CannotWriteText(QDir::toNativeSeparators(path), FileErrorReason(errno)));
  // The scratch file is closed so the printer can write to it by name. The object keeps the name
  // and reopens it for reading below.
  scratch.close();
  const QString failure =
      CannotWriteText(QDir::toNativeSeparators(path), QStringLiteral("Die PDF-Datei ist unvollständig"));
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch.fileName());
    Setup(printer, setup);
    PaintOn(printer, paint, failure);
  }
  QByteArray bytes;
  if (scratch.open())
    bytes = scratch.readAll();
  // The file must start with "%PDF-" and have "%%EOF" in its last 64 bytes. An empty read, such as
  // when reopening failed, also fails this test.
  if (!IsWholePdf(bytes))
    throw VkError(failure);
  SaveFileAtomically(path, bytes);
}

bool IsWholePdf(const QByteArray& bytes) { return bytes.startsWith("%PDF-") && bytes.right(64).contains("%%EOF"); }

QString SavedAsPdfText(const QString& path, bool opening) {
  const QString saved =
      QStringLiteral("Es ist kein Drucker eingerichtet.\n\nDer Ausdruck wurde als PDF-Datei gespeichert:\n") +
      QDir::toNativeSeparators(path);
  if (!opening)
    return saved + QStringLiteral("\n\nEs ist kein Programm zum Anzeigen von PDF-Dateien eingerichtet. Die Datei "
                                  "kann mit einem PDF-Anzeigeprogramm geöffnet, gedruckt oder versendet werden.");
  return saved + QStringLiteral("\n\nDie Datei wird jetzt mit dem PDF-Anzeigeprogramm geöffnet und kann von dort "
                                "gedruckt oder versendet werden.");
}

PrintOutcome PrintPages(Prompter& prompter, const QString& tmpFolder, const PrintSetup& setup,
                        const PaintPagesFn& paint, const OpenFileFn& open) {
  if (HasDefaultPrinter()) {
    const bool done = RunStep(prompter, [&] {
      QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
      Setup(printer, setup);
      PaintOn(printer, paint, QStringLiteral("Der Drucker ist nicht bereit."));
    });
    // Any failure shown by RunStep counts as Cancelled.
    return done ? PrintOutcome::Printed : PrintOutcome::Cancelled;
  }
  // The name comes from the document name, so printing the same document again replaces the
  // earlier PDF.
  const QString path = QDir(tmpFolder).filePath(setup.name + QStringLiteral(".pdf"));
  const bool done = RunStep(prompter, [&] {
    QDir().mkpath(tmpFolder);
    WritePdf(path, setup, paint);
  });
  if (!done)
    return PrintOutcome::Cancelled;
  // The text says whether the file will be opened, matching the call that follows.
  prompter.message(SavedAsPdfText(path, bool(open)), Icon::Information, Buttons::Ok);
  if (open)
    open(path);
  return PrintOutcome::SavedAsPdf;
}

// Dots per inch divided by 25.4 mm per inch; for example, 1200 dpi gives about 47.24 dots per mm.
double DotsPerMm(const QPainter& painter) { return painter.device()->logicalDpiX() / 25.4; }

} // namespace vk
