/*
 * Connects the submission logic to the main window. The constructor fills in desktop openers for
 * folders and URLs when none are given. attach() creates the LogSubmission with a status-panel
 * hook and registers six menu commands. The command lambdas hold raw pointers to the host, the
 * session and the LogSubmission owned here, so the host and this extension must outlive every
 * command call. The open-log submission is also handed to the host as its automatic submit action.
 */
#include "net/ui/netextension.h"

#include "core/ui/desktop.h"
#include "net/ui/info.h"

#include <QDesktopServices>
#include <QUrl>

namespace vk {

NetExtension::NetExtension(HttpTimeouts timeouts, OpenFileFn openFolder, OpenFileFn openUrl)
    : m_timeouts(timeouts), m_openFolder(std::move(openFolder)), m_openUrl(std::move(openUrl)) {
  if (!m_openFolder)
    m_openFolder = [](const QString& folder) { OpenWithDesktop(folder); };
  if (!m_openUrl)
    m_openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
}

NetExtension::~NetExtension() = default;

void NetExtension::attach(MainWindowHost& host) {
  MainWindowHost* h = &host;
  // The panel hook forwards to the host's message panel, where an empty text hides it.
  SubmitHooks hooks{[h](const QString& text) { h->setMessagePanel(text); }, m_openFolder, m_openUrl};
  // A second attach replaces the LogSubmission, which invalidates the pointer held by earlier
  // commands.
  m_submission = std::make_unique<LogSubmission>(host.session(), std::move(hooks), m_timeouts);
  LogSubmission* s = m_submission.get();

  // The display order is taken from the host when the command runs, not when it is registered.
  const auto submitOpenLog = [h, s] { s->MnLogEinsenden(h->displayOrder()); };
  host.addCommand({QStringLiteral("Aktuelles Log ein&senden"), submitOpenLog, {}, {}, {}, {}});
  host.addCommand({QStringLiteral("Ca&brillo-Datei einsenden"), [s] { s->MnLogHochladen(); }, {}, {}, {}, {}});
  host.addCommand(
      {QStringLiteral("Verbindungs&test zum Log-Server"), [s] { s->MnLogServerUploadTest(); }, {}, {}, {}, {}});
  host.addCommand(
      {QStringLiteral("Eingesendete Logs Anzeigen"), [s] { s->MnEingesendeteLogsAnzeigen(); }, {}, {}, {}, {}});
  Session* session = &host.session();
  const OpenFileFn openUrl = m_openUrl;
  // The rules and about commands read the settings file each time they run, so the page and the
  // author address follow edits without a restart.
  host.addCommand({QStringLiteral("&Regeln"),
                   [session, openUrl] { openUrl(ServerSettings::Read(session->settings).rulesPage); },
                   {},
                   {},
                   {},
                   {}});
  host.addCommand({QStringLiteral("&Info"),
                   [h, session, openUrl] {
                     // The about window is a local dialog over the main widget and is shown only
                     // when its text could be loaded.
                     Info info(*session, ServerSettings::Read(session->settings).mailAuthor, openUrl, h->mainWidget());
                     if (info.load())
                       info.exec();
                   },
                   {},
                   {},
                   {},
                   {}});
  // The countdown after each period and the exit on 1 May run the same command.
  host.setSubmitLog(submitOpenLog);
}

} // namespace vk
