// Rig control in the main window: the band window follows rigctld, the main
// window follows the band window, and a QSO is logged with the rig's latest
// frequency.
#include "rig/hamlibengine.h"
#include "rig/rigsettings.h"
#include "rig/ui/frequenz.h"
#include "rig/ui/rigextension.h"
#include "rig/ui/transceiver.h"
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"
#include "support/rigfixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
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

// RigExtension is a member, so it outlives the body of the destructor, which closes the main
// window.
struct RigMainWindowTest : MainWindowFixture {
  RigExtension rig;

  RigMainWindowTest() {
    setting(QStringLiteral("Band"), QStringLiteral("0"));
    setting(QStringLiteral("Mode"), QStringLiteral("1"));
    writeLog({}, QStringLiteral("TU"));
    // The timing must be set before start(), because start() hands the extension to the main
    // window.
    rig.setTiming({50, 200, 300});
  }
  // A destructor body runs before the members are destroyed, so the form is closed while rig still
  // exists.
  ~RigMainWindowTest() override {
    if (form) {
      form->close();
      form.reset();
    }
  }

  void start(const RigConfig& rig1) {
    // The rig 1 config is written to the settings before startWith, so it is in place when the
    // extension starts.
    WriteRigConfig(s.settings, 1, rig1);
    startWith({&rig});
  }
  Frequenz* openBandWindow() {
    form->toggleWindow(WindowId::FrequenzForm);
    // EXPECT rather than ASSERT, so a caller can still receive nullptr and go on.
    EXPECT_NE(rig.frequenz(), nullptr);
    return rig.frequenz();
  }
  // Return is pressed in the call field, which logs the QSO with whatever district text was set.
  void logQso(const QString& call, const QString& district) {
    auto* callField = qobject_cast<QLineEdit*>(form->field(EntryField::Call));
    callField->clear();
    callField->setFocus();
    QTest::keyClicks(callField, call);
    qobject_cast<QComboBox*>(form->field(EntryField::District))->setEditText(district);
    QTest::keyClick(callField, Qt::Key_Return);
  }
  // Valid only when Records is not empty; each caller asserts the count first.
  const QsoRecord& last() const { return s.store.Records.back(); }
};

TEST_F(RigMainWindowTest, QsoCarriesTheRigsFrequencyAndTheMainWindowDrivesTheRig) {
  Rigctld rigctld;
  start({2, rigctld.address(), 0});
  Frequenz* w = openBandWindow();
  ASSERT_TRUE(WaitUntil([&] { return w->findChild<QLabel*>(QStringLiteral("status"))->text() == "ONLINE"; }));
  // Opening the band window sends the rig to the main window's band frequency, 7000000 Hz.
  ASSERT_TRUE(WaitUntil([&] { return rigctld.frequency() == 7000000; }));

  // rigctl F 3512345 and LSB: 80 m and SSB in the main window.
  ASSERT_EQ(rigctld.rigctl({"F", "3512345", "M", "LSB", "0"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Band) == QStringLiteral("80m"); }));
  ASSERT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Mode) == QStringLiteral("SSB"); }));
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("display"))->text(), QStringLiteral("3.512.345"));
  // Following the rig wrote nothing back to it.
  EXPECT_EQ(rigctld.frequency(), 3512345);
  EXPECT_EQ(rigctld.mode(), QStringLiteral("LSB"));

  logQso(QStringLiteral("OE1XYZ"), QStringLiteral("WI"));
  ASSERT_EQ(s.store.Records.size(), 1u);
  EXPECT_EQ(last().Band, 80);
  // 3512345 Hz is logged as 3512 kHz, because the hertz below a kHz are dropped.
  EXPECT_EQ(last().FreqKhz, 3512.0f);

  // The main window switches to 40 m SSB: the rig goes to QRG40 in LSB.
  ASSERT_EQ(rigctld.rigctl({"M", "USB", "0"}).exitCode, 0);
  // This waits until the engine has seen USB, so that the band change starts from a rig in USB.
  // The LSB that follows can then only come from the band change.
  ASSERT_TRUE(WaitUntil([&] { return rig.engine().FirstRig()->RigMode() == ModeUsb; }));
  auto* band = qobject_cast<QComboBox*>(form->field(EntryField::Band));
  band->setCurrentIndex(0);
  // In Qt, setCurrentIndex does not emit activated, which comes only from user interaction, so the
  // test emits it by hand.
  emit band->activated(0);
  ASSERT_TRUE(WaitUntil([&] { return rigctld.frequency() == w->QRG40(); }));
  EXPECT_TRUE(WaitUntil([&] { return rigctld.mode() == QStringLiteral("LSB"); }));
  EXPECT_EQ(w->QRG40(), 7000000);

  // Mode CW in the main window: CW-U on the rig.
  auto* mode = qobject_cast<QComboBox*>(form->field(EntryField::Mode));
  mode->setCurrentIndex(1);
  emit mode->activated(1);
  // Index 1 of the mode box is CW, which reaches the server as CW.
  EXPECT_TRUE(WaitUntil([&] { return rigctld.mode() == QStringLiteral("CW"); }));
}

