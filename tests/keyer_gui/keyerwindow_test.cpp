// The keyer in the real main window: keys typed into the entry line, the
// datagrams a UDP listener standing in for cwdaemon receives, the status row.
#include "keyer/keyersettings.h"
#include "keyer/ui/keyerextension.h"
#include "keyer/ui/keyersettingsdialog.h"
#include "rig/hamlibengine.h"
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"
#include "support/rigfixtures.h"
#include "support/udplistener.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A cwdaemon command: ESC and the rest.
QByteArray Esc(const char* rest) { return QByteArray(1, '\x1b') + rest; }

// Runs the real main window with the keyer extension, whose cwdaemon engine sends to the local
// UdpListener. Tests set autoCqSeconds, firstMessage or rig before calling start, because start
// reads them into the stored settings.
struct KeyerWindowTest : MainWindowFixture {
  // Collects each datagram the keyer sends; tests compare against everything received since the
  // last clear.
  UdpListener daemon;
  // The rig of the rig engine (none unless a test sets one).
  RigConfig rig;
  std::unique_ptr<HamlibEngine> rigEngine;
  // The rig engine is built only when the keyer first asks for one, so a test that never needs a
  // rig leaves rigEngine null.
  KeyerExtension keyer{[this]() -> RigEngine& {
    if (!rigEngine)
      rigEngine = std::make_unique<HamlibEngine>(rig, RigConfig{}, RigTiming{50, 200, 300});
    return *rigEngine;
  }};

  // Written into the settings by start; 0 lets auto-CQ call again with no pause.
  int autoCqSeconds = 3;
  // Replaces the first message when set, so a test can pick a short text.
  QString firstMessage;

  // Band and Mode are set before the window starts, and an empty log is written for it to open.
  KeyerWindowTest() {
    setting(QStringLiteral("Band"), QStringLiteral("0"));
    setting(QStringLiteral("Mode"), QStringLiteral("1"));
    writeLog();
  }
  // form belongs to the base fixture, so it would outlive keyer, daemon and rigEngine. Closing it
  // here ends the window while they still exist.
  ~KeyerWindowTest() override {
    if (form) {
      form->close();
      form.reset();
    }
  }

  // Port 0 means the listener's port; any other port is used as given. Settings are written only
  // for an engine other than Off. For cwdaemon on the listener, start waits for the one speed
  // datagram the keyer sends at start and then clears it, so tests count from zero.
  void start(KeyerEngineKind engine, bool esm = false, int port = 0) {
    KeyerSettings k = KeyerSettings::Defaults();
    k.autoCqSeconds = autoCqSeconds;
    if (!firstMessage.isEmpty())
      k.messages[0] = firstMessage;
    k.engine = engine;
    k.host = QStringLiteral("127.0.0.1");
    k.port = port ? port : daemon.port();
    k.esm = esm;
    if (engine != KeyerEngineKind::Off)
      WriteKeyerSettings(s.settings, k);
    startWith({&keyer});
    if (engine == KeyerEngineKind::CwDaemon && port == 0) {
      // The speed at start.
      ASSERT_TRUE(WaitUntil([&] { return daemon.count() == 1; }));
      daemon.clear();
    }
  }
  // qobject_cast gives null if the call field is not a QLineEdit.
  QLineEdit* call() const { return qobject_cast<QLineEdit*>(form->field(EntryField::Call)); }
  QComboBox* district() const { return qobject_cast<QComboBox*>(form->field(EntryField::District)); }
  // Gives the call field focus first, so the keys arrive as they would from an operator.
  void type(const QString& text) {
    call()->setFocus();
    QTest::keyClicks(call(), text);
  }
  // Keys go to the call field unless another widget is named.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* w = nullptr) {
    QTest::keyClick(w ? w : call(), k, mods);
  }
  // Waits for at least n datagrams, then 50 ms more, so an extra datagram shows up and fails an
  // exact comparison. Returns everything since the last clear, which is why tests compare the
  // whole list or back().
  std::vector<QByteArray> waitFor(size_t n) {
    EXPECT_TRUE(WaitUntil([&] { return daemon.count() >= n; })) << daemon.count();
    WaitUntil([] { return false; }, 50);
    return daemon.datagrams();
  }
};

