#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// The update's part of the main window: the menu command "Auf &Updates prüfen".
class UpdateExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
