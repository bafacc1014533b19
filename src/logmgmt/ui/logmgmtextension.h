#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// The log commands of the main window: "&Neues Log", "Log &Öffnen",
// "&Ordner 'Sicherung' Öffnen" and "Zusätzliches &Sichern".
class LogMgmtExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
