/*
 * Binds three corrections of the open log to the main window host: editing the current grid row,
 * deleting it, and the bulk change window. Each command takes the current record from the host,
 * runs a window or procedure of the log layer, then tells the host what changed (records, reloaded
 * log, backups, focus). A result that asks the program to end closes the main widget and quits
 * instead.
 */
#include "logmgmt/ui/correctionextension.h"

#include "logmgmt/deleteentry.h"
#include "logmgmt/logcommands.h"
#include "logmgmt/ui/bearbeiten.h"
#include "logmgmt/ui/zeitaendern.h"

#include <QApplication>
#include <QWidget>

namespace vk {

namespace {

// The log file could not be rebuilt or read again: the program ends.
void EndProgram(MainWindowHost& host) {
  host.mainWidget()->close();
  QApplication::quit();
}

} // namespace

void CorrectionExtension::EditCurrent(MainWindowHost& host) {
  Session& s = host.session();
  const int record = host.currentRecord();
  // A negative index means no row is current; the menu's enabled check uses the same test.
  if (record < 0)
    return;
  if (RunBearbeiten(s, record, host.mainWidget()))
    host.recordsChanged();
  // Whether saved or cancelled, as after every change of the log.
  s.windows.requestRefresh(WindowId::DBLog);
  host.scheduleBackups();
  host.focusCallField();
}

void CorrectionExtension::DeleteCurrent(MainWindowHost& host) {
  Session& s = host.session();
  const int record = host.currentRecord();
  if (record < 0)
    return;
  switch (DeleteEntry(s, record).result) {
  case DeleteResult::Deleted:
    host.recordsChanged();
    host.scheduleBackups();
    break;
  // Returns before the focus step, since the main window is being closed.
  case DeleteResult::EndProgram:
    EndProgram(host);
    return;
  // Any other result leaves the log unchanged but still returns focus to the call field.
  default:
    break;
  }
  host.focusCallField();
}

void CorrectionExtension::BulkChange(MainWindowHost& host) {
  Session& s = host.session();
  ZeitAendern window(s, host.mainWidget());
  window.exec();
  switch (window.outcome()) {
  case ZeitAendern::Outcome::Saved:
    host.logReloaded();
    host.mainWidget()->setWindowTitle(MainCaptionAfterReload(s));
    break;
  case ZeitAendern::Outcome::EndProgram:
    EndProgram(host);
    break;
  case ZeitAendern::Outcome::Closed:
    break;
  }
}

void CorrectionExtension::attach(MainWindowHost& host) {
  MainWindowHost* h = &host;
  // The lambdas keep a pointer to the host, so the host must outlive the commands it stores.
  auto hasRow = [h] { return h->currentRecord() >= 0; };
  host.addCommand({QStringLiteral("&Bearbeiten"), [h] { EditCurrent(*h); }, hasRow, {}, {}, {}});
  host.addCommand({QStringLiteral("&Löschen"), [h] { DeleteCurrent(*h); }, hasRow, {}, {}, {}});
  // The bulk change is enabled only while a log name is set.
  host.addCommand({QStringLiteral("Log nachträglich &ändern"),
                   [h] { BulkChange(*h); },
                   [h] { return !h->session().CurrentLogName.isEmpty(); },
                   {},
                   {},
                   {}});
}

} // namespace vk