TEST_F(RigMainWindowTest, ABandChosenInTheBandWindowMovesTheRigAsInTheMainWindow) {
  Rigctld rigctld;
  start({2, rigctld.address(), 0});
  Frequenz* w = openBandWindow();
  ASSERT_TRUE(WaitUntil([&] { return rigctld.frequency() == 7000000; }));
  ASSERT_EQ(rigctld.rigctl({"M", "USB", "0"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return rig.engine().FirstRig()->RigMode() == ModeUsb; }));
  ASSERT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Mode) == QStringLiteral("SSB"); }));

  QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("band1")), Qt::LeftButton);
  // There is no wait before this check: the band window sets the main window's band field
  // synchronously. The rig itself is then set to 3500000 Hz in LSB, because it was in USB.
  EXPECT_EQ(form->fieldText(EntryField::Band), QStringLiteral("80m"));
  EXPECT_TRUE(WaitUntil([&] { return rigctld.frequency() == 3500000 && rigctld.mode() == QStringLiteral("LSB"); }));
  EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("band1"))->isChecked());
}

TEST_F(RigMainWindowTest, AcceptanceTakesTheLatestReadingEvenBeforeItWasShown) {
  Rigctld rigctld;
  start({2, rigctld.address(), 0});
  Frequenz* w = openBandWindow();
  // Opening the window sets the rig to the main window's band (40 m).
  ASSERT_TRUE(WaitUntil([&] { return rigctld.frequency() == 7000000; }));
  ASSERT_EQ(rigctld.rigctl({"F", "3512345", "M", "LSB", "0"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Band) == QStringLiteral("80m"); }));
  ASSERT_TRUE(WaitUntil([&] { return w->QRG80() == 3512345; }));

  // The rig moves within 80 m; the worker has read it, but its change has not
  // reached the window when Enter is pressed.
  ASSERT_EQ(rigctld.rigctl({"F", "3523000"}).exitCode, 0);
  Rig* r = rig.engine().FirstRig();
  // QThread::msleep blocks this thread without running the event loop, so the engine's new reading
  // cannot reach the window. QRG80 therefore still shows the old value.
  for (int i = 0; i < 300 && r->Frequency() != 3523000; ++i)
    QThread::msleep(5);
  ASSERT_EQ(r->Frequency(), 3523000);
  EXPECT_EQ(w->QRG80(), 3512345);
  logQso(QStringLiteral("OE1XYZ"), QStringLiteral("WI"));
  ASSERT_EQ(s.store.Records.size(), 1u);
  // The QSO takes the engine's latest reading, 3523 kHz, and not the 3512 kHz still shown.
  EXPECT_EQ(last().FreqKhz, 3523.0f);

  // The rig left for 40 m before the main window followed: the 80 m QSO gets no
  // 80 m frequency the rig had before, but the band's default.
  ASSERT_EQ(rigctld.rigctl({"F", "7012000"}).exitCode, 0);
  // With the event loop blocked again, the main window is still on 80 m while the rig is on 40 m.
  // The QSO therefore gets 80 m's default of 3500 kHz.
  for (int i = 0; i < 300 && r->Frequency() != 7012000; ++i)
    QThread::msleep(5);
  ASSERT_EQ(form->fieldText(EntryField::Band), QStringLiteral("80m"));
  logQso(QStringLiteral("OE1ABC"), QStringLiteral("WI"));
  ASSERT_EQ(s.store.Records.size(), 2u);
  EXPECT_EQ(last().Band, 80);
  EXPECT_EQ(last().FreqKhz, 3500.0f);
  // And then it follows.
  EXPECT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Band) == QStringLiteral("40m"); }));
}

