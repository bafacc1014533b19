#include "exchange/ui/exchangeextension.h"

#include "exchange/ui/adifimportwindow.h"
#include "exchange/ui/exportcommands.h"

namespace vk {

void ExchangeExtension::attach(MainWindowHost& host) {
  MenuCommand adif;
  adif.caption = QStringLiteral("&ADIF-Datei erzeugen");
  adif.run = [&host] { ExportAdif(host.session(), host.displayOrder(), host.mainWidget()); };
  host.addCommand(adif);

  MenuCommand cabrillo;
  cabrillo.caption = QStringLiteral("&Cabrillo-Datei erzeugen");
  cabrillo.run = [&host] { ExportCabrillo(host.session(), host.displayOrder(), host.mainWidget()); };
  host.addCommand(cabrillo);

  // The import is shown and enabled while a log is open; after records were
  // taken the grid, the windows and the backups follow.
  MenuCommand import;
  import.caption = QStringLiteral("AD&IF-Datei importieren");
  import.run = [&host] {
    RunAdifImport(host.session(), host.mainWidget(), [&host] {
      host.logReloaded();
  host.scheduleBackups();
});
}; // namespace vk
import.isEnabled = [&host] { return !host.session().CurrentLogName.isEmpty();
}
;
import.isVisible = [] { return true;
}
;
host.addCommand(import);
}

} // namespace vk
