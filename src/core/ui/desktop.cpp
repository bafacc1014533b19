/*
 * Connects the program to the desktop. Files are opened through QDesktopServices. A PDF viewer
 * counts as present only when xdg-mime names a default program for application/pdf, and
 * DesktopPdfViewer builds on that check.
 */
#include "core/ui/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vk {

void OpenWithDesktop(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool HasPdfViewer() {
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty())
    return false;
  QProcess query;
  query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
  // A query that runs longer than three seconds is killed and counts as having no viewer.
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished(1000);
    return false;
  }
  // A viewer exists only when the query exited normally with code 0 and printed a program name.
  return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
         !query.readAllStandardOutput().trimmed().isEmpty();
}

OpenFileFn DesktopPdfViewer() {
  if (!HasPdfViewer())
    return {};
  return &OpenWithDesktop;
}

QString HelpWithoutPdfViewerText(const QString& path) {
  return QStringLiteral("Die Anleitung kann nicht angezeigt werden: Es ist kein Programm zum Anzeigen von "
                        "PDF-Dateien eingerichtet.\n\nDie Anleitung liegt in:\n") +
         QDir::toNativeSeparators(path);
}

} // namespace vk