TEST_F(RigMainWindowTest, HungRigLeavesTheEntryLineTakingKeys) {
  SilentServer silent;
  // SilentServer never answers, so the rig stays OFFLINE from the start.
  start({2, silent.address(), 0});
  Frequenz* w = openBandWindow();
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("OFFLINE"));
  auto* call = qobject_cast<QLineEdit*>(form->field(EntryField::Call));
  call->clear();
  call->setFocus();
  // One key every 60 ms while the rig hangs. Every character must arrive, so the rig handling does
  // not block key input.
  for (QChar c : QStringLiteral("OE1HUNG")) {
    QTest::keyClicks(call, QString(c));
    QTest::qWait(60);
  }
  EXPECT_EQ(call->text(), QStringLiteral("OE1HUNG"));
  qobject_cast<QComboBox*>(form->field(EntryField::District))->setEditText(QStringLiteral("WI"));
  QTest::keyClick(call, Qt::Key_Return);
  ASSERT_EQ(s.store.Records.size(), 1u);
  EXPECT_EQ(last().FreqKhz, 7000.0f); // the 40 m field, the rig never answered
}

TEST_F(RigMainWindowTest, TheRigsBandAndModeNeverMoveTheCursorOrWhatWasTyped) {
  Rigctld rigctld;
  start({2, rigctld.address(), 0});
  Frequenz* w = openBandWindow();
  ASSERT_TRUE(WaitUntil([&] { return rigctld.frequency() == 7000000; }));
  auto* callField = qobject_cast<QLineEdit*>(form->field(EntryField::Call));
  auto* district = qobject_cast<QComboBox*>(form->field(EntryField::District));
  auto* rstSent = qobject_cast<QLineEdit*>(form->field(EntryField::RstSent));
  // typeInto moves the focus with a Tab reason before typing. typeWhereTheCursorIs types into
  // whichever widget holds the focus.
  auto typeInto = [](QWidget* target, const QString& text) {
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(target, text);
  };
  auto typeWhereTheCursorIs = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };

  // The call is typed, the cursor is in the district, the rig moves: what is
  // typed next lands in the district.
  struct Case {
    QStringList rigctl;
    const char* band;
    const char* mode;
    const char* call;
    const char* district;
    // The CW cases expect "599" and the SSB case "59", so the sent report follows the mode the rig
    // set.
    const char* report; // the reports of the QSO
    float khz;
  } cases[] = {
      {{"F", "3512345"}, "80m", "CW", "oe1abc", "wi", "599", 3512.0f},
      {{"M", "LSB", "0"}, "80m", "SSB", "oe1def", "nk", "59", 3512.0f},
      {{"F", "7030000", "M", "CW", "0"}, "40m", "CW", "oe1ghi", "es", "599", 7030.0f},
  };
  for (const Case& c : cases) {
    typeInto(callField, QString::fromLatin1(c.call));
    // Typing an empty text leaves the focus in the district editor before the rig moves.
    typeInto(district->lineEdit(), QString());
    ASSERT_EQ(rigctld.rigctl(c.rigctl).exitCode, 0);
    ASSERT_TRUE(WaitUntil([&] {
      return form->fieldText(EntryField::Band) == QLatin1String(c.band) &&
             form->fieldText(EntryField::Mode) == QLatin1String(c.mode);
    })) << c.band
        << c.mode;
    // The band and mode followed the rig, yet the focus must still be in the district.
    EXPECT_TRUE(district->lineEdit()->hasFocus()) << c.call;
    typeWhereTheCursorIs(QString::fromLatin1(c.district));
    // The entry fields turn the typed lowercase into uppercase.
    EXPECT_EQ(callField->text(), QString::fromLatin1(c.call).toUpper());
    EXPECT_EQ(district->currentText(), QString::fromLatin1(c.district).toUpper());
    QTest::keyClick(district->lineEdit(), Qt::Key_Return);
    ASSERT_FALSE(s.store.Records.empty()) << c.call << " " << form->statusLine()->text().toStdString();
    EXPECT_EQ(last().Call, QString::fromLatin1(c.call).toUpper());
    EXPECT_EQ(last().District, QString::fromLatin1(c.district).toUpper());
    EXPECT_EQ(last().RstSent, QLatin1String(c.report));
    EXPECT_EQ(last().FreqKhz, c.khz);
  }
  EXPECT_EQ(s.store.Records.size(), 3u);

  // A report the operator typed stays when the rig changes the mode.
  typeInto(callField, QStringLiteral("oe1jkl"));
  typeInto(rstSent, QStringLiteral("579"));
  ASSERT_EQ(rigctld.rigctl({"M", "USB", "0"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Mode) == QStringLiteral("SSB"); }));
  // The hand-typed "579" stays, while the received report, not typed by hand, becomes "59" for
  // SSB. QRG40 keeps the 7030000 from the last case.
  EXPECT_EQ(rstSent->text(), QStringLiteral("579"));
  EXPECT_EQ(form->fieldText(EntryField::RstRcvd), QStringLiteral("59"));
  EXPECT_TRUE(rstSent->hasFocus());
  EXPECT_EQ(w->QRG40(), 7030000);
}

