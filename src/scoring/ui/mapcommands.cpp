/*
 * Registers the district map and the multiplier table windows with the host and adds a menu
 * command for the district list. It also installs the host's acceptance hooks, which pass each QSO
 * on to whichever of the two windows is open. The map gets a send-to-back callback that raises the
 * other open windows and then the main window.
 */
#include "scoring/ui/mapcommands.h"

#include "scoring/ui/bezirkeliste.h"
#include "scoring/ui/bzkarte.h"
#include "scoring/ui/gridkarte.h"
#include "session/ui/mainwindowhost.h"

#include <QPointer>

#include <memory>

namespace vk {

namespace {

// "Karte in den Hintergrund": the other open windows come in front of the map,
// the main window last.
void OtherWindowsToFront(MainWindowHost& host) {
  for (WindowId id : {WindowId::GridKarte, WindowId::FrequenzForm, WindowId::StatistikForm, WindowId::TransceiverForm,
                      WindowId::LogTracker, WindowId::GridKarte, WindowId::DBLog}) {
    if (QWidget* w = host.window(id)) {
      w->raise();
      w->activateWindow();
    }
  }
  // The main window goes last so it ends up on top with activation.
  if (QWidget* main = host.mainWidget()) {
    main->raise();
    main->activateWindow();
  }
}

} // namespace

void AttachMapWindows(MainWindowHost& host) {
  host.addWindow({WindowId::BZKarte,
                  [&host]() -> QWidget* {
                    auto* map = new BZKarte(host.session(), host.mainWidget());
                    map->setSendToBack([&host] { OtherWindowsToFront(host); });
                    return map;
                  },
                  {}});
  host.addWindow(
      {WindowId::GridKarte, [&host]() -> QWidget* { return new GridKarte(host.session(), host.mainWidget()); }, {}});

  // The command's copies share this guarded pointer. It turns null once the list window is
  // destroyed, so the next run builds a new list; otherwise the existing one is brought to the
  // front.
  auto list = std::make_shared<QPointer<BezirkeListe>>();
  MenuCommand showList;
  showList.caption = QStringLiteral("&Bezirke Liste");
  showList.run = [&host, list] {
    if (!*list)
      *list = new BezirkeListe(host.session(), host.mainWidget());
    (*list)->show();
    (*list)->raise();
    (*list)->activateWindow();
  };
  host.addCommand(showList);

  host.setFillDistrict([&host](const QString& code) {
    // When host.window gives no BZKarte, the cast yields null and the hook does nothing.
    if (auto* map = qobject_cast<BZKarte*>(host.window(WindowId::BZKarte)))
      map->Fuellen(code);
  });
  host.setGridCellColor([&host](const QString& code, int state, const QString& prefix) {
    if (auto* grid = qobject_cast<GridKarte*>(host.window(WindowId::GridKarte)))
      grid->GridCellColor(code, state, prefix);
  });
}

} // namespace vk
