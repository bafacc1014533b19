// A contest day in the operator's hands, randomized and seeded: the real main
// window (offscreen) with the band window open is typed into at contest speed
// (calls, Tab, districts, corrections, Escape, message keys, the operator's own
// band clicks) while rigctld's dummy rig changes band and mode under it at
// random moments and the Transceiver window opens and closes. Every stored QSO
// must be exactly what was typed, on the band and frequency the rig had at
// Enter, with nothing typed landing in another field.
//
//   contestday [--runs N] [--qsos N] [--seed S]
//
// Prints each run's seed and its first difference (if any); exits 1 when a run
// had one. Before Enter it waits until the program has read the rig's latest
// change (it polls every 50 ms): what is measured is what the program does
// with a reading, not the polling delay.
#include "../tests/support/loopback.h"
#include "core/clock.h"
#include "core/codepage.h"
#include "core/contest.h"
#include "core/logfile.h"
#include "entry/ui/hauptform.h"
#include "keyer/keyersettings.h"
#include "keyer/ui/keyerextension.h"
#include "rig/frequenz_logic.h"
#include "rig/hamlibengine.h"
#include "rig/rigsettings.h"
#include "rig/ui/frequenz.h"
#include "rig/ui/rigextension.h"
#include "session/session.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <random>
#include <set>

using namespace vk;

namespace {

// Contest time: 1 May 2026 from 06:00 on, going on with the real time.
class DayClock final : public Clock {
public:
  DayClock() { m_since.start(); }
  QDateTime now() const override { return QDateTime(QDate(2026, 5, 1), QTime(6, 0)).addMSecs(m_since.elapsed()); }

private:
  QElapsedTimer m_since;
};

// Answers "Yes" to closing the band window; any other box is a difference.
class DayPrompter final : public HeadlessPrompter {
public:
  QStringList unexpected;
  Answer message(const QString& text, Icon, Buttons, DefaultButton, const QString&) override {
    unexpected << text;
    return Answer::Cancel;
  }
};

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    if (ms > 0)
      QThread::msleep(1);
  } while (t.elapsed() < ms);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QThread::msleep(1);
  }
  return true;
}

// A key pressed where the keyboard is, as the window system delivers it.
void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QWidget* w = QApplication::focusWidget();
  if (!w)
    return;
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QWidget* after = QApplication::focusWidget() ? QApplication::focusWidget() : w;
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(after, &release);
}

void Type(QChar c) {
  const int key = c.isLetter()  ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                  : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                : Qt::Key_Slash;
  Key(key, Qt::NoModifier, QString(c));
}

// rigctld with the dummy rig, and one connection to move it from outside.
class Rigctld {
public:
  bool start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      m_port = test::FreeLoopbackPort(SOCK_STREAM);
      m_process.start(QStringLiteral("rigctld"),
                      {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("-t"), QString::number(m_port)});
      if (!m_process.waitForStarted(3000))
        return false;
      for (int i = 0; i < 100 && m_process.state() == QProcess::Running; ++i) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(m_port));
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
          return true;
        ::close(m_fd);
        m_fd = -1;
        QThread::msleep(20);
      }
      m_process.kill();
      m_process.waitForFinished();
    }
    return false;
  }
  ~Rigctld() {
    if (m_fd >= 0)
      ::close(m_fd);
    m_process.terminate();
    if (!m_process.waitForFinished(2000))
      m_process.kill();
    m_process.waitForFinished(2000);
  }
  int port() const { return m_port; }
  // One command and its answer ("f" answers one line, "m" two, a setting
  // "RPRT n").
  QString ask(const QString& command) {
    const QByteArray line = (command + QLatin1Char('\n')).toLatin1();
    if (::send(m_fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) < 0)
      return {};
    const int lines = command == QLatin1String("m") ? 2 : 1;
    QByteArray answer;
    while (answer.count('\n') < lines) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0)
        break;
      char buf[256];
      const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      if (n <= 0)
        break;
      answer.append(buf, n);
    }
    return QString::fromLatin1(answer).trimmed();
  }
  long long frequency() { return ask(QStringLiteral("f")).toLongLong(); }
  QString mode() { return ask(QStringLiteral("m")).section(QLatin1Char('\n'), 0, 0).trimmed(); }

