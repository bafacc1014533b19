#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// "&Operator-Einstellungen": the station window for the open log.
class StationExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
