#include "exchange/ui/exchangeextension.h"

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
}

} // namespace vk