private:
  QProcess m_process;
  int m_fd = -1;
  int m_port = 0;
};

struct Contest {
  std::mt19937 rng;
  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
};

QStringList Districts() {
  QFile f(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"));
  QStringList out;
  if (f.open(QIODevice::ReadOnly))
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.size() > 3 && line[2] == ';')
        out << QString::fromLatin1(line.left(2));
  return out;
}

// One run; returns the number of differences and prints the first.
int RunDay(unsigned seed, int qsoCount) {
  Contest c{std::mt19937(seed)};
  QTemporaryDir home;
  DayPrompter prompter;
  DayClock clock;
  Session s(prompter, clock);
  s.setProgramPath(QStringLiteral("/opt/VelkaKDRZ/VelkaKDRZ"), home.path());
  QDir().mkpath(s.folders.logsFolder);
  QFile::copy(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), s.folders.districtFile());
  for (const auto& [key, value] : {std::pair{"ZeitPM", "12"}, {"Band", "0"}, {"Mode", "1"}})
    s.settings.WriteText(QStringLiteral("Einstellungen"), QLatin1String(key), QLatin1String(value));
  {
    LogStore log;
    log.Header.MyCall = log.Header.OpCall = QStringLiteral("OE3ABC");
    log.Header.MyBz = QStringLiteral("WI");
    log.Header.ExamDate = QStringLiteral("00.00.2000");
    QFile f(s.folders.logsFolder + QStringLiteral("t.VKDRZ"));
    f.open(QIODevice::WriteOnly);
    f.write(ToCp1252(BuildLogText(log, true, 2026)));
  }
  Rigctld rig;
  if (!rig.start()) {
    std::printf("seed %u: rigctld did not start\n", seed);
    return 1;
  }
  WriteRigConfig(s.settings, 1, {2, QStringLiteral("127.0.0.1:%1").arg(rig.port()), 0});
  // A UDP socket stands in for cwdaemon and drops what it gets.
  const int sink = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int sinkPort = test::BindLoopback(sink);
  KeyerSettings k = KeyerSettings::Defaults();
  k.engine = KeyerEngineKind::CwDaemon;
  k.host = QStringLiteral("127.0.0.1");
  k.port = sinkPort;
  WriteKeyerSettings(s.settings, k);

  HauptForm::Services services;
  services.chooseLog = [](HauptForm&) { return std::optional<QString>(QStringLiteral("t.VKDRZ")); };
  RigExtension rigExtension;
  rigExtension.setTiming({50, 200, 300});
  KeyerExtension keyer([&]() -> RigEngine& { return rigExtension.engine(); });
  auto form = std::make_unique<HauptForm>(s, services);
  form->attach(rigExtension);
  form->attach(keyer);
  if (!form->startUp()) {
    std::printf("seed %u: the main window did not start\n", seed);
    return 1;
  }
  QApplication::setActiveWindow(form.get());
  form->toggleWindow(WindowId::FrequenzForm);
  Frequenz* bandWindow = rigExtension.frequenz();
  Rig* programRig = rigExtension.engine().FirstRig();
  PumpUntil([&] { return programRig->ConnectionStatus() == RigOnline; }, 5000);
  // The dummy rig starts in FM, which the main window does not follow.
  Pump(300);
  rig.ask(QStringLiteral("M CW 0"));
  PumpUntil([&] { return programRig->RigMode() == ModeCwU; }, 3000);

  auto* call = qobject_cast<QLineEdit*>(form->field(EntryField::Call));
  auto* district = qobject_cast<QComboBox*>(form->field(EntryField::District));
  const QStringList districts = Districts();
  std::set<QString> calls;
  int differences = 0;
  QStringList trace; // what happened in this QSO, for the first difference
  auto differ = [&](int n, const QString& what) {
    if (differences++ == 0)
      std::printf("seed %u: first difference at QSO %d: %s\n  after: %s\n", seed, n, what.toLocal8Bit().constData(),
                  trace.join(QStringLiteral(", ")).toLocal8Bit().constData());
  };
  const char* modes[] = {"CW", "LSB", "USB"};
  auto moveRig = [&] {
    if (c.chance(0.5)) {
      // 40 m and 80 m: the rules keep amateur stations off 30 m.
      const int band = c.uniform(0, 1);
      const int low = band == 0 ? 7000 : 3500;
      const int high = band == 0 ? 7199 : 3799;
      const QString command = QStringLiteral("F %1").arg(qint64(c.uniform(low, high)) * 1000 + c.uniform(0, 999));
      rig.ask(command);
      trace << QStringLiteral("rig ") + command;
    } else {
      const QString command = QStringLiteral("M %1 0").arg(QLatin1String(modes[c.uniform(0, 2)]));
      rig.ask(command);
      trace << QStringLiteral("rig ") + command;
    }
  };
  // Between two keys: the program's own time, and now and then the rig moves
  // or a window opens or closes.
  auto between = [&] {
    if (c.chance(0.04))
      moveRig();
    if (c.chance(0.01)) {
      form->toggleWindow(WindowId::TransceiverForm);
      trace << QStringLiteral("Transceiver window");
    }
    Pump(c.uniform(2, 12));
  };
  auto typeText = [&](const QString& text) {
    for (QChar ch : text) {
      // A slip corrected at once.
      if (c.chance(0.05)) {
        Type(QChar(QLatin1Char('A' + c.uniform(0, 25))));
        between();
        Key(Qt::Key_Backspace);
      }
      Type(ch);
      between();
    }
  };

  for (int n = 1; n <= qsoCount; ++n) {
    trace.clear();
    if (!call->hasFocus())
      call->setFocus(Qt::OtherFocusReason);
    // The operator's own band click now and then, at the start of a QSO.
    if (c.chance(0.05)) {
      auto* band = qobject_cast<QComboBox*>(form->field(EntryField::Band));
      const int b = c.uniform(0, 1);
      band->setCurrentIndex(b);
      emit band->activated(b);
      trace << QStringLiteral("band click %1").arg(b);
      Pump(5);
    }
    if (c.chance(0.1)) {
      const int message = c.uniform(0, 7);
      Key(Qt::Key_F1 + message, Qt::ControlModifier);
      trace << QStringLiteral("Ctrl+F%1").arg(message + 1);
      between();
    }
    QString callText;
    do {
      callText = QStringLiteral("OE%1%2%3%4")
                     .arg(c.uniform(1, 9))
                     .arg(QChar(QLatin1Char('A' + c.uniform(0, 25))))
                     .arg(QChar(QLatin1Char('A' + c.uniform(0, 25))))
                     .arg(QChar(QLatin1Char('A' + c.uniform(0, 25))));
    } while (!calls.insert(callText).second);
    const QString districtText = districts[c.uniform(0, int(districts.size()) - 1)];
    // The field is empty or holds the "OE" prefill.
    if (!call->text().isEmpty() && call->text() != QStringLiteral("OE"))
      differ(n, QStringLiteral("the callsign field holds \"%1\" before typing").arg(call->text()));
    typeText(call->text() == QStringLiteral("OE") ? callText.mid(2) : callText);
    trace << callText;
    if (c.chance(0.1)) {
      Key(Qt::Key_Escape);
      trace << QStringLiteral("Esc");
      between();
    }
    for (int i = 0; i < 3; ++i) {
      Key(Qt::Key_Tab);
      trace << QStringLiteral("Tab->%1").arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                         : QStringLiteral("-"));
      between();
    }
    if (QApplication::focusWidget() != district && QApplication::focusWidget() != district->lineEdit())
      differ(n, QStringLiteral("Tab did not reach the district but %1 (%2)")
                    .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-"),
                         QApplication::focusWidget() && QApplication::focusWidget()->parentWidget()
                             ? QApplication::focusWidget()->parentWidget()->objectName()
                             : QString()));
    typeText(districtText);

    // Enter once the program has read where the rig is.
    const long long hz = rig.frequency();
    const QString rigMode = rig.mode();
    const int band = FrequenzLogic::BandOf(hz);
    const QString bandText = band == 0   ? QStringLiteral("40m")
                             : band == 1 ? QStringLiteral("80m")
                                         : QStringLiteral("30m");
    const QString mode = rigMode == QLatin1String("CW") ? QStringLiteral("CW") : QStringLiteral("SSB");
    if (!PumpUntil(
            [&] {
              return programRig->Frequency() == hz && form->fieldText(EntryField::Band) == bandText &&
                     form->fieldText(EntryField::Mode) == mode;
            },
            3000))
      differ(n, QStringLiteral("the window did not follow the rig to %1 Hz %2 (shows %3 %4; the program read %5 Hz, "
                               "mode %6, status %7)")
                    .arg(hz)
                    .arg(rigMode, form->fieldText(EntryField::Band), form->fieldText(EntryField::Mode))
                    .arg(programRig->Frequency())
                    .arg(FrequenzLogic::ModeLabel(programRig->RigMode()), programRig->StatusText()));
    const size_t before = s.store.Records.size();
    Key(Qt::Key_Return);
    Pump(1);
    if (s.store.Records.size() != before + 1) {
      differ(n, QStringLiteral("%1 %2 was not logged: \"%3\" (call \"%4\", district \"%5\", focus %6%7)")
                    .arg(callText, districtText, form->statusLine()->text(), call->text(), district->currentText(),
                         QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-"),
                         prompter.unexpected.isEmpty() ? QString()
                                                       : QStringLiteral(", box: ") + prompter.unexpected.back()));
      form->host().resetEntryLine();
      continue;
    }
    const QsoRecord& r = s.store.Records.back();
    const float khz = (FrequenzLogic::MhzText(band) + FrequenzLogic::KhzPiece(band, int(hz))).toFloat();
    const QString expected =
        QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(callText, districtText, bandText, mode, QString::number(khz), DefaultReport(mode));
    const QString got = QStringLiteral("%1 %2 %3m %4 %5 %6")
                            .arg(QString(r.Call), QString(r.District), QString::number(r.Band), QString(r.Mode),
                                 QString::number(r.FreqKhz), QString(r.RstSent));
    if (got != expected)
      differ(n, QStringLiteral("logged \"%1\", typed \"%2\"").arg(got, expected));
    if (!QString(r.Note).isEmpty())
      differ(n, QStringLiteral("note \"%1\"").arg(QString(r.Note)));
  }
  for (const QString& box : prompter.unexpected)
    differ(qsoCount, QStringLiteral("a box: %1").arg(box));
  if (bandWindow && rigExtension.frequenz())
    rigExtension.frequenz()->markClosingWithMain();
  form->close();
  form.reset();
  ::close(sink);
  return differences;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int runs = 1;
  int qsos = 200;
  std::optional<unsigned> seed;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--runs"))
      runs = args[i + 1].toInt();
    else if (args[i] == QLatin1String("--qsos"))
      qsos = args[i + 1].toInt();
    else if (args[i] == QLatin1String("--seed"))
      seed = args[i + 1].toUInt();
  }
  std::random_device device;
  int failed = 0;
  long long differences = 0;
  for (int run = 0; run < runs; ++run) {
    const unsigned s = seed ? *seed + unsigned(run) : device();
    QElapsedTimer t;
    t.start();
    const int d = RunDay(s, qsos);
    std::printf("run %d: seed %u, %d QSOs, %d differences, %.1f s\n", run + 1, s, qsos, d, t.elapsed() / 1000.0);
    std::fflush(stdout);
    differences += d;
    failed += d > 0;
  }
  std::printf("contestday: %d runs of %d QSOs, %d with differences, %lld differences in all\n", runs, qsos, failed,
              differences);
  EndRigThreads(failed > 0 ? 1 : 0);
  return failed > 0 ? 1 : 0;
}
