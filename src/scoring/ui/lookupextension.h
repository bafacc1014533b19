#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// The call check "Rufzeichen &Check" (F9) and the partial-callsign lookup
// "&Teilrufzeichen" (F12) in the main window: the two windows, fed from the
// entry line and the log grid, and their refreshes on typing, band and mode
// changes, the grid's current row, accepted QSOs and a refilled grid.
class LookupExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
