/*
 * Adds an operator-settings menu command to the main window that runs the settings dialog and
 * tells the host when it saved.
 */
#include "station/ui/stationextension.h"

#include "station/ui/stationlog.h"

namespace vk {

void StationExtension::attach(MainWindowHost& host) {
  MenuCommand settings;
  settings.caption = QStringLiteral("&Operator-Einstellungen");
  settings.run = [&host] {
    if (RunStationLogSettings(host.session(), host.mainWidget()))
      host.stationDataChanged();
  };
  host.addCommand(settings);
}

} // namespace vk
