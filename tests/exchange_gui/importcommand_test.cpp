// "AD&IF-Datei importieren" in the main window: the records reach the grid.
#include "exchange/adif.h"
#include "exchange/ui/adifimportwindow.h"
#include "exchange/ui/exchangeextension.h"
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

using ImportCommand = MainWindowFixture;

TEST_F(ImportCommand, TheMenuEntryOpensTheWindowAndTheGridShowsTheImport) {
  QDir().mkpath(s.folders.backupFolder);
  writeLog({Qso("OE1ABC", 80, "WI", "05:10:00")});
  // Two records that differ only in the call, both in district WI.
  QString adif = QStringLiteral("<EOH>\r\n");
  for (const char* call : {"OE3NEW", "OE5NEW"})
    adif += AdifField(u"CALL", QString::fromLatin1(call)) + AdifField(u"BAND", u"80m") + AdifField(u"STATE", u"WI") +
            AdifField(u"QSO_DATE", u"20260501") + AdifField(u"TIME_ON", u"0700") + AdifField(u"RST_SENT", u"599") +
            AdifField(u"RST_RCVD", u"599") + AdifField(u"FREQ", u"3.520") + AdifField(u"MODE", u"CW") +
            AdifField(u"OPERATOR", u"OE3ABC") + QStringLiteral("<EOR>\r\n");
  const QString adifPath = home.writeText(QStringLiteral("in.adi"), adif);

  ExchangeExtension ext;
  startWith({&ext}, false);
  // The action is found by its menu text, including the & of its shortcut key.
  QAction* import = form->menuAction(QStringLiteral("AD&IF-Datei importieren"));
  ASSERT_NE(import, nullptr);
  EXPECT_TRUE(import->isVisible());
  EXPECT_TRUE(import->isEnabled());

  prompter.expectOpenFile(adifPath);
  prompter.expectContaining("QSOs zum Übernehmen: 2", Answer::Yes);
  prompter.expectContaining("2 QSOs wurden in das Log übernommen", Answer::Ok);
  bool driven = false;
  // The window is modal: drive it from inside its own loop once the file is loaded.
  QTimer driver;
  // Polls every 20 ms until the modal import window is active and has loaded its file.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* w = qobject_cast<ADIFImport*>(QApplication::activeModalWidget());
    if (!w || w->flow().file().isEmpty())
      return;
    driver.stop();
    w->startImport();
    driven = true;
    // Closing the window ends its modal loop, so trigger() below returns.
    w->accept();
  });
  driver.start(20);
  import->trigger();
  EXPECT_TRUE(driven);
  // The one QSO of the log plus the two imported, both in the grid and in the store.
  EXPECT_EQ(form->grid().rowCount(), 3);
  EXPECT_EQ(s.store.Records.size(), 3u);
  EXPECT_EQ(s.tally.ValidQsoCount, 3.0f);
  // The log file on disk matches the store after the import.
  EXPECT_EQ(ReadBytes(s.currentLogPath()), s.store.LogBytes());
}