// The speed starts at 24 WPM. Each Ctrl+PageUp or Ctrl+PageDown steps it by 2 and sends ESC "2"
// with the new value: 24 to 26 ("226"), to 28 ("228"), back to 26 ("226"). The last value is
// stored as WPM.
TEST_F(KeyerWindowTest, MessagesTakeTheTypedEntryLineAndTheSpeedShowsInTheStatusRow) {
  start(KeyerEngineKind::CwDaemon);
  QSpinBox* speed = keyer.speedField();
  ASSERT_NE(speed, nullptr);
  EXPECT_TRUE(speed->isVisible());
  EXPECT_EQ(speed->text(), QStringLiteral("24 WPM"));

  type(QStringLiteral("oe1xyz"));
  key(Qt::Key_F2, Qt::ControlModifier);
  // The first message must be out before the second key, so the stop it causes is the second
  // datagram.
  waitFor(1);
  // From another field of the entry line the same.
  key(Qt::Key_F3, Qt::ControlModifier, form->field(EntryField::RstRcvd));
  key(Qt::Key_PageUp, Qt::ControlModifier);
  key(Qt::Key_PageUp, Qt::ControlModifier);
  key(Qt::Key_PageDown, Qt::ControlModifier);
  // The second message key stops the first message: it replaces it.
  EXPECT_EQ(waitFor(6),
            (std::vector<QByteArray>{"OE1XYZ 599 WI", Esc("4"), "TU OE3ABC", Esc("226"), Esc("228"), Esc("226")}));
  EXPECT_EQ(speed->text(), QStringLiteral("26 WPM"));
  EXPECT_EQ(s.settings.ReadNumber(kKeyerSection, QStringLiteral("WPM")), 26);
  // The keys typed nothing into the field, and the plain F-keys stay with the
  // windows they open.
  EXPECT_EQ(call()->text(), QStringLiteral("OE1XYZ"));
}

// Escape during sending sends the stop, ESC "4", and leaves both the call and the typed district
// as they were.
TEST_F(KeyerWindowTest, EscapeStopsSendingAndKeepsTheEntryLine) {
  start(KeyerEngineKind::CwDaemon);
  type(QStringLiteral("oe1xyz"));
  district()->setEditText(QStringLiteral("WI"));
  key(Qt::Key_F1, Qt::ControlModifier);
  waitFor(1);
  key(Qt::Key_Escape);
  EXPECT_EQ(waitFor(2).back(), Esc("4"));
  EXPECT_EQ(call()->text(), QStringLiteral("OE1XYZ"));
  EXPECT_EQ(district()->currentText(), QStringLiteral("WI"));
}

// With ESM on, Enter on an empty call sends CQ. With a call it sends the exchange but does not log
// yet, and shows no error. The next Enter logs, sends TU and empties the call field.
TEST_F(KeyerWindowTest, EnterSendsCqThenTheExchangeThenTuAndLogs) {
  start(KeyerEngineKind::CwDaemon, true);
  call()->setFocus();
  key(Qt::Key_Return);
  EXPECT_EQ(waitFor(1).back(), QByteArray("CQ KDRW OE3ABC OE3ABC TEST"));
  type(QStringLiteral("oe1xyz"));
  key(Qt::Key_Return);
  EXPECT_EQ(waitFor(2).back(), QByteArray("OE1XYZ 599 WI"));
  EXPECT_TRUE(s.store.Records.empty());
  EXPECT_TRUE(form->statusLine()->text().isEmpty()) << form->statusLine()->text().toStdString();
  district()->setEditText(QStringLiteral("NK"));
  key(Qt::Key_Return);
  ASSERT_EQ(s.store.Records.size(), 1u);
  EXPECT_EQ(s.store.Records[0].Call, QStringLiteral("OE1XYZ"));
  EXPECT_EQ(waitFor(3).back(), QByteArray("TU OE3ABC"));
  EXPECT_TRUE(call()->text().isEmpty());
}

