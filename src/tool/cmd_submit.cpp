// vkdrz submit and servertest: the log submission and the connection test of
// the main window, without questions.
#include "core/logrows.h"
#include "net/submission.h"
#include "tool/toolcommand.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace vk::tool {
namespace {

// Answers every question with No and keeps the messages for the outcome; only
// the common error box (which the outcome does not carry) is printed.
class QuietPrompter final : public HeadlessPrompter {
public:
  // Boxes offering Retry/Cancel or Ok/Cancel are printed with tabs removed and whitespace
  // collapsed, then cancelled so no retry loop waits for input. A plain Ok box is acknowledged
  // without output, and any other set of buttons gets No.
  Answer message(const QString& text, Icon, Buttons buttons, DefaultButton, const QString&) override {
    if (buttons == Buttons::RetryCancel || buttons == Buttons::OkCancel) {
      PrintErr(QString(text).replace(QLatin1Char('\t'), QString()).simplified());
      return Answer::Cancel;
    }
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
  }
};

// The members are declared in this order on purpose, because s is built from prompter and clock,
// which must already exist. The submission is created only after s has its separators, folders and
// settings.
struct ToolSession {
  QuietPrompter prompter;
  SystemClock clock;
  Session s{prompter, clock};
  std::optional<LogSubmission> submission;

  ToolSession(const ToolContext& ctx, const ToolArgs& a) {
    s.seps = ctx.seps;
    s.folders = ToolFolders();
    s.settings = SettingsFile(s.folders.settingsFile, prompter);
    submission.emplace(s);
    if (a.has(QStringLiteral("--server")))
      submission->setLogServer(a.value(QStringLiteral("--server")));
  }
};

// Success prints the message to standard output with code 0; a write failure gives 2, as Help
// describes for write errors, and every other failed result gives 1.
int Report(const SubmitOutcome& r) {
  if (r.result == SubmitResult::Success) {
    std::fprintf(stdout, "%s\n", r.message.toUtf8().constData());
    return kExitOk;
  }
  if (!r.message.isEmpty())
    PrintErr(r.message);
  return r.result == SubmitResult::WriteFailed ? kExitUsage : kExitRefused;
}

int Submit(const QStringList& argv, ToolContext& ctx) {
  const QString cabrillo = QStringLiteral("--cabrillo");
  const QString server = QStringLiteral("--server");
  const QString districts = QStringLiteral("--districts");
  // With --cabrillo anywhere on the line, a second grammar applies that allows no positional and
  // no --districts, so a log and a Cabrillo file cannot be mixed.
  const bool chosenFile = argv.contains(cabrillo);
  const auto a =
      chosenFile ? ParseToolArgs(argv, {cabrillo, server}, {}, 0, 0) : ParseToolArgs(argv, {server, districts});
  // An empty --server value is refused as a usage error rather than passed on to the submission.
  if (!a || (a->has(server) && a->value(server).isEmpty()))
    return Usage();
  ToolSession t(ctx, *a);

  if (chosenFile) {
    const QString file = a->value(cabrillo);
    if (!QFileInfo(file).isFile()) {
      PrintErr(QStringLiteral("Datei nicht gefunden: ") + file);
      return kExitUsage;
    }
    return Report(t.submission->SubmitCabrilloFile(QFileInfo(file).absoluteFilePath(), false));
  }
  // The path is made absolute before loading, so the same path reaches SubmitLog whatever the
  // working directory.
  const QString log = QFileInfo(a->positional[0]).absoluteFilePath();
  // LoadAndCount fills the store, districts and tally of the very Session the submission was
  // created on.
  if (!LoadAndCount(log, a->districts(), t.s.store, t.s.districts, t.s.tally, ctx))
    return ctx.loadFailure;
  return Report(t.submission->SubmitLog(log, FileOrder(t.s.store), false));
}

int ServerTest(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("--server")}, {}, 0, 0);
  if (!a || (a->has(QStringLiteral("--server")) && a->value(QStringLiteral("--server")).isEmpty()))
    return Usage();
  ToolSession t(ctx, *a);
  // mkpath creates the temporary folder and any missing parents, and it also succeeds when the
  // folder already exists.
  QDir().mkpath(t.s.folders.tmpFolder);
  return Report(t.submission->MnLogServerUploadTest());
}

} // namespace

VK_TOOL_COMMAND("submit", "submit (LOG [--districts DATEI] | --cabrillo DATEI) [--server HOST[:PORT]]", Submit);
VK_TOOL_COMMAND("servertest", "servertest [--server HOST[:PORT]]", ServerTest);

} // namespace vk::tool
