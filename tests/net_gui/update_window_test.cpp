/*
 * Tests the Update dialog, which fetches a signed list of files from the test server, shows newer
 * entries as check boxes and installs the ticked ones; in splash mode it runs at program start.
 * The fixture points the UpdateServer setting at a TestHttpServer. serve() publishes each file
 * together with a ".sig" signature from a SigningKey, and every test gives the dialog's updater
 * that key's public key before the dialog works, so the list and files verify. Messages come from
 * the dialog's own asynchronous work, so each test sets the prompter's expectation first and then
 * waits with QTRY_VERIFY.
 */
#include "net/ui/update.h"
#include "support/logsession.h"
#include "support/signingkey.h"
#include "support/testhttpserver.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// The server folder holding the list, the files and their signatures.
const QString kPath = QStringLiteral("/export/nmvrk/download/KDRZ/velkakdrz/");

struct UpdateWindowTest : ::testing::Test {
  LogSession t;
  TestHttpServer server;
  SigningKey key;

  void SetUp() override { t.setSetting(QStringLiteral("SERVER"), QStringLiteral("UpdateServer"), server.host()); }
  // The list is always served under the same name, with its signature beside it.
  void publish(const QByteArray& list) { serve(QStringLiteral("VKDRZUpd.txt"), list); }
  void serve(const QString& name, const QByteArray& bytes) {
    server.serve(kPath + name, bytes);
    server.serve(kPath + name + QStringLiteral(".sig"), key.sign(bytes));
  }
  static QByteArray Line(const char* name, const QByteArray& bytes, const char* info) {
    // Builds one list entry of fields separated by "|": name, version, date, byte count, MD5 in
    // hex and info text, ending in CRLF. For "Info neu" the count is 8, and the box later shows
    // version "0100003" as 100003 and "8 Bytes".
    return QByteArray(name) + "|0100003|24042026|" + QByteArray::number(bytes.size()) + "|" +
           QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + "|" + info + "\r\n";
  }
};

} // namespace

TEST_F(UpdateWindowTest, OffersNewerFilesAsTickedBoxesAndInstallsTheTickedOnes) {
  serve(QStringLiteral("Info.txt"), "Info neu");
  serve(QStringLiteral("bez_koord.txt"), "Bezirke neu");
  // The line starting with ";" yields no box; only the two file lines become entries.
  publish("; Liste\r\n" + Line("Info.txt", "Info neu", "Text") + Line("bez_koord.txt", "Bezirke neu", "Daten"));

  Update w(t.session, false);
  // The key must be set before show(), because the check starts as soon as the dialog is shown.
  w.updater().publicKey = key.publicKey();
  QSignalSpy finished(&w, &QDialog::finished);
  t.prompter.expect(UpdatesAvailableText(), Answer::Ok, Icon::Information, Buttons::Ok);
  w.show();
  // Runs the event loop until the "updates available" message has appeared, which happens only
  // after the list download.
  QTRY_VERIFY(t.prompter.allShown());
  EXPECT_EQ(w.windowTitle(), "VelkaKDRW");
  EXPECT_FALSE(w.splashPanel()->isVisible());
  EXPECT_TRUE(w.listPanel()->isVisible());
  EXPECT_FALSE(w.banner()->isVisible());
  EXPECT_TRUE(w.installButton()->isEnabled());
  EXPECT_TRUE(w.checkButton()->isEnabled());
  ASSERT_EQ(w.boxes().size(), 2u);
  EXPECT_EQ(w.boxes()[0]->text(),
            "Datei:   Info.txt\nVersion:   100003\nGröße:   8 Bytes\nDatum:   24.04.2026\nInfo:   Text");
  EXPECT_TRUE(w.boxes()[0]->isChecked() && w.boxes()[1]->isChecked());
  EXPECT_EQ(w.allButton()->toolTip(), "ALLE auswählen");
  EXPECT_EQ(w.noneButton()->toolTip(), "KEINE auswählen");

  // With every box cleared, Install shows the "nothing ticked" message and the dialog stays open.
  QTest::mouseClick(w.noneButton(), Qt::LeftButton);
  EXPECT_FALSE(w.boxes()[0]->isChecked() || w.boxes()[1]->isChecked());
  t.prompter.expect(UpdateNothingTickedText(), Answer::Ok, Icon::Information, Buttons::Ok);
  QTest::mouseClick(w.installButton(), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());

  QTest::mouseClick(w.allButton(), Qt::LeftButton);
  // Only the second file is installed, so only its version is recorded in the settings and
  // INFO.TXT stays empty.
  w.boxes()[0]->setChecked(false);
  t.prompter.expect(UpdatesDoneText(), Answer::Ok, Icon::Information, Buttons::Ok);
  QTest::mouseClick(w.installButton(), Qt::LeftButton);
  // A successful install closes the dialog once, after the "done" message.
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.outcome().RestartNeeded, -1);
  EXPECT_FALSE(w.outcome().endProgram);
  EXPECT_EQ(t.setting(QStringLiteral("BEZ_KOORD.TXT"), QStringLiteral("Version")), "100003");
  EXPECT_EQ(t.setting(QStringLiteral("INFO.TXT"), QStringLiteral("Version")), "");
}

