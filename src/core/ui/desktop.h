#pragma once

#include "core/textfile.h"

#include <QString>

namespace vk {

// Opens a file or folder with the desktop's program for it.
void OpenWithDesktop(const QString& path);

// Whether the desktop names a program for PDF files (xdg-mime's default for
// application/pdf). Without one, opening a PDF shows nothing at all.
bool HasPdfViewer();
// OpenWithDesktop when the desktop has a PDF viewer, else an empty function.
OpenFileFn DesktopPdfViewer();

// What F1 says when the manual cannot be shown.
QString HelpWithoutPdfViewerText(const QString& path);

} // namespace vk
