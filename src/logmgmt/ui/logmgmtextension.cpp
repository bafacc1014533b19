#include "logmgmt/ui/logmgmtextension.h"

#include "logmgmt/logcommands.h"
#include "logmgmt/ui/logcommands_ui.h"
#include "logmgmt/ui/logprint_ui.h"
#include "logmgmt/ui/sicherneinstellungen.h"

#include "session/entryfield.h"
#include "session/session.h"

#include <QApplication>
#include <QWidget>

#include <functional>

namespace vk {

namespace {

// "&Neues Log" or "Log &Öffnen": the main window shows the log loaded; a
// refused file followed by Cancel ends the program. The open log read again
// (somebody else changed its file) keeps the entry line: the QSO being typed,
// often the one whose save was refused because of that change, is still to go
// into it.
void RunLogCommand(MainWindowHost& host, const std::function<LogCommandResult()>& command) {
  const QString logBefore = host.session().CurrentLogName;
  const QString operatorBefore = host.entryText(EntryField::Operator);
  const LogCommandResult r = command();
  if (r == LogCommandResult::EndProgram) {
    host.mainWidget()->close();
    QApplication::quit();
    return;
  }
  if (r != LogCommandResult::Reloaded)
    return;
  host.mainWidget()->setWindowTitle(MainCaptionAfterReload(host.session()));
  host.logReloaded();
  if (host.session().CurrentLogName != logBefore) {
    host.resetEntryLine();
    return;
  }
  host.setEntryText(EntryField::Operator, operatorBefore);
  host.focusCallField();
}

} // namespace

void LogMgmtExtension::attach(MainWindowHost& host) {
  MenuCommand newLog;
  newLog.caption = QStringLiteral("&Neues Log");
  newLog.run = [&host] { RunLogCommand(host, [&host] { return MnNeuesLog(host.session(), host.mainWidget()); }); };
  host.addCommand(newLog);

  MenuCommand openLog;
  openLog.caption = QStringLiteral("Log &Öffnen");
  openLog.run = [&host] { RunLogCommand(host, [&host] { return MnOpenLog(host.session(), host.mainWidget()); }); };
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
