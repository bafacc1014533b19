#pragma once

#include <QString>

namespace vk {

// Opens a file or folder with the desktop's program for it.
void OpenWithDesktop(const QString& path);

} // namespace vk
