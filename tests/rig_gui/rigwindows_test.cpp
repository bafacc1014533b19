// The rig-control window and the band window against real rigs: the dummy rig
// in-process, a rigctld moved with rigctl, and a server that never answers.
#include "core/errorbox.h"
#include "rig/hamlibengine.h"
#include "rig/ui/frequenz.h"
#include "rig/ui/transceiver.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/rigfixtures.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Passed as the timing of every HamlibEngine in this file, so all tests share one set of rig
// timings.
constexpr RigTiming kFast{50, 200, 300};

// Fixture for the window tests. Members are built in declaration order, so the prompter and the
// clock exist before the Session that takes them. The constructor body then points the session's
// settings at a file in a fresh temporary folder, so every test starts with empty settings.
struct RigWindowTest : ::testing::Test {
  ScriptedPrompter prompter;
  FakeClock clock;
  TempFolder dir;
  Session s{prompter, clock};

  // The INI file lives in the test's own temporary folder, so a window's writes on close can be
  // read back with setting() and do not leak into other tests.
  RigWindowTest() { s.settings = SettingsFile(dir.path(QStringLiteral("VelkaKDRZ.INI")), prompter); }
  // Reads one key back from the session's settings, for example a band frequency a window stored
  // when it closed.
  QString setting(const char* section, const char* key) const {
    return s.settings.ReadText(QLatin1String(section), QLatin1String(key));
  }
  // Used before a window is built, so the window finds the value when it reads its settings.
  void set(const char* section, const char* key, const QString& value) const {
    s.settings.WriteText(QLatin1String(section), QLatin1String(key), value);
  }
  // Looks a child widget up by object name. A missing one records a failure that names the widget,
  // and null is still returned.
  template <typename T> static T* child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
  }
  // The windows expose their status, display and mode texts as QLabel children with these object
  // names.
  static QString text(QWidget* w, const char* name) { return child<QLabel>(w, QLatin1String(name))->text(); }
};

// Tests wait for this before building a window, so the window's first status is known.
bool Online(const Rig& r) { return r.ConnectionStatus() == RigOnline; }

// Whether a closed window (deleted on close) is gone.
template <typename T> bool Gone(const QPointer<T>& w) {
  // Deletion on close is deferred. Flushing the DeferredDelete events lets the QPointer turn null,
  // while a window that refused to close stays non-null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return w.isNull();
}

// --- Frequenz ---------------------------------------------------------------------

