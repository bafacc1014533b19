#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// The scoring windows in the main window: the result window "Ergebni&s" (F8),
// the district map (F5), the multiplier table (F6) and the district list.
class ScoringExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
