/*
 * Implements the log submission commands. Each one produces or reads a Cabrillo file, tests
 * whether the server answers, computes the MD5 of the exact bytes, uploads the file, and counts
 * the upload as done only when the server's answer repeats that checksum. Server settings are read
 * again from the SERVER section for every command, so edits to the settings file take effect at
 * once. The three upload paths first check NetworkCommandRunning and then hold a
 * NetworkCommandScope, because timers keep firing during network waits. Every path returns a
 * SubmitOutcome with the text the operator saw.
 */
#include "net/submission.h"

#include "core/codepage.h"
#include "core/errorbox.h"
#include "core/logfile.h"
#include "core/logrows.h"
#include "core/mailcontest.h"
#include "core/networkcommand.h"
#include "exchange/exportcommand.h"
#include "net/cabrillocheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace vk {
namespace {

const QString kSection = QStringLiteral("SERVER");

QString AbortedForAuthor() {
  return QStringLiteral("Hochladen abgebrochen\nBitte dem Autor diese Fehlermeldung mitteilen.");
}

// The reason of the last file error goes into the VkError, so the common error box can show it.
QByteArray ReadWholeFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw VkError(LastFileErrorReason());
  return f.readAll();
}

// A file that is not there is no error; an existing file that cannot be removed throws.
void RemoveFile(const QString& path) {
  if (QFileInfo::exists(path) && !QFile::remove(path))
    throw VkError(QStringLiteral("Zugriff verweigert"));
}

} // namespace

// --- settings ---------------------------------------------------------------

QString ServerSettings::DefaultLogServer() { return QStringLiteral("logserver.velkakdrz.example"); }
QString ServerSettings::DefaultMailContest() { return vk::DefaultMailContest(); }
QString ServerSettings::DefaultMailAuthor() { return QStringLiteral("autor@velkakdrz.example"); }
QString ServerSettings::DefaultRulesPage() { return QStringLiteral("http://www.velkakdrz.example/regeln.html"); }

// Starts from the defaults and keeps all of them when the settings file does not exist.
ServerSettings ServerSettings::Read(const SettingsFile& settings) {
  ServerSettings s{DefaultLogServer(), DefaultMailContest(), DefaultMailAuthor(), DefaultRulesPage()};
  if (!settings.exists())
    return s;
  // An empty value in the file leaves the default in place.
  const auto read = [&](const QString& key, QString& target) {
    const QString v = settings.ReadText(kSection, key);
    if (!v.isEmpty())
      target = v;
  };
  read(QStringLiteral("LogServer"), s.logServer);
  // The contest address does not go through read(): whatever MailContest returns is used as is.
  s.mailContest = MailContest(settings);
  read(QStringLiteral("MailAuthor"), s.mailAuthor);
  read(QStringLiteral("RegelnURL"), s.rulesPage);
  return s;
}

// --- texts and rules --------------------------------------------------------

QString SubmissionCabrilloPath(const QString& logPath) {
  // For "C:/logs/t.kdr" the last dot comes after the last slash, so the result is "C:/logs/t.log".
  // For "C:/a.b/t" the only dot is in a folder name (dot < slash), so ".log" is appended, giving
  // "C:/a.b/t.log". Only '/' counts as a separator here.
  const qsizetype dot = logPath.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = logPath.lastIndexOf(QLatin1Char('/'));
  if (dot < 0 || dot < slash)
    return logPath + QStringLiteral(".log");
  return logPath.left(dot + 1) + QStringLiteral("log");
}

