// vkdrz keyer-test: sends one text through the keyer's engine, to try the
// set-up without the window.
#include "keyer/cwdaemonkeyer.h"
#include "keyer/keyersettings.h"
#include "keyer/keyertext.h"
#include "rig/hamlibengine.h"
#include "rig/rigparams.h"
#include "rig/rigsettings.h"
#include "tool/toolcommand.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace vk::tool {
namespace {

// How long the rig may take to open and the engine to take the text.
constexpr int kOpenMs = 5000;
constexpr int kTakeMs = 5000;

// Polls done() first, so an already-finished wait returns true at once. Between polls it processes
// events for up to 10 ms and sleeps 2 ms, and it returns false once the deadline has passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// Returns the trimmed integer only if it lies within low..high inclusive. A bad or missing value
// gives nullopt.
std::optional<int> Number(const ToolArgs& a, const QString& option, int low, int high) {
  bool ok = false;
  const int n = a.value(option).trimmed().toInt(&ok);
  if (!ok || n < low || n > high)
    return std::nullopt;
  return n;
}

// Only the first refusal is kept. Success needs "sent" and no refusal even after the second wait,
// so a successful run always waits the full kUnreachableMs + 100 ms.
int ViaCwDaemon(const QString& text, const QString& host, int port, int wpm) {
  CwDaemonKeyer keyer(host, port);
  QString refusal;
  bool sent = false;
  QObject::connect(&keyer, &KeyerEngine::refused, [&](const QString& t) {
    if (refusal.isEmpty())
      refusal = t;
  });
  QObject::connect(&keyer, &KeyerEngine::sent, [&] { sent = true; });
  keyer.setSpeed(wpm);
  keyer.send(text);
  WaitFor([&] { return sent || !refusal.isEmpty(); }, kTakeMs);
  // A daemon that is not running shows in its host's answer shortly after.
  if (sent)
    WaitFor([&] { return !refusal.isEmpty(); }, CwDaemonKeyer::kUnreachableMs + 100);
  if (!refusal.isEmpty() || !sent) {
    PrintErr(refusal.isEmpty() ? QStringLiteral("cwdaemon hat den Text nicht angenommen!") : refusal);
    return kExitRefused;
  }
  return kExitOk;
}

// The wait ends when the rig is online or its status text changes from the one it showed at the
// start. The rig must then be online and able to send Morse.
int SendViaRig(HamlibEngine& engine, const QString& text, int wpm) {
  Rig& rig = *engine.FirstRig();
  // Until the first attempt to open the rig has ended one way or the other.
  const QString connecting = rig.StatusText();
  WaitFor([&] { return rig.ConnectionStatus() == RigOnline || rig.StatusText() != connecting; }, kOpenMs);
  if (rig.ConnectionStatus() != RigOnline) {
    PrintErr(rig.StatusText());
    return kExitRefused;
  }
  if (!rig.CanSendMorse()) {
    PrintErr(QStringLiteral("Der Transceiver hat keinen eingebauten Keyer!"));
    return kExitRefused;
  }
  std::optional<bool> taken;
  QString refusal;
  QObject::connect(&engine, &RigEngine::WriteDone, [&](int, const RigWrite& w) {
    // Only the Morse write decides the outcome. A finished speed write does not end the wait.
    if (w.kind == RigWriteKind::Morse)
      taken = true;
  });
  QObject::connect(&engine, &RigEngine::WriteRefused, [&](int, const RigWrite& w, const QString& description) {
    // A speed the rig does not take is said; the text may still go out.
    PrintErr(description);
    if (w.kind == RigWriteKind::Morse)
      taken = false;
  });
  // The speed is posted before the text, so it is queued ahead of the Morse write.
  rig.post({RigWriteKind::KeySpeed, wpm});
  RigWrite morse;
  morse.kind = RigWriteKind::Morse;
  morse.text = text;
  rig.post(morse);
  // The wait ends on an answer for the Morse write or when the rig goes offline. No answer at all
  // is reported with the rig's status, or as "no answer" while the rig is still online.
  WaitFor([&] { return taken.has_value() || rig.ConnectionStatus() != RigOnline; }, kTakeMs);
  if (!taken.has_value()) {
    PrintErr(rig.ConnectionStatus() != RigOnline ? rig.StatusText() : QStringLiteral("Transceiver antwortet nicht"));
    return kExitRefused;
  }
  return *taken ? kExitOk : kExitRefused;
}

int ViaRig(const QString& text, const RigConfig& config, int wpm) {
  if (!config.configured()) {
    PrintErr(QStringLiteral("Kein Transceiver eingerichtet"));
    return kExitRefused;
  }
  // The engine gets the configured rig and an empty second config.
  auto engine = std::make_unique<HamlibEngine>(config, RigConfig{});
  const int code = SendViaRig(*engine, text, wpm);
  // A rig thread still in a call ends on its own; give it its time-out and
  // let its object go.
  engine.reset();
  WaitForRigThreads();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return code;
}

constexpr const char* kKeyerTestUsage =
    "keyer-test TEXT [--engine hamlib|cwdaemon] [--host H] [--port P] [--rig-model N --rig-port P] [--wpm N] "
    "[--call CALL] [--mycall CALL] [--mybz BZ] [--rst RST]";

// An argument error: the usage of this command only.
int KeyerUsage() {
  PrintErr(QStringLiteral("Aufruf: vkdrz ") + QString::fromUtf8(kKeyerTestUsage));
  return kExitUsage;
}

// Starts from the stored keyer settings, and the options override them field by field. A problem
// in the stored settings is printed unless --port is given.
int KeyerTest(const QStringList& argv, ToolContext&) {
  const QString engineOpt = QStringLiteral("--engine");
  const QString hostOpt = QStringLiteral("--host");
  const QString portOpt = QStringLiteral("--port");
  const QString modelOpt = QStringLiteral("--rig-model");
  const QString rigPortOpt = QStringLiteral("--rig-port");
  const QString wpmOpt = QStringLiteral("--wpm");
  const QString callOpt = QStringLiteral("--call");
  const QString myCallOpt = QStringLiteral("--mycall");
  const QString myBzOpt = QStringLiteral("--mybz");
  const QString rstOpt = QStringLiteral("--rst");
  const auto a = ParseToolArgs(
      argv, {engineOpt, hostOpt, portOpt, modelOpt, rigPortOpt, wpmOpt, callOpt, myCallOpt, myBzOpt, rstOpt});
  if (!a)
    return KeyerUsage();
  const DataFolder folders = ToolFolders();
  ConsolePrompter prompter;
  const SettingsFile settings(folders.settingsFile, prompter);
  KeyerSettings k = ReadKeyerSettings(settings);
  if (!k.problem.isEmpty() && !a->has(portOpt))
    PrintErr(k.problem);

  if (a->has(engineOpt)) {
    const QString name = a->value(engineOpt).trimmed().toLower();
    if (name == QLatin1String("hamlib"))
      k.engine = KeyerEngineKind::Hamlib;
    else if (name == QLatin1String("cwdaemon"))
      k.engine = KeyerEngineKind::CwDaemon;
    else
      return KeyerUsage();
  }
  if (a->has(hostOpt))
    k.host = a->value(hostOpt).trimmed();
  if (a->has(portOpt)) {
    const auto port = Number(*a, portOpt, 1, 65535);
    if (!port)
      return KeyerUsage();
    k.port = *port;
  }
  if (a->has(wpmOpt)) {
    const auto wpm = Number(*a, wpmOpt, kKeyerMinWpm, kKeyerMaxWpm);
    if (!wpm)
      return KeyerUsage();
    k.wpm = *wpm;
  }
  // The rig comes from the settings under the chosen rig number. --rig-model replaces the whole
  // config, with an empty port and a zero third value, and --rig-port then sets the port on either
  // config.
  const int rigNumber =
      RigNumberFromSetting(settings.ReadNumber(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("RigNummer")));
  RigConfig rig = ReadRigConfig(settings, rigNumber);
  if (a->has(modelOpt)) {
    const auto model = Number(*a, modelOpt, 1, 1000000);
    if (!model)
      return KeyerUsage();
    rig = RigConfig{*model, {}, 0};
  }
  if (a->has(rigPortOpt))
    rig.port = a->value(rigPortOpt).trimmed();
  // The final host, port and speed are checked together, as texts, after all overrides.
  if (const QString problem = CheckKeyerSettings(k.host, QString::number(k.port), QString::number(k.wpm));
      !problem.isEmpty()) {
    PrintErr(problem);
    return kExitUsage;
  }

  // The placeholders take the options; one without its option is left empty,
  // and that is said.
  KeyerEntry entry;
  entry.mode = QStringLiteral("CW");
  entry.call = a->value(callOpt);
  entry.myCall = a->value(myCallOpt);
  entry.myDistrict = a->value(myBzOpt);
  // The RST sent defaults to "599" when --rst is missing.
  entry.rstSent = a->has(rstOpt) ? a->value(rstOpt) : QStringLiteral("599");
  const QString message = a->positional.front();
  const struct {
    const char* placeholder;
    QString option;
  } fills[] = {{"{CALL}", callOpt}, {"{MYCALL}", myCallOpt}, {"{MYBZ}", myBzOpt}, {"{OP}", QString()}};
  for (const auto& f : fills)
    if (message.contains(QLatin1String(f.placeholder), Qt::CaseInsensitive) && !a->has(f.option))
      PrintErr(
          f.option.isEmpty()
              ? QStringLiteral("Hinweis: %1 bleibt hier leer.").arg(QLatin1String(f.placeholder))
              : QStringLiteral("Hinweis: %1 bleibt leer, es fehlt %2.").arg(QLatin1String(f.placeholder), f.option));
  // A text that fills to nothing is treated as an argument error.
  const QString text = FillKeyerText(message, entry, k.cut);
  if (text.isEmpty())
    return KeyerUsage();
  // Keyer off falls out of the switch to the "switched off" message and the refused code.
  switch (k.engine) {
  case KeyerEngineKind::CwDaemon:
    return ViaCwDaemon(text, k.host, k.port, k.wpm);
  case KeyerEngineKind::Hamlib:
    return ViaRig(text, rig, k.wpm);
  case KeyerEngineKind::Off:
    break;
  }
  PrintErr(QStringLiteral("Der Keyer ist ausgeschaltet (Einstellungen, Keyer...)."));
  return kExitRefused;
}

} // namespace

VK_TOOL_COMMAND("keyer-test", kKeyerTestUsage, KeyerTest);

} // namespace vk::tool
