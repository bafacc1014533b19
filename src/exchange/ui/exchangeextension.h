#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// The export commands of "E&xtras": "&ADIF-Datei erzeugen" and
// "&Cabrillo-Datei erzeugen", rows in the grid's order.
class ExchangeExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
