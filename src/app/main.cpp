// VelkaKDRZ: the logging program. Composes the main window with the commands
// and windows of every subsystem.
#include "core/allocator.h"
#include "core/clock.h"
#include "core/ui/desktop.h"
#include "core/ui/qtprompter.h"
#include "core/ui/termination.h"
#include "entry/ui/hauptform.h"
#include "exchange/ui/exchangeextension.h"
#include "keyer/ui/keyerextension.h"
#include "logmgmt/backup.h"
#include "logmgmt/ui/correctionextension.h"
#include "logmgmt/ui/logmgmtextension.h"
#include "logmgmt/ui/lognewopen.h"
#include "net/ui/netextension.h"
#include "net/ui/updateextension.h"
#include "rig/hamlibengine.h"
#include "rig/ui/rigextension.h"
#include "scoring/ui/lookupextension.h"
#include "scoring/ui/scoringextension.h"
#include "session/session.h"
#include "station/ui/stationextension.h"
#include "team/ui/teamextension.h"

#include <QApplication>
#include <QFont>

#include <memory>
#include <vector>

using namespace vk;

int main(int argc, char** argv) {
  TuneAllocator();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VelkaKDRZ"));
  QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
  InstallGermanTranslation();

  QtPrompter prompter;
  SystemClock clock;
  Session session(prompter, clock);
  session.seps = DateTimeSeparators::FromSystem();
  session.setProgramPath(QCoreApplication::applicationFilePath());

  HauptForm::Services services;
  services.chooseLog = [](HauptForm& form) -> std::optional<QString> {
    if (!ChooseStartLog(form.session(), &form))
      return std::nullopt;
    return form.session().CurrentLogName;
  };
  services.automaticBackup = [](Session& s) { AutomaticBackup(s); };
  services.additionalBackup = [](Session& s) { AdditionalBackup(s); };
  services.openUrl = [](const QString& path) { OpenWithDesktop(path); };
  services.hasPdfViewer = &HasPdfViewer;

  // Each subsystem's commands and windows, in the order their menus list them.
  std::vector<std::unique_ptr<MainWindowExtension>> extensions;
  extensions.push_back(std::make_unique<LogMgmtExtension>());
  extensions.push_back(std::make_unique<CorrectionExtension>());
  extensions.push_back(std::make_unique<StationExtension>());
  extensions.push_back(std::make_unique<ExchangeExtension>());
  extensions.push_back(std::make_unique<ScoringExtension>());
  extensions.push_back(std::make_unique<NetExtension>());
  extensions.push_back(std::make_unique<LookupExtension>());
  extensions.push_back(std::make_unique<UpdateExtension>());
  auto rig = std::make_unique<RigExtension>();
  RigExtension* rigExtension = rig.get();
  extensions.push_back(std::move(rig));
  // The keyer sends through the rig engine's connection to the rig.
  extensions.push_back(
      std::make_unique<KeyerExtension>([rigExtension]() -> RigEngine& { return rigExtension->engine(); }));
  extensions.push_back(std::make_unique<TeamExtension>());

  int exitCode = 0;
  {
    HauptForm form(session, services);
    for (auto& e : extensions)
      form.attach(*e);
    // The end of the session or of the system closes the program as its
    // window's close does.
    CloseOnTermination([&form] {
      QApplication::closeAllWindows();
      if (!form.isVisible())
        QCoreApplication::quit();
    });
    if (form.startUp() && !TerminationRequested())
      exitCode = app.exec();
  }
  // The rigs are let go with their extension; a rig that hangs in a call does
  // not hold the end of the program.
  extensions.clear();
  EndRigThreads(exitCode);
  return exitCode;
}
