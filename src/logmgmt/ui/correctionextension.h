#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// Corrections of the open log in the main window: "&Bearbeiten" and "&Löschen"
// of the grid's pop-up menu (the frame runs "&Bearbeiten" on a double click on
// a row) and "Log nachträglich &ändern" of "E&xtras".
class CorrectionExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;

  // The commands, as the menu entries run them.
  static void EditCurrent(MainWindowHost& host);
  static void DeleteCurrent(MainWindowHost& host);
  static void BulkChange(MainWindowHost& host);
};

} // namespace vk