TEST_F(UpdateWindowTest, InSplashModeNothingToDoClosesWithoutAMessage) {
  // A list holding only a comment line leaves nothing to offer.
  publish("; nichts Neues\r\n");
  {
    Update w(t.session, true);
    w.updater().publicKey = key.publicKey();
    // In splash mode exec() returns by itself with nothing to do, and no message is shown.
    w.exec();
    EXPECT_EQ(w.outcome().RestartNeeded, 0);
  }
  server.stop();
  // An unreachable server in splash mode also ends without a message and without ending the
  // program.
  const UpdateOutcome down = RunUpdateWindow(t.session, true, nullptr);
  EXPECT_FALSE(down.endProgram);
  EXPECT_TRUE(t.prompter.shown.empty());
}

TEST_F(UpdateWindowTest, CancelOnTheSplashStopsASlowServerAndTheProgramStarts) {
  publish("; nichts Neues\r\n");
  // The server takes the connection and sends nothing: without Cancel the
  // start would wait for the start-up limit and then report the failure.
  server.setHang(true);
  Update w(t.session, true);
  w.updater().publicKey = key.publicKey();
  EXPECT_EQ(w.splashCancelButton()->text(), QStringLiteral("Abbrechen"));
  // The click is made from a timer because exec() blocks; it lands inside the dialog's event loop
  // while the request hangs.
  QTimer::singleShot(300, &w, [&w] { QTest::mouseClick(w.splashCancelButton(), Qt::LeftButton); });
  // Cancel ends the splash with Accepted, so start-up continues and no failure message is shown.
  EXPECT_EQ(w.exec(), QDialog::Accepted);
  EXPECT_FALSE(w.outcome().endProgram);
  EXPECT_TRUE(t.prompter.shown.empty());
  server.setHang(false);
}

TEST_F(UpdateWindowTest, AFailedListDownloadLeavesTheWindowOpenForAnotherTry) {
  // Nothing is published yet, so the list download fails.
  Update w(t.session, true);
  w.updater().publicKey = key.publicKey();
  t.prompter.expect(UpdateDownloadFailedText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  w.show();
  QTRY_VERIFY(t.prompter.allShown());
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.listPanel()->isVisible());
  EXPECT_FALSE(w.splashPanel()->isVisible());
  EXPECT_TRUE(w.checkButton()->isEnabled());
  // Install stays disabled with no list, while Check remains available for another try.
  EXPECT_FALSE(w.installButton()->isEnabled());

  serve(QStringLiteral("Info.txt"), "x");
  publish(Line("Info.txt", "x", "neu"));
  t.prompter.expect(UpdatesAvailableText(), Answer::Ok);
  // After the list is published, Check fetches it again and one box appears.
  QTest::mouseClick(w.checkButton(), Qt::LeftButton);
  EXPECT_EQ(w.boxes().size(), 1u);
  EXPECT_TRUE(w.installButton()->isEnabled());
  w.close();
}

// A long info text is broken within the list's width: every box fits the list,
// the list scrolls down instead, and no word of the text is lost.
TEST_F(UpdateWindowTest, ALongInfoTextIsWrappedWithinTheList) {
  QByteArray info;
  // Builds an info text of over 5000 characters.
  while (info.size() < 5000)
    info += "Neue Bezirksgrenzen und Korrekturen ";
  // A 300-character word cannot be broken at a space, so the wrapping must split it inside the
  // word.
  info += QByteArray(300, 'x'); // a word longer than the list is wide
  serve(QStringLiteral("Info.txt"), "Info neu");
  publish(Line("Info.txt", "Info neu", info.constData()));
  Update w(t.session, false);
  w.updater().publicKey = key.publicKey();
  t.prompter.expect(UpdatesAvailableText(), Answer::Ok);
  w.show();
  QTRY_VERIFY(t.prompter.allShown());
  QCoreApplication::processEvents();
  ASSERT_EQ(w.boxes().size(), 1u);
  QCheckBox* box = w.boxes()[0];
  auto* scroll = w.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  const int listWidth = scroll->viewport()->width();
  // Both the box's preferred width and its right edge must lie within the list's visible width.
  EXPECT_LE(box->sizeHint().width(), listWidth);
  EXPECT_LE(box->mapTo(scroll->viewport(), QPoint(box->width(), 0)).x(), listWidth);
  // More than 20 line breaks show the text was wrapped, and the visible scroll bar shows the list
  // grew downwards instead.
  EXPECT_GT(box->text().count(QLatin1Char('\n')), 20);
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  QString shown = box->text();
  // Spaces and breaks are removed before comparing, because wrapping replaces spaces with breaks
  // and splits the long word; matching the end proves no character was dropped.
  shown.remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
  EXPECT_TRUE(shown.endsWith(QString::fromLatin1(info).remove(QLatin1Char(' '))));
  w.close();
}