// A district that was typed but is not valid makes Enter log nothing and show a message. No
// datagram arrives within 150 ms.
TEST_F(KeyerWindowTest, ARefusedQsoGetsNoTu) {
  start(KeyerEngineKind::CwDaemon, true);
  type(QStringLiteral("oe1xyz"));
  QTest::keyClicks(district()->lineEdit(), QStringLiteral("qq")); // typed, but no such district
  key(Qt::Key_Return);
  EXPECT_TRUE(s.store.Records.empty());
  EXPECT_FALSE(form->statusLine()->text().isEmpty());
  WaitUntil([] { return false; }, 150);
  EXPECT_EQ(daemon.count(), 0u);
}

// Eight message keys to a port nobody listens on, each followed by a typed letter. All eight
// letters reach the field, so sending never blocks typing. The status label's tooltip then names
// the host and port.
TEST_F(KeyerWindowTest, ADeadDaemonNeverHoldsTheTypingAndShowsInTheStatusLine) {
  const int dead = DeadUdpPort();
  start(KeyerEngineKind::CwDaemon, false, dead);
  call()->setFocus();
  for (int i = 0; i < 8; ++i) {
    key(Qt::Key_F1, Qt::ControlModifier);
    QTest::keyClick(call(), Qt::Key_A);
  }
  EXPECT_EQ(call()->text(), QStringLiteral("AAAAAAAA"));
  QLabel* status = keyer.statusLabel();
  ASSERT_TRUE(WaitUntil([&] { return status->toolTip().contains(QStringLiteral("nicht erreichbar")); }));
  EXPECT_EQ(status->toolTip(), QStringLiteral("cwdaemon auf 127.0.0.1:%1 ist nicht erreichbar!").arg(dead));
  // Typing leaves it; the next message key clears it.
  QTest::keyClick(call(), Qt::Key_B);
  EXPECT_FALSE(status->toolTip().isEmpty());
}

// The rig server never answers. Eight message keys with letters between them still let all letters
// through. The next key reports an error with the "Keyer: " prefix, and the rig is not online.
TEST_F(KeyerWindowTest, AHungRigNeverHoldsTheTypingAndShowsInTheStatusLine) {
  SilentServer hung;
  rig = {2, hung.address(), 0};
  start(KeyerEngineKind::Hamlib);
  call()->setFocus();
  for (int i = 0; i < 8; ++i) {
    key(Qt::Key_F2, Qt::ControlModifier);
    QTest::keyClick(call(), Qt::Key_B);
  }
  key(Qt::Key_Escape);
  EXPECT_EQ(call()->text(), QStringLiteral("BBBBBBBB"));
  key(Qt::Key_F2, Qt::ControlModifier);
  EXPECT_TRUE(keyer.statusText().startsWith(QStringLiteral("Keyer: "))) << keyer.statusText().toStdString();
  EXPECT_NE(rigEngine->FirstRig()->ConnectionStatus(), RigOnline);
}