TEST_F(RigWindowTest, BandWindowFollowsRigctld) {
  // A rigctld process for this test. The engine connects to its address, and rigctl() on the same
  // object moves the rig from outside the program.
  Rigctld rigctld;
  HamlibEngine engine({2, rigctld.address(), 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  // Held in a QPointer because the window deletes itself on close, which Gone() checks at the end.
  QPointer<Frequenz> w = new Frequenz(s, engine);
  w->show();
  std::vector<int> bands, modes;
  // Records the band switches the window reports to the main window and the main modes it reads
  // from the rig.
  QObject::connect(w, &Frequenz::bandSelected, [&](int b) { bands.push_back(b); });
  QObject::connect(w, &Frequenz::mainModeFromRig, [&](int m) { modes.push_back(m); });
  EXPECT_TRUE(w->rigPanelVisible());
  EXPECT_EQ(text(w, "status"), QStringLiteral("ONLINE"));

  // The rig moves to 3 512 345 Hz in LSB.
  ASSERT_EQ(rigctld
                .rigctl({QStringLiteral("F"), QStringLiteral("3512345"), QStringLiteral("M"), QStringLiteral("LSB"),
                         QStringLiteral("0")})
                .exitCode,
            0);
  // The display groups the Hz value in threes with dots: 3512345 becomes "3.512.345".
  ASSERT_TRUE(WaitUntil(
      [&] { return text(w, "display") == QStringLiteral("3.512.345") && text(w, "mode") == QStringLiteral("LSB"); }));
  // Field khz1 belongs to 80 m and shows the kHz digits below the MHz: 3 512 345 Hz is 3512 kHz,
  // shown as "512".
  EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("khz1"))->text(), QStringLiteral("512"));
  EXPECT_TRUE(child<QRadioButton>(w, QStringLiteral("band1"))->isChecked());
  EXPECT_EQ(bands, std::vector<int>{1});
  ASSERT_FALSE(modes.empty());
  // LSB is reported as main mode 0, the same index that followMainBand(0, 0) later turns back into
  // LSB.
  EXPECT_EQ(modes.back(), 0);
  // QRG80 takes the rig's frequency while the rig is on 80 m. qsoKhz drops the Hz part: 3512345
  // becomes 3512.0.
  EXPECT_EQ(w->QRG80(), 3512345);
  EXPECT_EQ(w->qsoKhz(1), 3512.0f);

  // 14.2 MHz: only the display and the mode label change.
  bands.clear();
  // A second move, to a frequency that belongs to neither band field.
  ASSERT_EQ(rigctld
                .rigctl({QStringLiteral("F"), QStringLiteral("14200000"), QStringLiteral("M"), QStringLiteral("USB"),
                         QStringLiteral("0")})
                .exitCode,
            0);
  ASSERT_TRUE(WaitUntil(
      [&] { return text(w, "display") == QStringLiteral("14.200.000") && text(w, "mode") == QStringLiteral("USB"); }));
  // 14 200 000 Hz matches no band, so no bandSelected is emitted, band1 stays checked and QRG80
  // keeps the 80 m reading.
  EXPECT_TRUE(bands.empty());
  EXPECT_TRUE(child<QRadioButton>(w, QStringLiteral("band1"))->isChecked());
  EXPECT_EQ(w->QRG80(), 3512345);

  // Beyond 32 bits: shown as it is, and no band (4 302 017 296 is 7 050 000
  // plus 2^32).
  ASSERT_EQ(rigctld.rigctl({QStringLiteral("F"), QStringLiteral("4302017296")}).exitCode, 0);
  // The MHz part widens to four digits instead of wrapping: 4 302 017 296 Hz is shown as
  // "4302.017.296".
  ASSERT_TRUE(WaitUntil([&] { return text(w, "display") == QStringLiteral("4302.017.296"); }));
  EXPECT_TRUE(bands.empty());
  EXPECT_TRUE(child<QRadioButton>(w, QStringLiteral("band1"))->isChecked());
  // The value modulo 2^32 would be 7 050 000, but it is not taken as a 40 m reading: QRG40 and
  // khz0 keep 7 000 000.
  EXPECT_EQ(w->QRG40(), 7000000);
  EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("khz0"))->text(), QStringLiteral("000"));

  // The main window switches to 40 m SSB while the rig is in USB: QRG40 in LSB.
  w->followMainBand(0, 0);
  // followMainBand moves the rig but emits no bandSelected, so the main window is not told about a
  // change it asked for itself.
  EXPECT_TRUE(bands.empty()); // no echo back to the main window
  // Band index 0 with main mode 0 sends QRG40 (7 000 000) in LSB, even though the rig was in USB
  // before.
  ASSERT_TRUE(WaitUntil([&] { return rigctld.frequency() == 7000000 && rigctld.mode() == QStringLiteral("LSB"); }));

  // Main window mode CW: CW-U, also from CW-L.
  ASSERT_EQ(rigctld.rigctl({QStringLiteral("M"), QStringLiteral("CWR"), QStringLiteral("0")}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return text(w, "mode") == QStringLiteral("CW"); }));
  w->SetMode(1);
  EXPECT_TRUE(WaitUntil([&] { return rigctld.mode() == QStringLiteral("CW"); }));

  // With a rig connected, closing asks whether to close anyway. Yes lets the window close.
  prompter.expectContaining(QStringLiteral("Soll das Fenster trotzdem geschlossen werden?"), Answer::Yes);
  w->close();
  EXPECT_TRUE(Gone(w));
  // Closing writes both band frequencies, in Hz, to the Frequenz section.
  EXPECT_EQ(setting("Frequenz", "BQRG80"), QStringLiteral("3512345"));
  EXPECT_EQ(setting("Frequenz", "BQRG40"), QStringLiteral("7000000"));
}

