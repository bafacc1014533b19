#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

// The commands of "E&xtras" for the exchange formats: "&ADIF-Datei erzeugen"
// and "&Cabrillo-Datei erzeugen", rows in the grid's order, and "AD&IF-Datei
// importieren", the window ADIFImport.
class ExchangeExtension : public MainWindowExtension {
public:
  void attach(MainWindowHost& host) override;
};

} // namespace vk