// Mode 0 is SSB, where messages need a rig. With none set up, the keyer says so and nothing goes
// to the daemon.
TEST_F(KeyerWindowTest, SsbWithoutARigSaysWhyAndSendsNothing) {
  start(KeyerEngineKind::CwDaemon);
  form->host().chooseMode(0);
  type(QStringLiteral("oe1xyz"));
  key(Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(keyer.statusText(), QStringLiteral("Keyer: Kein Transceiver eingerichtet"));
  WaitUntil([] { return false; }, 100);
  EXPECT_EQ(daemon.count(), 0u);
}

// With the keyer off, its widgets are hidden and no rig engine is built. Ctrl+F1 and Escape leave
// the call field alone, Enter logs as usual, and nothing is sent.
TEST_F(KeyerWindowTest, OffTheKeysAreTheEntryLinesAsBefore) {
  start(KeyerEngineKind::Off);
  // Nothing of the keyer shows: the window is as without it.
  EXPECT_FALSE(keyer.speedField()->isVisible());
  EXPECT_FALSE(keyer.messageBar()->isVisible());
  EXPECT_FALSE(keyer.statusLabel()->isVisible());
  EXPECT_EQ(rigEngine, nullptr);
  type(QStringLiteral("oe1xyz"));
  key(Qt::Key_F1, Qt::ControlModifier);
  key(Qt::Key_Escape);
  EXPECT_EQ(call()->text(), QStringLiteral("OE1XYZ"));
  district()->setEditText(QStringLiteral("NK"));
  key(Qt::Key_Return);
  EXPECT_EQ(s.store.Records.size(), 1u);
  WaitUntil([] { return false; }, 100);
  EXPECT_EQ(daemon.count(), 0u);
}

// The single-shot timer runs inside the dialog's modal loop, so the dialog can be found as the
// active modal widget. Port 0 is refused with a message box and the dialog stays open. Engine
// index 2 is read back below as CwDaemon.
TEST_F(KeyerWindowTest, TheDialogStoresTheSettingsAndTheKeyerFollows) {
  start(KeyerEngineKind::Off);
  QAction* action = form->menuAction(QStringLiteral("&Keyer..."));
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<KeyerSettingsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->engineBox()->setCurrentIndex(2);
    dialog->portEdit()->setText(QStringLiteral("0"));
    prompter.expect(QStringLiteral("Ungültiger Port eingegeben!"), Answer::Ok);
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    dialog->hostEdit()->setText(QStringLiteral("127.0.0.1"));
    dialog->portEdit()->setText(QString::number(daemon.port()));
    dialog->wpmEdit()->setText(QStringLiteral("30"));
    dialog->messageEdit(4)->setText(QStringLiteral("{CALL} {CALL}"));
    dialog->accept();
  });
  // trigger returns only after the dialog closes, so the settings read next are the accepted ones.
  action->trigger();
  const KeyerSettings k = ReadKeyerSettings(s.settings);
  EXPECT_EQ(k.engine, KeyerEngineKind::CwDaemon);
  EXPECT_EQ(k.wpm, 30);
  ASSERT_NE(keyer.keyer(), nullptr);
  type(QStringLiteral("oe1xyz"));
  key(Qt::Key_F5, Qt::ControlModifier);
  // Message edit 4 belongs to Ctrl+F5. The new keyer first sends its speed of 30 as "230", then
  // the message with the call filled in.
  EXPECT_EQ(waitFor(2), (std::vector<QByteArray>{Esc("230"), "OE1XYZ OE1XYZ"}));
  EXPECT_EQ(keyer.speedField()->text(), QStringLiteral("30 WPM"));
}