TEST_F(RigWindowTest, BandWindowGoesOfflineBlinksAndComesBack) {
  Rigctld rigctld;
  HamlibEngine engine({2, rigctld.address(), 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  QPointer<Frequenz> w = new Frequenz(s, engine);
  w->show();
  ASSERT_EQ(text(w, "status"), QStringLiteral("ONLINE"));

  // Stopping rigctld drops the connection. The window then shows OFFLINE with a tooltip, beeps and
  // starts blinking the status label.
  rigctld.stop();
  ASSERT_TRUE(WaitUntil([&] { return text(w, "status") == QStringLiteral("OFFLINE"); }));
  EXPECT_EQ(child<QLabel>(w, QStringLiteral("status"))->toolTip(),
            QStringLiteral("Verbindung zu Transceiver unterbrochen!"));
  EXPECT_GE(prompter.beeps, 1);
  EXPECT_TRUE(w->blinkActive());
  // 40 ticks of 500 ms, then the timer is off and the label stays red.
  int ticks = 0;
  // blinkTick is driven by hand instead of waiting for the timer. The cap of 100 keeps the loop
  // finite if blinking never stopped.
  while (w->blinkActive() && ticks < 100) {
    w->blinkTick();
    ++ticks;
  }
  // 41 calls against a counter of 40: the last call ends the blinking, and the label is left red.
  EXPECT_EQ(ticks, 41);
  EXPECT_EQ(w->blink().counter(), 40);
  EXPECT_EQ(child<QLabel>(w, QStringLiteral("status"))->palette().color(QPalette::Window), QColor(Qt::red));

  // rigctld restarts on the same address. The 8000 ms limit gives the engine time to reconnect.
  ASSERT_TRUE(rigctld.start());
  ASSERT_TRUE(WaitUntil([&] { return text(w, "status") == QStringLiteral("ONLINE"); }, 8000));
  // Coming back online resets the blink counter to 0 and stops the blinking.
  EXPECT_EQ(w->blink().counter(), 0);
  EXPECT_FALSE(w->blinkActive());
  // Marked as closing together with the main window, so the close question is skipped and nothing
  // needs to be scripted on the prompter.
  w->markClosingWithMain(); // no question
  w->close();
}

TEST_F(RigWindowTest, BandWindowWithoutRigIsAPlainEditor) {
  set("Frequenz", "BQRG40", QStringLiteral("7012345"));
  // Empty rig configs mean no rig. The rig panel is hidden, but the window still registers itself
  // as open.
  HamlibEngine engine({}, {}, kFast);
  QPointer<Frequenz> w = new Frequenz(s, engine);
  w->show();
  EXPECT_FALSE(w->rigPanelVisible());
  EXPECT_TRUE(s.windows.isOpen(WindowId::FrequenzForm));
  QLineEdit* khz40 = child<QLineEdit>(w, QStringLiteral("khz0"));
  EXPECT_EQ(khz40->text(), QStringLiteral("012"));

  // Only digits; typing 050 logs 7050 kHz and leaves QRG40.
  khz40->setFocus();
  khz40->selectAll();
  // The field accepts digits only. "x" and "a" are dropped, and "050" replaces the selected "012".
  // qsoKhz reads 7050 kHz from the field, while QRG40 keeps its stored value.
  QTest::keyClicks(khz40, QStringLiteral("0x5a0"));
  EXPECT_EQ(khz40->text(), QStringLiteral("050"));
  EXPECT_EQ(w->qsoKhz(0), 7050.0f);
  EXPECT_EQ(w->QRG40(), 7012345);
  // Entering the 80 m field chooses its band.
  std::vector<int> bands;
  QObject::connect(w, &Frequenz::bandChosen, [&](int b) { bands.push_back(b); });
  // The window must be active for the focus change to reach the 80 m field, which then emits
  // bandChosen(1).
  QApplication::setActiveWindow(w);
  child<QLineEdit>(w, QStringLiteral("khz1"))->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(bands, std::vector<int>{1});

  // Without a rig FreqALT and SetMode do nothing, and closing asks nothing.
  w->followMainBand(2, 0);
  w->SetMode(1);
  w->close();
  EXPECT_TRUE(Gone(w));
  // Closing unregisters the window and writes QRG40 back unchanged, since typing does not alter
  // it.
  EXPECT_FALSE(s.windows.isOpen(WindowId::FrequenzForm));
  EXPECT_EQ(setting("Frequenz", "BQRG40"), QStringLiteral("7012345"));
}

TEST_F(RigWindowTest, BandWindowCloseQuestionKeepsItOpenUnlessYes) {
  // Config 1 with no address is the in-process dummy rig, so the rig panel shows without any
  // server running.
  HamlibEngine engine({1, {}, 0}, {}, kFast);
  QPointer<Frequenz> w = new Frequenz(s, engine);
  w->show();
  ASSERT_TRUE(w->rigPanelVisible());
  // No and Cancel both keep the window open. The full text, icon and buttons of the question are
  // checked each time.
  for (Answer a : {Answer::No, Answer::Cancel}) {
    prompter.expect(QStringLiteral("Wenn dieses Fenster geschlossen wird, kann die aktuelle QRG nicht mehr aus dem "
                                   "Transceiver ausgelesen werden.Es wird somit nur die Default-QRG ins Log "
                                   "geschrieben!\n\nSoll das Fenster trotzdem geschlossen werden?"),
                    a, Icon::Information, Buttons::YesNoCancel);
    w->close();
    ASSERT_FALSE(Gone(w));
  }
  // Only Yes lets the window close.
  prompter.expectContaining(QStringLiteral("trotzdem"), Answer::Yes);
  w->close();
  EXPECT_TRUE(Gone(w));
}

TEST_F(RigWindowTest, HungRigTurnsOfflineWhileTheWindowKeepsTakingKeys) {
  // A server that accepts the connection but never answers, so the rig never comes online.
  SilentServer silent;
  HamlibEngine engine({2, silent.address(), 0}, {}, kFast);
  QPointer<Frequenz> w = new Frequenz(s, engine);
  w->show();
  EXPECT_TRUE(w->rigPanelVisible());
  EXPECT_EQ(text(w, "status"), QStringLiteral("OFFLINE"));
  QLineEdit* khz80 = child<QLineEdit>(w, QStringLiteral("khz1"));
  khz80->setFocus();
  khz80->selectAll();
  // Keys are taken while the rig's worker waits for an answer that never comes.
  for (QChar c : QStringLiteral("523")) {
    QTest::keyClicks(khz80, QString(c));
    QTest::qWait(150);
  }
  EXPECT_EQ(khz80->text(), QStringLiteral("523"));
  // "523" in the 80 m field gives 3523 kHz for the log.
  EXPECT_EQ(w->qsoKhz(1), 3523.0f);
  EXPECT_NE(engine.FirstRig()->ConnectionStatus(), RigOnline);
  w->markClosingWithMain();
  w->close();
}

TEST_F(RigWindowTest, BandWindowLogsWhatWasTypedUntilTheRigMovesAfterIt) {
  Rigctld rigctld;
  // The rig is set to 7 044 kHz LSB before the engine connects, so the first reading fills khz0
  // with "044".
  ASSERT_EQ(rigctld.rigctl({"F", "7044000", "M", "LSB", "0"}).exitCode, 0);
  HamlibEngine engine({2, rigctld.address(), 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  QPointer<Frequenz> w = new Frequenz(s, engine);
  w->show();
  QLineEdit* khz40 = child<QLineEdit>(w, QStringLiteral("khz0"));
  ASSERT_TRUE(WaitUntil([&] { return khz40->text() == QStringLiteral("044"); }));

  khz40->selectAll();
  QTest::keyClicks(khz40, QStringLiteral("050"));
  // Once typed, the field's value is what a QSO logs.
  EXPECT_EQ(w->qsoKhz(0), 7050.0f);
  // The rig changes its mode only: the field keeps what was typed.
  ASSERT_EQ(rigctld.rigctl({"M", "CW", "0"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return text(w, "mode") == QStringLiteral("CW"); }));
  EXPECT_EQ(khz40->text(), QStringLiteral("050"));
  EXPECT_EQ(w->qsoKhz(0), 7050.0f);
  EXPECT_EQ(w->QRG40(), 7044000);
  // A field without its three digits logs the band's default.
  khz40->selectAll();
  QTest::keyClicks(khz40, QStringLiteral("5"));
  // A single digit is not three, so qsoKhz yields no value and the band's default is logged
  // instead.
  EXPECT_EQ(w->qsoKhz(0), std::nullopt);
  // The rig moves after the typing: its frequency is the field's again.
  ASSERT_EQ(rigctld.rigctl({"F", "7012000"}).exitCode, 0);
  // A new frequency from the rig after the typing replaces the typed text.
  ASSERT_TRUE(WaitUntil([&] { return khz40->text() == QStringLiteral("012"); }));
  EXPECT_EQ(w->qsoKhz(0), 7012.0f);
  w->markClosingWithMain();
  w->close();
}

TEST_F(RigWindowTest, BandWindowRetriesARejectedReadAndLogsTheFieldsOnceTheRigIsSilent) {
  Rigctld rigctld;
  ASSERT_EQ(rigctld.rigctl({"F", "7011000", "M", "LSB", "0"}).exitCode, 0);
  // FaultProxy sits between the engine and rigctld and can replace the answers to chosen rigctld
  // commands.
  FaultProxy proxy(rigctld.port());
  HamlibEngine engine({2, proxy.address(), 0}, {}, kFast);
  QPointer<Frequenz> w = new Frequenz(s, engine);
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return text(w, "display") == QStringLiteral("7.011.000"); }));
  // Only the next "f" (get frequency) is answered with an error; the count of 1 limits it to one
  // reply.
  proxy.answer("f", "RPRT -9\n", 1);
  ASSERT_TRUE(WaitUntil([&] { return proxy.answered("f") == 1; }));
  // After the rejected read, polling retries, picks up the move to 3 555 kHz and stays ONLINE.
  ASSERT_EQ(rigctld.rigctl({"F", "3555000"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return text(w, "display") == QStringLiteral("3.555.000"); }));
  EXPECT_EQ(text(w, "status"), QStringLiteral("ONLINE"));
  EXPECT_EQ(w->qsoKhz(1), 3555.0f);

  // No frequency comes any more: OFFLINE, and a QSO takes the fields as shown,
  // not a reading from before.
  proxy.answer("f", "RPRT -9\n");
  ASSERT_TRUE(WaitUntil([&] { return text(w, "status") == QStringLiteral("OFFLINE"); }, 6000));
  ASSERT_EQ(rigctld.rigctl({"F", "3566000"}).exitCode, 0);
  // Once offline, the rig's move to 3 566 000 is never read. qsoKhz returns what the fields show:
  // 3555 and 7011.
  EXPECT_EQ(w->qsoKhz(1), 3555.0f);
  EXPECT_EQ(w->qsoKhz(0), 7011.0f);
  w->markClosingWithMain();
  w->close();
}

TEST_F(RigWindowTest, BandWindowNeverMakesALaterBandChangeWhenTheRigComesBack) {
  Rigctld rigctld;
  // rigctld starts stopped, so the window opens OFFLINE.
  rigctld.stop();
  HamlibEngine engine({2, rigctld.address(), 0}, {}, kFast);
  QPointer<Frequenz> w = new Frequenz(s, engine);
  // Shortens the start-up follow period to 200 ms. The 300 ms wait puts the band change after that
  // period.
  w->setStartupFollowMs(200);
  w->show();
  ASSERT_EQ(text(w, "status"), QStringLiteral("OFFLINE"));
  WaitUntil([] { return false; }, 300);
  // The main window changes band while the rig is away, after the start-up.
  w->followMainBand(1, 0);
  ASSERT_TRUE(rigctld.start());
  ASSERT_TRUE(WaitUntil([&] { return text(w, "status") == QStringLiteral("ONLINE"); }, 8000));
  // 400 ms more, so a late write would have reached rigctld before the check.
  WaitUntil([] { return false; }, 400);
  EXPECT_EQ(rigctld.frequency(), 145000000);
  EXPECT_EQ(rigctld.mode(), QStringLiteral("FM"));
  w->markClosingWithMain();
  w->close();
}

TEST_F(RigWindowTest, BandWindowReportsARefusedFrequencyAndRetriesIt) {
  Rigctld rigctld;
  FaultProxy proxy(rigctld.port());
  HamlibEngine engine({2, proxy.address(), 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  QPointer<Frequenz> w = new Frequenz(s, engine);
  w->show();
  // The next set-frequency is refused once. The error box is answered Retry, and the retry sends
  // 80 m's 3 500 000 again, which then succeeds.
  proxy.answer("F", "RPRT -9\n", 1);
  prompter.expectErrorBox(Answer::Retry, QStringLiteral("Der Transceiver hat die Frequenz nicht angenommen: "));
  w->followMainBand(1, 1);
  ASSERT_TRUE(WaitUntil([&] { return prompter.allShown(); }));
  EXPECT_TRUE(WaitUntil([&] { return rigctld.frequency() == 3500000; }));
  w->markClosingWithMain();
  w->close();
}

TEST_F(RigWindowTest, SwitchingToARigThatNeverAnsweredShowsNothingOfTheOtherRig) {
  Rigctld rigctld;
  SilentServer silent;
  // Rig 1 on rigctld and rig 2 on the silent server, which never answers.
  HamlibEngine engine({2, rigctld.address(), 0}, {2, silent.address(), 0}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  ASSERT_EQ(rigctld.rigctl({"F", "7012345", "M", "USB", "0"}).exitCode, 0);
  QPointer<Frequenz> f = new Frequenz(s, engine);
  f->show();
  QPointer<Transceiver> t = new Transceiver(s, engine);
  t->show();
  ASSERT_TRUE(WaitUntil([&] { return t->rig() != nullptr; }));
  ASSERT_TRUE(WaitUntil(
      [&] { return text(f, "display") == QStringLiteral("7.012.345") && text(t, "display") == "7.012.345"; }));
  EXPECT_EQ(text(f, "mode"), QStringLiteral("USB"));

  // Both windows switch to rig 2. After the events are processed, neither may still show rig 1's 7
  // 012 345 or USB. Frequenz shows "0000.000.000" with mode "RTTY", and Transceiver shows
  // "0.000.000".
  child<QRadioButton>(f, QStringLiteral("rig2"))->click();
  child<QPushButton>(t, QStringLiteral("rig2"))->click();
  QApplication::processEvents();
  EXPECT_EQ(text(f, "display"), QStringLiteral("0000.000.000"));
  EXPECT_EQ(text(f, "mode"), QStringLiteral("RTTY"));
  EXPECT_EQ(text(t, "display"), QStringLiteral("0.000.000"));
  f->markClosingWithMain();
  f->close();
  t->close();
}

// --- Transceiver ------------------------------------------------------------------

TEST_F(RigWindowTest, TransceiverReportsARefusedPttAndShowsTheRigReceiving) {
  // According to the expected box text, this rigctld refuses the PTT write with an
  // invalid-parameter error.
  Rigctld noPtt;
  HamlibEngine engine({2, noPtt.address(), 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  QPointer<Transceiver> w = new Transceiver(s, engine);
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return w->rig() != nullptr; }));
  QPushButton* ptt = child<QPushButton>(w, QStringLiteral("ptt"));
  ASSERT_TRUE(ptt->isEnabled());
  const QString refused = QStringLiteral("Der Transceiver hat PTT nicht angenommen: ungültiger Parameter");
  // Two boxes are scripted. Retry repeats the PTT write, which is refused again, and Cancel ends
  // the attempt.
  prompter.expect(ErrorBoxText(refused), Answer::Retry, Icon::Critical, Buttons::RetryCancel);
  prompter.expect(ErrorBoxText(refused), Answer::Cancel, Icon::Critical, Buttons::RetryCancel);
  ptt->click();
  // The button is checked at once on the click, before the rig answers. It unchecks and loses its
  // red style once the refusal is handled.
  EXPECT_TRUE(ptt->isChecked());
  ASSERT_TRUE(WaitUntil([&] { return !ptt->isChecked(); }));
  EXPECT_FALSE(ptt->styleSheet().contains(QStringLiteral("red")));
  EXPECT_TRUE(prompter.allShown());
  w->close();
}

TEST_F(RigWindowTest, TransceiverBandButtonTheRigRefusesGivesOneBox) {
  Rigctld rigctld;
  FaultProxy proxy(rigctld.port());
  HamlibEngine engine({2, proxy.address(), 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  QPointer<Transceiver> w = new Transceiver(s, engine);
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return w->rig() != nullptr; }));
  // Frequency and mode of the band memory: both refused, one box.
  proxy.answer("F", "RPRT -9\n");
  proxy.answer("M", "RPRT -9\n");
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Der Transceiver hat die Frequenz nicht angenommen: "));
  child<QPushButton>(w, QStringLiteral("band1"))->click();
  ASSERT_TRUE(WaitUntil([&] { return prompter.allShown() && proxy.answered("M") >= 1; }));
  // 200 ms more, so a second box would have shown up. The display stays on the rig's 145 MHz.
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(text(w, "display"), QStringLiteral("145.000.000"));
  w->close();
}

TEST_F(RigWindowTest, TransceiverNeverLeavesTheRigTransmitting) {
  // "-P RIG" makes rigctld key PTT through the rig, so rigctl "t" reports "1" while transmitting
  // and "0" while receiving.
  Rigctld rigctld({QStringLiteral("-P"), QStringLiteral("RIG")});
  HamlibEngine engine({2, rigctld.address(), 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  const auto keyed = [&] { return rigctld.rigctl({QStringLiteral("t")}).output; };
  QPointer<Transceiver> w = new Transceiver(s, engine);
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return w->rig() != nullptr; }));
  child<QPushButton>(w, QStringLiteral("ptt"))->click();
  ASSERT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("1"); }));
  // Closing the window must unkey the rig.
  w->close();
  EXPECT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("0"); }));
}

