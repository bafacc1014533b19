#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// The scoring windows in the main window: the result window "Ergebni&s" (F8).
class ScoringExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