// The two earlier QSOs are on 80 m, so typing their calls on this band fills in their districts.
// With ESM, Enter sends the exchange and logs nothing, which leaves the count at the two earlier
// QSOs.
TEST_F(KeyerWindowTest, EnterSendsTheExchangeForACallInTheLogAndThenTheDistrictIsTyped) {
  // OE1XYZ worked on 80 m: on 40 m the dupe check fills in its district.
  writeLog({Qso(QStringLiteral("OE1XYZ"), 80, QStringLiteral("NK"), QStringLiteral("05:10:00")),
            Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("ES"), QStringLiteral("05:11:00"))});
  start(KeyerEngineKind::CwDaemon, true);
  type(QStringLiteral("oe1xyz"));
  ASSERT_EQ(district()->currentText(), QStringLiteral("NK"));
  key(Qt::Key_Return);
  EXPECT_EQ(waitFor(1).back(), QByteArray("OE1XYZ 599 WI"));
  EXPECT_EQ(s.store.Records.size(), 2u);
  // The cursor waits in the district; what the operator types there is logged.
  EXPECT_TRUE(district()->lineEdit()->hasFocus());
  // Keys go to whatever has focus, which the previous check showed is the district.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kl"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The new QSO is the third record, and it carries the typed "KL", not the filled-in "NK".
  ASSERT_EQ(s.store.Records.size(), 3u);
  EXPECT_EQ(s.store.Records[2].District, QStringLiteral("KL"));
  EXPECT_EQ(waitFor(2).back(), QByteArray("TU OE3ABC"));

  // With the exchange sent, Enter takes the district the dupe check filled in.
  type(QStringLiteral("oe1abc"));
  // This time the filled-in district is kept: Enter sends the exchange, and the next Enter logs
  // "ES".
  ASSERT_EQ(district()->currentText(), QStringLiteral("ES"));
  key(Qt::Key_Return);
  EXPECT_EQ(waitFor(3).back(), QByteArray("OE1ABC 599 WI"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(s.store.Records.size(), 4u);
  EXPECT_EQ(s.store.Records[3].District, QStringLiteral("ES"));
}

// The logged QSO is on 40 m in SSB, so the same call in SSB is a dupe.
TEST_F(KeyerWindowTest, EscapeStopsSendingFromAnywhereInTheWindowAndAKeyerRefusalKeepsTheDupeWarning) {
  writeLog(
      {Qso(QStringLiteral("OE1XYZ"), 40, QStringLiteral("NK"), QStringLiteral("05:10:00"), QStringLiteral("SSB"))});
  start(KeyerEngineKind::CwDaemon);
  key(Qt::Key_F1, Qt::ControlModifier);
  waitFor(1);
  // From the log grid.
  form->gridView()->setFocus();
  QTest::keyClick(form->gridView(), Qt::Key_Escape);
  // Escape works even with focus in the log grid, giving the stop as the second datagram.
  EXPECT_EQ(waitFor(2).back(), Esc("4"));

  // A dupe in SSB, and the keyer's refusal beside it (no rig for the voice
  // memories): the dupe warning stays.
  form->host().chooseMode(0);
  type(QStringLiteral("oe1xyz"));
  const QString dupe = form->statusLine()->text();
  ASSERT_FALSE(dupe.isEmpty());
  // The refusal goes to the keyer's own status label, so the dupe warning in the status line is
  // unchanged.
  key(Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(keyer.statusText(), QStringLiteral("Keyer: Kein Transceiver eingerichtet"));
  EXPECT_TRUE(keyer.statusLabel()->isVisible());
  EXPECT_EQ(form->statusLine()->text(), dupe);
}

// The bar must sit between the entry line and the status row by y position. It has one button per
// message, kKeyerMessageCount in all.
TEST_F(KeyerWindowTest, TheMessageBarShowsTheNamesMarksWhatIsSentAndSendsOnAClick) {
  start(KeyerEngineKind::CwDaemon);
  QWidget* bar = keyer.messageBar();
  ASSERT_TRUE(bar->isVisible());
  // Under the entry line, above the status row.
  EXPECT_LT(bar->mapTo(form.get(), QPoint()).y(), form->statusLine()->mapTo(form.get(), QPoint()).y());
  EXPECT_GT(bar->mapTo(form.get(), QPoint()).y(), call()->mapTo(form.get(), QPoint()).y());
  QStringList names;
  for (int i = 0; i < kKeyerMessageCount; ++i)
    names << keyer.messageButton(i)->text();
  EXPECT_EQ(names, (QStringList{"CQ", "Exch", "TU", "My", "Call", "AGN", "MyBZ", "QRZ"}));

  type(QStringLiteral("oe1xyz"));
  // A click sends like the key: the button being sent gets the "sending" property, the others do
  // not, and focus goes back to the call field.
  QTest::mouseClick(keyer.messageButton(1), Qt::LeftButton);
  EXPECT_EQ(waitFor(1).back(), QByteArray("OE1XYZ 599 WI"));
  EXPECT_TRUE(keyer.messageButton(1)->property("sending").toBool());
  EXPECT_FALSE(keyer.messageButton(0)->property("sending").toBool());
  // The click left the cursor in the entry line.
  EXPECT_TRUE(call()->hasFocus());
  // Stopping clears the mark.
  key(Qt::Key_Escape);
  EXPECT_FALSE(keyer.messageButton(1)->property("sending").toBool());

  // Ctrl+F9 sends the last message again.
  key(Qt::Key_F9, Qt::ControlModifier);
  // Three datagrams: the exchange, the stop from Escape, and the exchange again.
  EXPECT_EQ(waitFor(3).back(), QByteArray("OE1XYZ 599 WI"));
}

TEST_F(KeyerWindowTest, AutoCqRepeatsUntilAKeyIsTypedAndTheSpeedCanBeTyped) {
  autoCqSeconds = 0;
  firstMessage = QStringLiteral("CQ");
  start(KeyerEngineKind::CwDaemon);
  // At 50 WPM each CQ is short; clear drops the speed datagram this sends.
  keyer.keyer()->setWpm(50);
  daemon.clear();
  call()->setFocus();
  // Ctrl+Shift+F1 starts auto-CQ. With a 0 s pause, a second CQ should follow within 10 s.
  key(Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(keyer.autoCqRunning());
  // Calls CQ again after the first one was keyed.
  EXPECT_TRUE(WaitUntil([&] { return daemon.count() >= 2; }, 10000));
  // One typed key stops auto-CQ and still reaches the field. Nothing more may arrive within a
  // second, longer than one CQ takes at this speed.
  QTest::keyClick(call(), Qt::Key_A);
  EXPECT_FALSE(keyer.autoCqRunning());
  const size_t sent = daemon.count();
  WaitUntil([] { return false; }, 1000); // "CQ" at 50 WPM takes 0.4 s
  EXPECT_GE(sent, 2u);
  EXPECT_EQ(daemon.count(), sent);
  EXPECT_EQ(call()->text(), QStringLiteral("A"));

  // The speed typed into its field.
  daemon.clear();
  QSpinBox* speed = keyer.speedField();
  speed->setFocus();
  // Selecting first makes "32" replace the old value. Enter sends it as "232", stores it, and
  // returns focus to the call field.
  speed->selectAll();
  QTest::keyClicks(speed, QStringLiteral("32"));
  QTest::keyClick(speed, Qt::Key_Return);
  EXPECT_EQ(waitFor(1).back(), Esc("232"));
  EXPECT_EQ(keyer.keyer()->wpm(), 32);
  EXPECT_EQ(s.settings.ReadNumber(kKeyerSection, QStringLiteral("WPM")), 32);
  EXPECT_TRUE(call()->hasFocus());
}

// The previews use the entry line's call. Cut index 1 turns 599 into 5NN and is stored as
// CutNumbers::Nine. A text with "+", an unknown field and "€" is listed as unsendable.
TEST_F(KeyerWindowTest, TheDialogShowsNamesPreviewsWhatCannotBeKeyedAndTests) {
  start(KeyerEngineKind::CwDaemon);
  type(QStringLiteral("oe1xyz"));
  QAction* action = form->menuAction(QStringLiteral("&Keyer..."));
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<KeyerSettingsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameEdit(0)->text(), QStringLiteral("CQ"));
    // Filled from the entry line.
    EXPECT_EQ(dialog->previewLabel(1)->text(), QStringLiteral("→ OE1XYZ 599 WI"));
    dialog->cutBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog->previewLabel(1)->text(), QStringLiteral("→ OE1XYZ 5NN WI"));
    dialog->messageEdit(5)->setText(QStringLiteral("AGN+ {FOO} 73 €"));
    EXPECT_EQ(dialog->previewLabel(5)->text(), QStringLiteral("Kann nicht gesendet werden: + {FOO} €"));
    // "Testen" sends the text as it stands in the dialog.
    dialog->messageEdit(4)->setText(QStringLiteral("{CALL} TEST"));
    // The test button sends the edited text at once, before accept.
    dialog->testButton(4)->click();
    dialog->nameEdit(4)->setText(QStringLiteral("Rufz"));
    dialog->voiceEdit(0)->setText(QStringLiteral("CQ Contest"));
    dialog->accept();
  });
  action->trigger();
  // The test went out, then the keyer of the new settings set its speed.
  EXPECT_EQ(waitFor(2), (std::vector<QByteArray>{"OE1XYZ TEST", Esc("224")}));
  const KeyerSettings k = ReadKeyerSettings(s.settings);
  EXPECT_EQ(k.names[4], QStringLiteral("Rufz"));
  EXPECT_EQ(k.voiceTexts[0], QStringLiteral("CQ Contest"));
  EXPECT_EQ(k.cut, CutNumbers::Nine);
  EXPECT_EQ(keyer.messageButton(4)->text(), QStringLiteral("Rufz"));
  // Cut numbers from now on.
  key(Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(waitFor(3).back(), QByteArray("OE1XYZ 5NN WI"));
}

} // namespace
