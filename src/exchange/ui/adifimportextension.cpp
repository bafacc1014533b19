/*
 * Adds the ADIF import to the main window's commands. It is enabled only while a log is open;
 * after records were taken, it refills the grid and schedules the backups.
 */
#include "exchange/ui/adifimportextension.h"

#include "exchange/ui/adifimportwindow.h"

namespace vk {

void AdifImportExtension::attach(MainWindowHost& host) {
  MenuCommand c;
  c.caption = QStringLiteral("AD&IF-Datei importieren");
  c.run = [&host] {
    RunAdifImport(host.session(), host.mainWidget(), [&host] {
      host.logReloaded();
      host.scheduleBackups();
    });
  };
  c.isEnabled = [&host] { return !host.session().CurrentLogName.isEmpty(); };
  c.isVisible = [] { return true; };
  host.addCommand(std::move(c));
}

} // namespace vk
