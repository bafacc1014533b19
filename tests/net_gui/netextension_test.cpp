// The submission commands in the real main window, against the test server.
#include "core/programinfo.h"
#include "net/ui/info.h"
#include "net/ui/netextension.h"
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"
#include "support/testhttpserver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;
using namespace std::chrono_literals;

namespace {

// The confirmation asked before every log submission; answering Yes lets the upload go ahead.
const QString kAsk = QStringLiteral("Soll das aktuelle Log jetzt eingesendet werden?\n\n"
                                    "Es ist eine Internetverbindung erforderlich!");
// Shown after a successful upload; answering Yes sends the list URL to the urls callback.
const QString kSuccess = QStringLiteral("Das Log wurde erfolgreich eingesendet.\n\n\n"
                                        "Möchtest du die Liste der eingesendeten Logs im Browser öffnen?");

struct NetExtensionTest : MainWindowFixture {
  TestHttpServer server;
  // The extension's two callbacks append here, so tests see which folders and links would be
  // opened without any browser or file manager.
  QStringList folders, urls;
  // Short HTTP timeouts keep the hanging-server case to a few seconds.
  NetExtension ext{HttpTimeouts{1000ms, 1500ms}, [this](const QString& f) { folders << f; },
                   [this](const QString& u) { urls << u; }};

  // The constructor points the LogServer setting at the test server and writes a log with one QSO,
  // so there is something to submit.
  NetExtensionTest() : MainWindowFixture(QDateTime(QDate(2026, 5, 2), QTime(9, 0))) {
    QDir().mkpath(s.folders.tmpFolder);
    s.settings.WriteText(QStringLiteral("SERVER"), QStringLiteral("LogServer"), server.host());
    writeLog({Qso("OE1ABC", 80, "WI", "05:10:00")});
  }

  // Starts the main window with this extension as its only extension.
  void start() { startWith({&ext}, false); }
  // The status panel, looked up by object name; tests assert it is not null before using it.
  QWidget* panel() const { return form->findChild<QWidget*>(QStringLiteral("Picture10")); }
};

} // namespace

// While the upload runs, the status panel is a red box over the middle of the
// window; the grid keeps its size beneath it.
TEST_F(NetExtensionTest, TheStatusPanelIsARedBoxInTheMiddleOverTheGrid) {
  start();
  QWidget* grid = form->findChild<QWidget*>(QStringLiteral("MSFlexGrid1"));
  ASSERT_NE(grid, nullptr);
  QCoreApplication::processEvents();
  const QRect gridBefore = grid->geometry();
  // The server accepts the connection but never answers, so the upload stays in progress long
  // enough to be observed and then fails on the timeout.
  server.setHang(true);
  struct Seen {
    bool visible = false;
    QRect panel, window, grid;
    QString text;
    QColor colour;
  } seen;
  // The trigger call returns only after the upload ends, so the panel can only be inspected from
  // this timer firing while that call runs.
  QTimer probe;
  probe.setInterval(50);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    // Records only the first time the panel shows a label beginning with "LOG"; later ticks are
    // ignored.
    if (seen.visible || !panel()->isVisible() || !panel()->findChild<QLabel*>()->text().startsWith("LOG"))
      return;
    seen.visible = true;
    seen.panel = QRect(panel()->mapTo(form.get(), QPoint(0, 0)), panel()->size());
    seen.window = form->rect();
    seen.grid = grid->geometry();
    seen.text = panel()->findChild<QLabel*>()->text();
    // One pixel near the panel's corner is sampled to check its red background.
    seen.colour = panel()->grab().toImage().pixelColor(3, 3);
  });
  probe.start();
  prompter.expect(kAsk, Answer::Yes);
  // After the timeout the failure message appears; the test only requires that it contains this
  // sentence.
  prompter.expectContaining(QStringLiteral("Das Hochladen des Logs ist fehlgeschlagen."), Answer::No);
  form->menuAction(QStringLiteral("Aktuelles Log ein&senden"))->trigger();
  // The hang is lifted before the assertions, so a failed ASSERT does not leave later requests
  // hanging.
  server.setHang(false);
  ASSERT_TRUE(seen.visible);
  EXPECT_EQ(seen.text, QStringLiteral("LOG-Hochladen..."));
  // (The panel in the layout took its height from the grid.)
  EXPECT_EQ(seen.grid.width(), gridBefore.width());
  EXPECT_NEAR(seen.grid.height(), gridBefore.height(), 2);
  EXPECT_NEAR(seen.panel.center().x(), seen.window.center().x(), 2);
  // The vertical tolerance is a sixth of the window height, much looser than the 2 px allowed
  // horizontally.
  EXPECT_NEAR(seen.panel.center().y(), seen.window.center().y(), seen.window.height() / 6);
  EXPECT_LT(seen.panel.width(), seen.window.width());
  EXPECT_GE(seen.panel.height(), 40);
  EXPECT_GT(seen.colour.red(), 100);
  EXPECT_LT(seen.colour.green(), 60);
  EXPECT_FALSE(panel()->isVisible());
  form->close();
}

