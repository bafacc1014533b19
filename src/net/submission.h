#pragma once

#include "core/settingsfile.h"
#include "core/textfile.h"
#include "net/http.h"
#include "net/md5sum.h"
#include "session/session.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vk {

// The contest server and the contact addresses, from the settings file's
// section "SERVER" ("LogServer" as host or host:port, "MailContest",
// "MailAuthor", "RegelnURL" for the contest rules page); missing keys give the
// defaults below.
struct ServerSettings {
  QString logServer;
  QString mailContest;
  QString mailAuthor;
  QString rulesPage;

  static ServerSettings Read(const SettingsFile& settings);
  static QString DefaultLogServer();
  static QString DefaultMailContest();
  static QString DefaultMailAuthor();
  static QString DefaultRulesPage();
};

inline constexpr const char kUploadPath[] = "/cgi-bin/upload.cgi";
inline constexpr const char kShowPath[] = "/cgi-bin/show.cgi";

// The Cabrillo file that is submitted for a log: the log's path with the
// extension (everything after the last ".") replaced by "log".
QString SubmissionCabrilloPath(const QString& logPath);
// The built-in test log of the connection test (lines ended by CR LF).
QString TestLogText(const QString& mailContest);
// Whether the server's answer confirms the upload: the answer was read, the
// checksum after the MD5 marker (up to "</span></p>") equals `md5` (case and
// blanks aside) and, for logs, the file marker is there.
bool UploadConfirmed(const UploadResult& answer, const QString& md5, bool needFileMarker);

// The messages of the submission.
QString UploadFailedText(const QString& file, const ServerSettings& server);
QString UploadFailedQuestion(); // "Möchtest du den Ordner mit der Log-Datei jetzt öffnen?"
QString SubmittedText();        // "Das Log wurde erfolgreich eingesendet."
QString ServerTestFailedText();
QString ServerTestPassedText();

enum class SubmitResult {
  Cancelled,     // the operator said no
  WriteFailed,   // the Cabrillo file could not be written (the error box was cancelled)
  NoEntries,     // the log holds no QSO
  Unreachable,   // the server does not answer
  ChecksumError, // the checksum could not be computed
  CheckFailed,   // the Cabrillo file failed the form check
  UploadFailed,  // the upload failed or was not confirmed
  Success,
};

// What a submission ended with, and the text that says so (the one the
// operator saw, without a follow-up question).
struct SubmitOutcome {
  SubmitResult result = SubmitResult::Cancelled;
  QString message;
};

// What the window side provides to the submission commands.
struct SubmitHooks {
  std::function<void(const QString&)> panel; // the status panel; an empty text hides it
  OpenFileFn openFolder;                     // the file manager on a folder
  OpenFileFn openUrl;                        // the web browser on an address
};

// The four submission commands of the main window. One instance lives as long
// as the main window: it keeps the checksum object and the folder last chosen
// for "Ca&brillo-Datei einsenden".
class LogSubmission {
public:
  LogSubmission(Session& s, SubmitHooks hooks = {}, HttpTimeouts timeouts = {});

  // "Aktuelles Log ein&senden": writes the open log as a Cabrillo file beside it
  // and uploads it. `displayOrder`: the grid's rows as record indices.
  SubmitOutcome MnLogEinsenden(const std::vector<int>& displayOrder) {
    return SubmitLog(m_s.currentLogPath(), displayOrder, true);
  }
  // The same for any log path; `confirm` false skips the first question.
  SubmitOutcome SubmitLog(const QString& logPath, const std::vector<int>& displayOrder, bool confirm);

  // "Ca&brillo-Datei einsenden": a file chosen in the file dialog.
  SubmitOutcome MnLogHochladen();
  // The same for a given file; `confirm` false skips the question.
  SubmitOutcome SubmitCabrilloFile(const QString& file, bool confirm);

  // "Verbindungs&test zum Log-Server".
  SubmitOutcome MnLogServerUploadTest();

  // "Eingesendete Logs Anzeigen".
  void MnEingesendeteLogsAnzeigen();

  // The server and addresses of the settings file (read for every command),
  // with the log server replaced when one was set.
  ServerSettings server() const {
    ServerSettings r = ServerSettings::Read(m_s.settings);
    if (!m_logServer.isEmpty())
      r.logServer = m_logServer;
    return r;
  }
  void setLogServer(const QString& server) { m_logServer = server; }
  const QString& lastCabrilloFolder() const { return m_lastFolder; }

private:
  static constexpr std::chrono::milliseconds kReachTimeout{5000};

  bool reachable() const;
  SubmitOutcome unreachable();
  SubmitOutcome checksumFailed(const QString& longResult);
  SubmitOutcome finishUpload(const QString& file, const QString& md5, bool needFileMarker);
  void panel(const QString& text) const;

  Session& m_s;
  SubmitHooks m_hooks;
  HttpTimeouts m_timeouts;
  clsCryptPassword m_crypt;
  QString m_lastFolder;
  QString m_logServer;
};

} // namespace vk
