#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// "AD&IF-Datei importieren" in "E&xtras": shown, enabled while a log is open,
// opens the window ADIFImport; after records were taken the grid is refilled
// and the backups follow.
class AdifImportExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