TEST_F(NetExtensionTest, MenuCommandsRunTheSubmission) {
  start();
  prompter.expect(kAsk, Answer::Yes);
  prompter.expect(kSuccess, Answer::Yes);
  form->menuAction(QStringLiteral("Aktuelles Log ein&senden"))->trigger();
  // The one request is the upload, and its file must match the log on disk byte for byte.
  ASSERT_EQ(server.requestCount(), 1);
  EXPECT_EQ(TestHttpServer::UploadedFile(server.requests()[0]),
            ReadBytes(s.folders.logsFolder + QStringLiteral("t.log")));
  // Answering Yes to the success message opened the show.cgi page of the same server.
  EXPECT_EQ(urls, QStringList{server.url(QStringLiteral("/cgi-bin/show.cgi"))});
  ASSERT_NE(panel(), nullptr);
  EXPECT_FALSE(panel()->isVisible());

  prompter.expect(QStringLiteral("Der Verbindungstest zum Log-Server war erfolgreich."), Answer::Ok, Icon::Information,
                  Buttons::Ok, true);
  form->menuAction(QStringLiteral("Verbindungs&test zum Log-Server"))->trigger();
  // The connection test makes a second request.
  EXPECT_EQ(server.requestCount(), 2);

  form->menuAction(QStringLiteral("Eingesendete Logs Anzeigen"))->trigger();
  // Showing the submitted logs opens a link but sends no request.
  EXPECT_EQ(urls.size(), 2);

  // The file dialog returns an empty name, like a cancelled choice, so nothing is sent.
  prompter.expectOpenFile(QString());
  form->menuAction(QStringLiteral("Ca&brillo-Datei einsenden"))->trigger();

  // A stopped server: the failure message offers the folder of the file.
  server.stop();
  prompter.expect(kAsk, Answer::Yes);
  prompter.expect(QStringLiteral("Server nicht erreichbar!\nEinsenden abgebrochen!"), Answer::Ok, Icon::Critical);
  form->menuAction(QStringLiteral("Aktuelles Log ein&senden"))->trigger();
  EXPECT_FALSE(panel()->isVisible());
  form->close(); // 2 May: nothing is sent at exit
}

TEST_F(NetExtensionTest, HelpMenuOpensTheRulesPageAndTheAboutWindow) {
  // The rules link is pointed at the test server, so opening it appears in urls.
  s.settings.WriteText(QStringLiteral("SERVER"), QStringLiteral("RegelnURL"), server.url(QStringLiteral("/regeln")));
  home.writeText(QStringLiteral("VelkaKDRZ/Info.txt"), QStringLiteral("Grüße aus dem Shack\r\n"));
  start();
  form->menuAction(QStringLiteral("&Regeln"))->trigger();
  EXPECT_EQ(urls, QStringList{server.url(QStringLiteral("/regeln"))});

  // The about window is modal: look at it and close it from the event loop.
  QString heading, text;
  bool seen = false;
  // A zero timer fires inside the modal dialog's own event loop, which is the only place the open
  // Info window can be read and closed.
  QTimer::singleShot(0, [&] {
    auto* info = qobject_cast<Info*>(QApplication::activeModalWidget());
    if (!info)
      return;
    seen = true;
    heading = info->heading()->text();
    text = info->text()->toPlainText();
    // The mail button adds a mailto link as the second entry in urls.
    info->mailButton()->click();
    info->accept();
  });
  form->menuAction(QStringLiteral("&Info"))->trigger();
  QCoreApplication::processEvents(); // the timer, had no window come
  EXPECT_TRUE(seen);
  EXPECT_EQ(heading, QStringLiteral("VelkaKDRZ v") + ProgramInfo::Current().version());
  EXPECT_EQ(text, QStringLiteral("Grüße aus dem Shack\n"));
  // Two links: the rules page and the mailto link.
  ASSERT_EQ(urls.size(), 2);
  EXPECT_EQ(urls[1], QStringLiteral("mailto:autor@velkakdrz.example?subject=Kontodaten Frage Kommentar"));

  // Without "Info.txt" the common error box comes instead of the window.
  QFile::remove(s.folders.infoFile());
  // (A window shown now would never close: the test would hang.)
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Datei nicht gefunden"));
  // Without Info.txt the error box answered Cancel is the only prompt, and allShown confirms it
  // appeared.
  form->menuAction(QStringLiteral("&Info"))->trigger();
  EXPECT_TRUE(prompter.allShown());
}

TEST_F(NetExtensionTest, CountdownSubmitsOnceAfterThePeriod) {
  // The clock is set before start, so the countdown already finds the submission due; two ticks
  // giving one request show it submits only once.
  clock.set(QDateTime(QDate(2026, 5, 1), QTime(8, 1, 30)));
  prompter.expect(kAsk, Answer::Yes);
  prompter.expect(kSuccess, Answer::No);
  start();
  form->countdownTick();
  form->countdownTick();
  EXPECT_EQ(server.requestCount(), 1);
  // The flag records the submission, which is why closing afterwards sends nothing more.
  EXPECT_TRUE(s.SubmittedPeriod1);
  prompter.verify();

  // After the submission nothing is sent at exit.
  form->close();
  EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(NetExtensionTest, ExitOnTheContestDaySubmitsTheLog) {
  // Closing the window at this time asks to submit and uploads the log once.
  clock.set(QDateTime(QDate(2026, 5, 1), QTime(18, 0)));
  start();
  prompter.expect(kAsk, Answer::Yes);
  prompter.expect(kSuccess, Answer::No);
  form->close();
  EXPECT_EQ(server.requestCount(), 1);
}
