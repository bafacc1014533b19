#include "logmgmt/ui/logmgmtextension.h"

#include "logmgmt/logcommands.h"
#include "logmgmt/ui/logcommands_ui.h"
#include "logmgmt/ui/logprint_ui.h"
#include "logmgmt/ui/sicherneinstellungen.h"

#include <QApplication>
#include <QWidget>

namespace vk {

namespace {

// After "&Neues Log" or "Log &Öffnen": the main window shows the other log; a
// refused file followed by Cancel ends the program.
void AfterLogCommand(MainWindowHost& host, LogCommandResult r) {
  if (r == LogCommandResult::EndProgram) {
    host.mainWidget()->close();
    QApplication::quit();
    return;
  }
  if (r != LogCommandResult::Reloaded)
    return;
  host.mainWidget()->setWindowTitle(MainCaptionAfterReload(host.session()));
  host.logReloaded();
  host.resetEntryLine();
}

} // namespace

void LogMgmtExtension::attach(MainWindowHost& host) {
  MenuCommand newLog;
  newLog.caption = QStringLiteral("&Neues Log");
  newLog.run = [&host] { AfterLogCommand(host, MnNeuesLog(host.session(), host.mainWidget())); };
  host.addCommand(newLog);

  MenuCommand openLog;
  openLog.caption = QStringLiteral("Log &Öffnen");
  openLog.run = [&host] { AfterLogCommand(host, MnOpenLog(host.session(), host.mainWidget())); };
  host.addCommand(openLog);

  MenuCommand backupFolder;
  backupFolder.caption = QStringLiteral("&Ordner 'Sicherung' Öffnen");
  backupFolder.run = [&host] { OpenBackupFolder(host.session()); };
  host.addCommand(backupFolder);

  MenuCommand additional;
  additional.caption = QStringLiteral("Zusätzliches &Sichern");
  additional.run = [&host] { RunSichernEinstellungen(host.session(), host.mainWidget()); };
  additional.isChecked = [&host] {
    const Session& s = host.session();
    return s.additionalBackupOn && !s.additionalBackupFolder.isEmpty();
  };
  host.addCommand(additional);

  AttachLogPrinting(host);

  // The log opened at start-up gets the same care as one opened by the menu.
  QObject::connect(&host, &MainWindowHost::started, host.mainWidget(), [&host] { MendCutLastLine(host.session()); });
}

} // namespace vk