TEST_F(RigMainWindowTest, AWindowOpenedWhileTheDistrictIsTypedLeavesTheKeyboardThereAndWhatWasTyped) {
  Rigctld rigctld;
  start({2, rigctld.address(), 0});
  auto* callField = qobject_cast<QLineEdit*>(form->field(EntryField::Call));
  auto* district = qobject_cast<QComboBox*>(form->field(EntryField::District));
  callField->setFocus();
  QTest::keyClicks(callField, QStringLiteral("oe1abc"));
  district->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("w"));
  // Both rig windows open while the district is half typed. The "w" typed before and the "i" typed
  // after together must give "WI".
  for (WindowId id : {WindowId::TransceiverForm, WindowId::FrequenzForm}) {
    form->toggleWindow(id);
    QApplication::processEvents();
  }
  EXPECT_TRUE(district->lineEdit()->hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("i"));
  EXPECT_EQ(callField->text(), QStringLiteral("OE1ABC"));
  EXPECT_EQ(district->currentText(), QStringLiteral("WI"));
}

TEST_F(RigMainWindowTest, AModeTheRigChangedWhileItCountedAsAwayIsFollowedWhenItIsBack) {
  Rigctld rigctld;
  FaultProxy proxy(rigctld.port());
  start({2, proxy.address(), 0});
  Frequenz* w = openBandWindow();
  auto* status = w->findChild<QLabel*>(QStringLiteral("status"));
  ASSERT_TRUE(WaitUntil([&] { return status->text() == QStringLiteral("ONLINE"); }));
  ASSERT_EQ(rigctld.rigctl({"M", "CW", "0"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return rig.engine().FirstRig()->RigMode() == ModeCwU; }));
  ASSERT_EQ(form->fieldText(EntryField::Mode), QStringLiteral("CW"));

  // The rig reports no frequency for a while: it counts as away, and its mode
  // changes meanwhile.
  proxy.answer("f", "RPRT -9\n");
  ASSERT_TRUE(WaitUntil([&] { return status->text() == QStringLiteral("OFFLINE"); }, 6000));
  ASSERT_EQ(rigctld.rigctl({"M", "LSB", "0"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return rig.engine().FirstRig()->RigMode() == ModeLsb; }));
  proxy.clear();
  ASSERT_TRUE(WaitUntil([&] { return status->text() == QStringLiteral("ONLINE"); }, 6000));
  // After the rig is back ONLINE, the main window must take the mode that changed while it was
  // away, showing SSB.
  EXPECT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Mode) == QStringLiteral("SSB"); }, 1000));
}

