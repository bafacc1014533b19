// The keyer in the real main window: keys typed into the entry line, the
// datagrams a UDP listener standing in for cwdaemon receives, the status row.
#include "keyer/keyersettings.h"
#include "keyer/ui/keyerextension.h"
#include "keyer/ui/keyersettingsdialog.h"
#include "rig/hamlibengine.h"
#include "support/mainwindowfixture.h"
#include "support/rigfixtures.h"
#include "support/udplistener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A cwdaemon command: ESC and the rest.
QByteArray Esc(const char* rest) { return QByteArray(1, '\x1b') + rest; }

struct KeyerWindowTest : MainWindowFixture {
  UdpListener daemon;
  // The rig of the rig engine (none unless a test sets one).
  RigConfig rig;
  std::unique_ptr<HamlibEngine> rigEngine;
  KeyerExtension keyer{[this]() -> RigEngine& {
    if (!rigEngine)
      rigEngine = std::make_unique<HamlibEngine>(rig, RigConfig{}, RigTiming{50, 200, 300});
    return *rigEngine;
  }};

  KeyerWindowTest() {
    setting(QStringLiteral("Band"), QStringLiteral("0"));
    setting(QStringLiteral("Mode"), QStringLiteral("1"));
    writeLog();
  }
  ~KeyerWindowTest() override {
    if (form) {
      form->close();
      form.reset();
    }
  }

  void start(KeyerEngineKind engine, bool esm = false, int port = 0) {
    KeyerSettings k = KeyerSettings::Defaults();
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
  QLineEdit* call() const { return qobject_cast<QLineEdit*>(form->field(EntryField::Call)); }
  QComboBox* district() const { return qobject_cast<QComboBox*>(form->field(EntryField::District)); }
  void type(const QString& text) {
    call()->setFocus();
    QTest::keyClicks(call(), text);
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* w = nullptr) {
    QTest::keyClick(w ? w : call(), k, mods);
  }
  std::vector<QByteArray> waitFor(size_t n) {
    EXPECT_TRUE(WaitUntil([&] { return daemon.count() >= n; })) << daemon.count();
    WaitUntil([] { return false; }, 50);
    return daemon.datagrams();
  }
};

TEST_F(KeyerWindowTest, MessagesTakeTheTypedEntryLineAndTheSpeedShowsInTheStatusRow) {
  start(KeyerEngineKind::CwDaemon);
  QSpinBox* speed = keyer.speedField();
  ASSERT_NE(speed, nullptr);
  EXPECT_TRUE(speed->isVisible());
  EXPECT_EQ(speed->text(), QStringLiteral("24 WPM"));

  type(QStringLiteral("oe1xyz"));
  key(Qt::Key_F2, Qt::ControlModifier);
  // From another field of the entry line the same.
  key(Qt::Key_F3, Qt::ControlModifier, form->field(EntryField::RstRcvd));
  key(Qt::Key_PageUp, Qt::ControlModifier);
  key(Qt::Key_PageUp, Qt::ControlModifier);
  key(Qt::Key_PageDown, Qt::ControlModifier);
  // The second message key stops the first message: it replaces it.
  EXPECT_EQ(waitFor(6), (std::vector<QByteArray>{"OE1XYZ 599 WI", Esc("4"), "TU OE3ABC", Esc("226"), Esc("228"),
                                                 Esc("226")}));
  EXPECT_EQ(speed->text(), QStringLiteral("26 WPM"));
  EXPECT_EQ(s.settings.ReadNumber(kKeyerSection, QStringLiteral("WPM")), 26);
  // The keys typed nothing into the field, and the plain F-keys stay with the
  // windows they open.
  EXPECT_EQ(call()->text(), QStringLiteral("OE1XYZ"));
}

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
  ASSERT_TRUE(WaitUntil([&] { return status->text().contains(QStringLiteral("nicht erreichbar")); }));
  EXPECT_EQ(status->text(), QStringLiteral("cwdaemon auf 127.0.0.1:%1 ist nicht erreichbar!").arg(dead));
  // Typing leaves it; the next message key clears it.
  QTest::keyClick(call(), Qt::Key_B);
  EXPECT_FALSE(status->text().isEmpty());
}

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
  EXPECT_TRUE(keyer.statusLabel()->text().startsWith(QStringLiteral("Keyer: ")))
      << keyer.statusLabel()->text().toStdString();
  EXPECT_NE(rigEngine->FirstRig()->ConnectionStatus(), RigOnline);
}

TEST_F(KeyerWindowTest, SsbWithoutARigSaysWhyAndSendsNothing) {
  start(KeyerEngineKind::CwDaemon);
  form->host().chooseMode(0);
  type(QStringLiteral("oe1xyz"));
  key(Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(keyer.statusLabel()->text(), QStringLiteral("Keyer: Kein Transceiver eingerichtet"));
  WaitUntil([] { return false; }, 100);
  EXPECT_EQ(daemon.count(), 0u);
}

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
  action->trigger();
  const KeyerSettings k = ReadKeyerSettings(s.settings);
  EXPECT_EQ(k.engine, KeyerEngineKind::CwDaemon);
  EXPECT_EQ(k.wpm, 30);
  ASSERT_NE(keyer.keyer(), nullptr);
  type(QStringLiteral("oe1xyz"));
  key(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(waitFor(2), (std::vector<QByteArray>{Esc("230"), "OE1XYZ OE1XYZ"}));
  EXPECT_EQ(keyer.speedField()->text(), QStringLiteral("30 WPM"));
}

} // namespace