TEST_F(RigWindowTest, TransceiverQuickStepsGreyedButtonsAndItsHeightAfterDirectEntry) {
  set("Transceiver", "Step", QStringLiteral("3"));
  Rigctld rigctld;
  ASSERT_EQ(rigctld.rigctl({"F", "3512000"}).exitCode, 0);
  HamlibEngine engine({2, rigctld.address(), 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
  QPointer<Transceiver> w = new Transceiver(s, engine);
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return text(w, "display") == QStringLiteral("3.512.000"); }));

  // Ten clicks 30 ms apart move the rig by ten steps.
  QPushButton* up = child<QPushButton>(w, QStringLiteral("up"));
  // Clicks 30 ms apart. All ten must add up to 3 512 000 + 10 × 1 000 = 3 522 000, with none lost
  // or doubled.
  for (int i = 0; i < 10; ++i) {
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::qWait(30);
  }
  EXPECT_TRUE(WaitUntil([&] { return rigctld.frequency() == 3522000; })) << rigctld.frequency();
  // Another 300 ms and a second check, so a late extra step would be caught.
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(rigctld.frequency(), 3522000);

  // A disabled mode button ("Other" always; DIG-U and DIG-L on the dummy rig)
  // does not look like an enabled one.
  QPushButton* other = child<QPushButton>(w, QStringLiteral("mode8"));
  QPushButton* am = child<QPushButton>(w, QStringLiteral("mode6"));
  ASSERT_FALSE(other->isEnabled());
  ASSERT_TRUE(am->isEnabled());
  // Compares the pixel 3 px from the left edge at mid height of a disabled and an enabled mode
  // button.
  const QImage greyed = other->grab().toImage();
  const QImage enabled = am->grab().toImage();
  EXPECT_NE(greyed.pixelColor(3, greyed.height() / 2), enabled.pixelColor(3, enabled.height() / 2));

  // The window is as high as before once the direct entry closes.
  QCoreApplication::processEvents();
  const int height = w->height();
  // Clicking the display opens the direct entry, which makes the window taller. Escape closes it,
  // and the height must return to the measured value.
  QTest::mouseClick(child<QLabel>(w, QStringLiteral("display")), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_GT(w->height(), height);
  QTest::keyClick(child<QLineEdit>(w, QStringLiteral("entry")), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(w->height(), height);
  w->close();
}

TEST_F(RigWindowTest, TransceiverShowsAndSetsTheDummyRig) {
  set("Transceiver", "80BQRG", QStringLiteral("3900000"));
  set("Transceiver", "Step", QStringLiteral("3"));
  // Two dummy rigs in-process, each with its own frequency and mode.
  HamlibEngine engine({1, {}, 0}, {1, {}, 0}, kFast);
  Rig& rig1 = *engine.FirstRig();
  Rig& rig2 = *engine.SecondRig();
  ASSERT_TRUE(WaitUntil([&] { return Online(rig1) && Online(rig2); }));
  QPointer<Transceiver> w = new Transceiver(s, engine);
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return w->rig() != nullptr; }));
  EXPECT_EQ(w->logic().memories[1].frequency, 3500000);
  EXPECT_EQ(text(w, "display"), QStringLiteral("145.000.000"));
  EXPECT_EQ(text(w, "status"), QStringLiteral("Transceiver verbunden"));
  EXPECT_FALSE(child<QPushButton>(w, QStringLiteral("mode8"))->isEnabled());
  EXPECT_TRUE(child<QPushButton>(w, QStringLiteral("split"))->isEnabled());

  // Rig 1 is set directly, outside the window. The window follows it, marks mode3 (LSB) yellow and
  // stores mode index 3 in memory 1.
  rig1.setFrequency(3512000);
  rig1.setRigMode(ModeLsb);
  ASSERT_TRUE(WaitUntil([&] { return text(w, "display") == QStringLiteral("3.512.000"); }));
  ASSERT_TRUE(WaitUntil([&] { return w->logic().memories[1].modeIndex == 3; }));
  EXPECT_TRUE(
      child<QPushButton>(w, QStringLiteral("mode3"))->styleSheet().contains(QStringLiteral("yellow; color: black")));

  // Up with 1 kHz.
  child<QPushButton>(w, QStringLiteral("up"))->click();
  ASSERT_TRUE(WaitUntil([&] { return text(w, "display") == QStringLiteral("3.513.000"); }));

  // Rig 2's changes are not rig 1's.
  rig2.setFrequency(7010000);
  ASSERT_TRUE(WaitUntil([&] { return rig2.Frequency() == 7010000; }));
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(text(w, "display"), QStringLiteral("3.513.000"));

  // Direct entry: letters are not taken; Enter on an empty field is refused.
  QTest::mouseClick(child<QLabel>(w, QStringLiteral("display")), Qt::LeftButton);
  QLineEdit* entry = child<QLineEdit>(w, QStringLiteral("entry"));
  ASSERT_TRUE(entry->isVisible());
  EXPECT_FALSE(child<QPushButton>(w, QStringLiteral("up"))->isEnabled());
  EXPECT_EQ(entry->text(), QStringLiteral("3513000"));
  entry->clear();
  // Letters are filtered out. Return on the empty field shows the invalid-frequency box and closes
  // the entry without writing.
  QTest::keyClicks(entry, QStringLiteral("abc"));
  EXPECT_EQ(entry->text(), QString());
  prompter.expect(QStringLiteral("Ungültige Ferquenz eingegeben!"), Answer::Ok);
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_FALSE(entry->isVisible());
  EXPECT_TRUE(child<QPushButton>(w, QStringLiteral("up"))->isEnabled());
  QTest::mouseClick(child<QLabel>(w, QStringLiteral("display")), Qt::LeftButton);
  entry->clear();
  // A valid Hz value on Return is written to rig 1.
  QTest::keyClicks(entry, QStringLiteral("7025500"));
  QTest::keyClick(entry, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return text(w, "display") == QStringLiteral("7.025.500"); }));
  // Escape writes nothing.
  QTest::mouseClick(child<QLabel>(w, QStringLiteral("display")), Qt::LeftButton);
  // Escape discards the typed digit and writes nothing.
  QTest::keyClicks(entry, QStringLiteral("1"));
  QTest::keyClick(entry, Qt::Key_Escape);
  EXPECT_FALSE(entry->isVisible());

  // Band button 80: its memory (3 513 000 Hz, LSB).
  child<QPushButton>(w, QStringLiteral("band1"))->click();
  ASSERT_TRUE(WaitUntil([&] { return rig1.Frequency() == 3513000 && rig1.RigMode() == ModeLsb; }));

  // A mode button writes its mode.
  child<QPushButton>(w, QStringLiteral("mode0"))->click();
  ASSERT_TRUE(WaitUntil([&] { return rig1.RigMode() == ModeCwU; }));

  // Rig 2 chosen: its frequency, and RigNummer 1 stored.
  child<QPushButton>(w, QStringLiteral("rig2"))->click();
  EXPECT_EQ(text(w, "display"), QStringLiteral("7.010.000"));
  EXPECT_EQ(setting("EINSTELLUNGEN", "RigNummer"), QStringLiteral("1"));

  w->close();
  EXPECT_TRUE(Gone(w));
  // The 40 m memory holds rig 2's 7 010 000, the last 40 m reading before closing, not rig 1's 7
  // 025 500.
  EXPECT_EQ(setting("Transceiver", "80BQRG"), QStringLiteral("3513000"));
  EXPECT_EQ(setting("Transceiver", "80BMode"), QStringLiteral("3"));
  EXPECT_EQ(setting("Transceiver", "40BQRG"), QStringLiteral("7010000"));
}

TEST_F(RigWindowTest, TransceiverWithoutRigAsksAndCloses) {
  // Without a rig, the window asks whether to set one up. Yes emits settingsDialogRequested
  // exactly once, and the window closes itself.
  HamlibEngine engine({}, {}, kFast);
  int dialogs = 0;
  QObject::connect(&engine, &RigEngine::settingsDialogRequested, [&] { ++dialogs; });
  prompter.expectContaining(QStringLiteral("Möchtest du den Transceiver jetzt einrichten?"), Answer::Yes);
  QPointer<Transceiver> w = new Transceiver(s, engine);
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return Gone(w); }));
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(s.windows.isOpen(WindowId::TransceiverForm));
}

} // namespace
