// The log opened at start-up: a last line a write cut short is not kept in
// front of the QSOs logged from now on.
#include "core/codepage.h"
#include "logmgmt/logcommands.h"
#include "logmgmt/ui/logmgmtextension.h"
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

using StartUpWithACutLog = MainWindowFixture;

TEST_F(StartUpWithACutLog, TheFragmentIsKeptAsACopyAndTheLogRewritten) {
  // The backup folder must exist before start-up so the copy of the cut file can be written into
  // it.
  QDir().mkpath(s.folders.backupFolder);
  LogStore log;
  log.Header = Header(QStringLiteral("OE3ABC"));
  log.Records = {Qso("OE1BBB", 80, "WI", "05:10:00"), Qso("OE1AAA", 80, "WI", "05:20:00")};
  const QByteArray whole = ToCp1252(BuildLogText(log, true, 2026));
  // A record line cut off in the middle of a field, with no line end.
  const QByteArray cut = whole + QByteArray("OE1CCC\xB6"
                                            "80\xB6WI\xB6"
                                            "01.05.2");
  home.write(QStringLiteral("VelkaKDRZ/Logs/t.VKDRZ"), cut);

  LogMgmtExtension ext;
  const QString path = s.folders.logsFolder + QStringLiteral("t.VKDRZ");
  const QString copy = s.folders.backupFolder + QStringLiteral("t.VKDRZ.20260501-060000");
  // The message gives the line count as the number of '\n' in cut plus one, which is the
  // unfinished last line; the copy name is the log name plus a timestamp suffix.
  prompter.expect(CutLastLineText(path, int(cut.count('\n')) + 1, copy), Answer::Ok, Icon::Information);
  startWith({&ext}, false);
  prompter.verify();
  // The copy keeps every byte including the fragment, while the log file and the store are
  // rewritten to the two whole records.
  EXPECT_EQ(ReadBytes(copy), cut);
  EXPECT_EQ(ReadBytes(path), whole);
  EXPECT_EQ(s.store.LogBytes(), whole);
  EXPECT_EQ(s.store.Records.size(), 2u);
}