TEST_F(RigMainWindowTest, ABandChangeTheRigRefusedAndWasGivenUpShowsTheRigsBandEverywhere) {
  Rigctld rigctld;
  FaultProxy proxy(rigctld.port());
  start({2, proxy.address(), 0});
  Frequenz* w = openBandWindow();
  ASSERT_TRUE(WaitUntil([&] { return rigctld.frequency() == 7000000; }));
  ASSERT_EQ(rigctld.rigctl({"F", "7030000", "M", "USB", "0"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return w->QRG40() == 7030000; }));
  ASSERT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Mode) == QStringLiteral("SSB"); }));

  // 80 m SSB with the rig in USB: frequency and mode go to the rig, and it
  // takes neither. One box; Cancel.
  proxy.answer("F", "RPRT -9\n");
  proxy.answer("M", "RPRT -9\n");
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Der Transceiver hat die Frequenz nicht angenommen: "));
  auto* band = qobject_cast<QComboBox*>(form->field(EntryField::Band));
  band->setCurrentIndex(1);
  emit band->activated(1);
  ASSERT_TRUE(WaitUntil([&] { return prompter.allShown() && proxy.answered("M") >= 1; }));
  // Every window shows where the rig is.
  EXPECT_TRUE(WaitUntil([&] { return form->fieldText(EntryField::Band) == QStringLiteral("40m"); }));
  // The band window's 40 m option and its "030" field follow the rig's 7030000. The wait that
  // follows confirms that no late write moves the server.
  EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("band0"))->isChecked());
  EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("khz0"))->text(), QStringLiteral("030"));
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(rigctld.frequency(), 7030000);
  logQso(QStringLiteral("OE1XYZ"), QStringLiteral("WI"));
  ASSERT_EQ(s.store.Records.size(), 1u);
  EXPECT_EQ(last().Band, 40);
  EXPECT_EQ(last().FreqKhz, 7030.0f);
}

TEST_F(RigMainWindowTest, ARefusedReceiveIsAskedAgainUntilTheRigTakesItAndShowsAsSending) {
  Rigctld rigctld({QStringLiteral("-P"), QStringLiteral("RIG")});
  FaultProxy proxy(rigctld.port());
  start({2, proxy.address(), 0});
  Frequenz* w = openBandWindow();
  ASSERT_TRUE(WaitUntil([&] { return w->findChild<QLabel*>(QStringLiteral("status"))->text() == "ONLINE"; }));
  form->toggleWindow(WindowId::TransceiverForm);
  QPointer<Transceiver> t = rig.transceiver();
  ASSERT_TRUE(t);
  ASSERT_TRUE(WaitUntil([&] { return t->rig() != nullptr; }));
  // Reads the PTT state straight from the server through rigctl, so "1" means the rig really
  // transmits.
  const auto keyed = [&] { return rigctld.rigctl({QStringLiteral("t")}).output; };
  auto* status = w->findChild<QLabel*>(QStringLiteral("status"));
  auto* sending = form->findChild<QLabel*>(QStringLiteral("rigTransmitting"));
  ASSERT_NE(sending, nullptr);
  // The main window's transmitting label stays hidden until the PTT is keyed.
  EXPECT_FALSE(sending->isVisible());

  auto* ptt = t->findChild<QPushButton*>(QStringLiteral("ptt"));
  ptt->click();
  ASSERT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("1"); }));
  EXPECT_TRUE(WaitUntil([&] { return status->text() == QStringLiteral("sendet") && sending->isVisible(); }));

  // The rig refuses to receive: no box, the button shows it still sends.
  proxy.answer("T", "RPRT -9\n");
  ptt->click();
  ASSERT_TRUE(WaitUntil([&] { return proxy.answered("T") >= 2; }));
  EXPECT_TRUE(WaitUntil([&] { return ptt->isChecked(); }));
  EXPECT_EQ(status->text(), QStringLiteral("sendet"));
  // Closing the window leaves the rig transmitting, and that shows.
  t->close();
  // QPointer becomes null once the window is deleted. The count of T answers must then rise by
  // more than two, so the retries outlive the window.
  ASSERT_TRUE(WaitUntil([&] { return !t; }));
  const int asked = proxy.answered("T");
  ASSERT_TRUE(WaitUntil([&] { return proxy.answered("T") > asked + 2; }));
  EXPECT_EQ(keyed(), QStringLiteral("1"));
  EXPECT_TRUE(sending->isVisible());
  EXPECT_EQ(status->text(), QStringLiteral("sendet"));

  // Once the rig takes it, it receives and nothing says it sends.
  proxy.clear();
  // Once the proxy passes T again, the rig drops to receive. The status returns to ONLINE and the
  // transmitting label hides.
  EXPECT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("0"); }));
  EXPECT_TRUE(WaitUntil([&] { return status->text() == QStringLiteral("ONLINE") && !sending->isVisible(); }));
}

} // namespace