QString TestLogText(const QString& mailContest) {
  const QStringList lines = {
      QStringLiteral("START-OF-LOG:  3.0"),
      QStringLiteral("CALLSIGN: TESTCALL"),
      QStringLiteral("CATEGORY-OPERATOR: SINGLE-OP"),
      QStringLiteral("CATEGORY -OVERLAY: OM"),
      QStringLiteral("CATEGORY -POWER: LOW"),
      QStringLiteral("CATEGORY: LOW-POWER MIX"),
      QStringLiteral("CLAIMED-SCORE: 3"),
      QStringLiteral("CONTEST: KDRW 80/40m"),
      QStringLiteral("CREATED-BY: VelkaKDRW v0.0.00, 2012 by QZ9VLK"),
      QStringLiteral("EMAIL: ") + mailContest,
      QStringLiteral("LOCATION: BR"),
      QStringLiteral("NAME: Testname"),
      QStringLiteral("ADDRESS:"),
      QStringLiteral("ADDRESS -POSTALCODE:"),
      QStringLiteral("ADDRESS -CITY:"),
      QStringLiteral("OPERATORS: QZ9VLK"),
      QStringLiteral("SOAPBOX:"),
      QStringLiteral("QSO:  3700 PH 2012-05-01 1500 2 TESTCALL      59  BR TESTCALL      59  BR"),
      QStringLiteral("END-OF-LOG:"),
  };
  // Every line ends with CR LF, including the last one. The connection test saves and hashes
  // exactly this text.
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool UploadConfirmed(const UploadResult& answer, const QString& md5, bool needFileMarker) {
  // An answer that was not read successfully never confirms anything.
  if (!answer.ok)
    return false;
  const QString& page = answer.response;
  const QString marker = QStringLiteral("\"md5\">");
  const qsizetype at = page.indexOf(marker);
  if (at < 0)
    return false;
  // Take the answer `"md5"> ab12… </span></p>`: the text between the marker and the closing tags
  // is trimmed and upper-cased, then compared with `md5` upper-cased. A server that sends
  // lower-case hex with blanks around it therefore still confirms.
  const qsizetype from = at + marker.size();
  // An answer cut off before the end of the checksum is no confirmation.
  const qsizetype end = page.indexOf(QStringLiteral("</span></p>"), from);
  if (end < 0)
    return false;
  if (page.mid(from, end - from).trimmed().toUpper() != md5.toUpper())
    return false;
  // The logfile marker may appear anywhere in the page; it is needed only when `needFileMarker` is
  // set.
  return !needFileMarker || page.contains(QStringLiteral("\"logfile\">"));
}

// The path is shown with native separators, so the operator sees it as the file manager shows it.
QString UploadFailedText(const QString& file, const ServerSettings& server) {
  return QStringLiteral("Das Hochladen des Logs ist fehlgeschlagen.\n"
                        "Wahrscheinlich blockiert deine Firewall den Upload oder dein Netzwerk lässt es nicht zu.\n"
                        "Bitte versuch es später nochmals.\n"
                        "\n"
                        "Sollte es dann auch nicht gehen dann sende die Datei,\n") +
         QDir::toNativeSeparators(file) + QStringLiteral("\nan den Contest-Manager (") + server.mailContest +
         QStringLiteral(") oder an den Autor (") + server.mailAuthor +
         QStringLiteral(") mit der Info, daß du Probleme beim Hochladen hast.");
}

QString UploadFailedQuestion() { return QStringLiteral("Möchtest du den Ordner mit der Log-Datei jetzt öffnen?"); }

QString SubmittedText() { return QStringLiteral("Das Log wurde erfolgreich eingesendet."); }

QString ServerTestFailedText() {
  return QStringLiteral("Der Verbindungstest zum Log-Server ist fehlgeschlagen\n"
                        "\n"
                        "Mögliche Ursachen sind:\n"
                        "\n"
                        "Log-Server im Moment nicht erreichbar\n"
                        "Keine Internetverbindung\n"
                        "Firewall blockiert PING\n"
                        "Firewall blockiert HTTP-Upload");
}

QString ServerTestPassedText() {
  return QStringLiteral("Der Verbindungstest zum Log-Server war erfolgreich.\n"
                        "Das Einsenden der Logs sollte ohne Probleme funktionieren.");
}

// --- the commands -----------------------------------------------------------

LogSubmission::LogSubmission(Session& s, SubmitHooks hooks, HttpTimeouts timeouts)
    : m_s(s), m_hooks(std::move(hooks)), m_timeouts(timeouts) {}

// The panel hook is optional; without it, status texts are dropped.
void LogSubmission::panel(const QString& text) const {
  if (m_hooks.panel)
    m_hooks.panel(text);
}

// A second network command, or a "no" from the operator, yields the default outcome: Cancelled
// with no text.
SubmitOutcome LogSubmission::SubmitLog(const QString& logPath, const std::vector<int>& displayOrder, bool confirm) {
  // Timers tick while a network command waits: none starts a second one.
  if (NetworkCommandRunning())
    return {};
  // The scope object lives until the function returns, so the running mark covers every return
  // below.
  const NetworkCommandScope running;
  Prompter& p = *m_s.prompter;
  if (confirm && p.message(QStringLiteral("Soll das aktuelle Log jetzt eingesendet werden?\n\n"
                                          "Es ist eine Internetverbindung erforderlich!"),
                           Icon::Question, Buttons::YesNo) != Answer::Yes)
    return {};

  const QString file = SubmissionCabrilloPath(logPath);
  // A log named like its Cabrillo file ("t.log") would be deleted and
  // overwritten by it.
  const std::optional<QString> isLog = IsSameFile(file, logPath) ? IsOpenLogReason() : LogTargetReason(file);
  // Either reason stops the command before anything is deleted or written.
  if (isLog) {
    const QString text = CannotWriteText(file, *isLog);
    p.message(text, Icon::Critical, Buttons::Ok);
    return {SubmitResult::WriteFailed, text};
  }
  // The old Cabrillo file is deleted before the log is checked for entries, so an empty log also
  // leaves none behind. A cancelled error box ends the command as WriteFailed without a text.
  if (!RunStep(p, [&] { RemoveFile(file); }))
    return {SubmitResult::WriteFailed, {}};
  // Emptiness is judged on the rows in the grid's display order, the same rows the Cabrillo lines
  // are built from.
  if (RowsInOrder(m_s.store, displayOrder).empty()) {
    const QString text = NoEntriesText() + QStringLiteral("\nEinsenden abgebrochen!");
    p.message(text, Icon::Information, Buttons::Ok);
    return {SubmitResult::NoEntries, text};
  }

  QByteArray content;
  {
    // The busy pointer covers both the write and the reach test and ends at the closing brace,
    // before any message below is shown.
    BusyPointer busy(p);
    panel(QStringLiteral("Cabrillo erzeugen..."));
    const bool written = RunStep(p, [&] {
      // `content` keeps the exact bytes written, so the checksum is over the file as saved without
      // reading it back.
      content = TextFileBytes(SessionCabrilloLines(m_s, displayOrder));
      SaveFileAtomically(file, content);
    });
    if (!written) {
      panel({});
      return {SubmitResult::WriteFailed, {}};
    }
    // The server is tested only after the file is written, so an unreachable server still leaves
    // the Cabrillo file beside the log.
    if (!reachable()) {
      panel({});
      return unreachable();
    }
  }
  const QString md5 = m_crypt.MD5SumOfBytes(content);
  // A digest is exactly 32 characters long. Empty content gives the longer no-data text, and then
  // the file's native path is put into the message. Any other length gets the generic checksum
  // text.
  if (md5.size() != 32) {
    panel({});
    return checksumFailed(md5.size() > 32 ? QDir::toNativeSeparators(file) : QString());
  }
  return finishUpload(file, md5, true);
}

// The dialog starts in the logs folder and afterwards in the folder of the last chosen file,
// stored with a trailing slash.
SubmitOutcome LogSubmission::MnLogHochladen() {
  if (m_lastFolder.isEmpty())
    m_lastFolder = m_s.folders.logsFolder;
  const QString file =
      m_s.prompter->openFile(QStringLiteral("*.LOG| *.LOG"), m_lastFolder, QStringLiteral("Cabrillo-Log auswählen..."));
  if (file.isEmpty())
    return {};
  m_lastFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
  return SubmitCabrilloFile(file, true);
}

SubmitOutcome LogSubmission::SubmitCabrilloFile(const QString& file, bool confirm) {
  // Timers tick while a network command waits: none starts a second one.
  if (NetworkCommandRunning())
    return {};
  const NetworkCommandScope running;
  Prompter& p = *m_s.prompter;
  if (confirm && p.message(QStringLiteral("Soll das Cabrillo-Log wirklich eingesendet werden?\n\n"
                                          "Es ist eine Internetverbindung erforderlich!"),
                           Icon::Question, Buttons::YesNo) != Answer::Yes)
    return {};
  // Unlike SubmitLog, this path tests the server before the file is read or checked.
  if (!reachable())
    return unreachable();

  QByteArray content;
  QString md5;
  QString refusal;
  {
    BusyPointer busy(p);
    // When RunStep reports failure, the command ends with the default outcome.
    if (!RunStep(p, [&] { content = ReadWholeFile(file); }))
      return {};
    md5 = m_crypt.MD5SumOfBytes(content);
    // The form check runs only on a valid checksum. It sees the content decoded from Windows-1252,
    // while the checksum covers the raw bytes.
    if (md5.size() == 32)
      refusal = CabrilloCheck(FromCp1252(content));
  }
  // On this path the no-data text itself becomes the message, not the file path.
  if (md5.size() != 32)
    return checksumFailed(md5.size() > 32 ? md5 : QString());
  // A non-empty refusal from CabrilloCheck is shown, and the file is not uploaded.
  if (!refusal.isEmpty()) {
    p.message(refusal, Icon::Information, Buttons::Ok);
    return {SubmitResult::CheckFailed, refusal};
  }
  return finishUpload(file, md5, true);
}

bool LogSubmission::reachable() const {
  // The reach test waits for the shorter of the connect timeout and 5 seconds: a 3000 ms timeout
  // gives 3000 ms, a 10000 ms timeout gives 5000 ms.
  return IsHostReachable(server().logServer, std::min(m_timeouts.connect, kReachTimeout));
}

SubmitOutcome LogSubmission::unreachable() {
  const QString text = QStringLiteral("Server nicht erreichbar!\nEinsenden abgebrochen!");
  m_s.prompter->message(text, Icon::Critical, Buttons::Ok);
  return {SubmitResult::Unreachable, text};
}

SubmitOutcome LogSubmission::checksumFailed(const QString& longResult) {
  // An empty `longResult` selects the generic checksum text. Either text is followed by the
  // request to tell the author.
  const QString text = (longResult.isEmpty() ? QStringLiteral("Fehler beim erstellen der MD5Sum") : longResult) +
                       QStringLiteral("\n\n") + AbortedForAuthor();
  m_s.prompter->message(text, Icon::None, Buttons::Ok);
  return {SubmitResult::ChecksumError, text};
}

SubmitOutcome LogSubmission::finishUpload(const QString& file, const QString& md5, bool needFileMarker) {
  Prompter& p = *m_s.prompter;
  // Settings are read once here, so the upload and the failure text use the same server and
  // addresses.
  const ServerSettings server = this->server();
  UploadResult answer;
  {
    BusyPointer busy(p);
    panel(QStringLiteral("LOG-Hochladen..."));
    // The status panel is cleared before the busy pointer ends, so it never stays up behind the
    // message boxes below.
    answer = UploadLogFile(server.logServer, QString::fromLatin1(kUploadPath), file, m_timeouts);
    panel({});
  }
  if (!UploadConfirmed(answer, md5, needFileMarker)) {
    const QString text = UploadFailedText(file, server);
    // The folder is the file's path up to and including its last slash. It opens only when the
    // operator says yes and an opener hook exists; the outcome is UploadFailed either way.
    if (p.message(text + QStringLiteral("\n\n") + UploadFailedQuestion(), Icon::Information, Buttons::YesNo) ==
            Answer::Yes &&
        m_hooks.openFolder)
      m_hooks.openFolder(file.left(file.lastIndexOf(QLatin1Char('/')) + 1));
    return {SubmitResult::UploadFailed, text};
  }
  // A yes opens the list of submitted logs before Success is returned. The returned text leaves
  // out the question.
  if (p.message(SubmittedText() +
                    QStringLiteral("\n\n\nMöchtest du die Liste der eingesendeten Logs im Browser öffnen?"),
                Icon::Information, Buttons::YesNo) == Answer::Yes)
    MnEingesendeteLogsAnzeigen();
  return {SubmitResult::Success, SubmittedText()};
}

SubmitOutcome LogSubmission::MnLogServerUploadTest() {
  // Timers tick while a network command waits: none starts a second one.
  if (NetworkCommandRunning())
    return {};
  const NetworkCommandScope running;
  Prompter& p = *m_s.prompter;
  const ServerSettings server = this->server();
  // The name is appended directly, so tmpFolder must end with a separator.
  const QString file = m_s.folders.tmpFolder + QStringLiteral("TESTCALL.LOG");
  const QString text = TestLogText(server.mailContest);
  // Cleanup also runs under RunStep: a failing delete shows the error box but does not change the
  // outcome.
  const auto removeTestFile = [&] { RunStep(p, [&] { RemoveFile(file); }); };
  // Any earlier test file is deleted and the test log is saved as Windows-1252 bytes. A cancelled
  // error box ends the test with the default outcome.
  if (!RunStep(p, [&] {
        RemoveFile(file);
        SaveFileAtomically(file, ToCp1252(text));
      }))
    return {};
  const auto failed = [&] {
    p.message(ServerTestFailedText(), Icon::Critical, Buttons::Ok);
    removeTestFile();
    return SubmitOutcome{SubmitResult::UploadFailed, ServerTestFailedText()};
  };

  bool answers = false;
  {
    BusyPointer busy(p);
    answers = reachable();
  }
  if (!answers)
    return failed();
  // The checksum is over the same Windows-1252 bytes that were saved, which are the bytes the
  // server hashes.
  const QString md5 = m_crypt.MD5Sum(text);
  if (md5.size() != 32) {
    const QString message = (md5.size() > 32 ? md5 : QStringLiteral("Fehler beim erstellen der MD5Sum")) +
                            QStringLiteral("\n\nBitte dem Autor diese Fehlermeldung mitteilen.");
    p.message(message, Icon::None, Buttons::Ok);
    return {SubmitResult::ChecksumError, message};
  }
  UploadResult answer;
  {
    BusyPointer busy(p);
    answer = UploadLogFile(server.logServer, QString::fromLatin1(kUploadPath), file, m_timeouts);
  }
  // The test log carries no file marker in the answer's judgement.
  if (!UploadConfirmed(answer, md5, false))
    return failed();
  p.message(ServerTestPassedText(), Icon::Information, Buttons::Ok);
  removeTestFile();
  return {SubmitResult::Success, ServerTestPassedText()};
}

void LogSubmission::MnEingesendeteLogsAnzeigen() {
  // Without an openUrl hook the command does nothing.
  if (m_hooks.openUrl)
    m_hooks.openUrl(ServerUrl(server().logServer, QString::fromLatin1(kShowPath)));
}

} // namespace vk
