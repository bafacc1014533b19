#include "core/ui/desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace vk {

void OpenWithDesktop(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace vk
