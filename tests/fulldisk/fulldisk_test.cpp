// Writes on a really full file system (a small tmpfs, mounted when the tests
// run as root): the QSO, an export, the settings and the backup each fail with
// a box that says the disk is full, and every file that was there stays whole.
#include "core/logfile.h"
#include "core/textfile.h"
#include "entry/acceptance.h"
#include "logmgmt/backup.h"
#include "session/session.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "support/smalldisk.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

const QString kLog = QStringLiteral("Voll.VKDRZ");
const QString kFull = QStringLiteral("Der Datenträger ist voll");

struct FullDiskTest : ::testing::TestWithParam<int> {
  SmallDisk disk{512 * 1024};
  ScriptedPrompter prompter;
  FakeClock clock;
  Session s{prompter, clock};
  LogGrid grid;

  void SetUp() override {
    if (!disk.mounted())
      GTEST_SKIP() << "needs root to mount a small tmpfs";
    s.setProgramPath(disk.path(QStringLiteral("prog/VelkaKDRZ/VelkaKDRZ")), disk.path(QStringLiteral("home")));
    for (const QString& f : {s.folders.logsFolder, s.folders.backupFolder, s.folders.tmpFolder})
      ASSERT_TRUE(QDir().mkpath(f));
    s.seps = DateTimeSeparators{};
    DistrictEntry a;
    a.Code = QStringLiteral("AA");
    a.State = 1;
    s.districts.add(a);
    s.districts.finish();
    s.store.Clear(s.seps);
    s.store.Header = Header();
    for (int i = 0; i < GetParam(); ++i)
      s.store.Records.push_back(Qso(QStringLiteral("OE1X%1").arg(i, 3, 10, QLatin1Char('0')), 80, QStringLiteral("AA"),
                                    QStringLiteral("06:00:00")));
    BuildLogText(s.store, true, 2026);
    s.store.FilePath = s.folders.logsFolder + kLog;
    s.CurrentLogName = kLog;
    ASSERT_TRUE(SaveLog(s.store, prompter));
    for (const QsoRecord& r : s.store.Records)
      grid.addRow(RowFromRecord(r));
    s.settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("ZeitPM"), QStringLiteral("12"));
  }

  EntryValues entry(const QString& call) const {
    EntryValues e;
    e.date = QStringLiteral("01.05.2026");
    e.time = QStringLiteral("06:30");
    e.bandText = QStringLiteral("40m");
    e.bandIndex = 0;
    e.modeText = QStringLiteral("CW");
    e.call = call;
    e.rstSent = QStringLiteral("599");
    e.rstRcvd = QStringLiteral("599");
    e.district = QStringLiteral("AA");
    e.opCall = QStringLiteral("OE0AAA");
    return e;
  }

  QStringList leftovers() const {
    QStringList names = QDir(s.folders.logsFolder).entryList(QDir::Files);
    names.removeAll(kLog);
    return names;
  }
};

} // namespace

TEST_P(FullDiskTest, EveryWriteKeepsTheOldFileAndSaysTheDiskIsFull) {
  const QByteArray log = ReadBytes(s.store.FilePath);
  const QByteArray ini = ReadBytes(s.settings.path());
  const QString exportPath = s.folders.dataFolder + QStringLiteral("Export.LOG");
  prompter.expectContaining(QStringLiteral("Datei gespeichert unter"), Answer::No);
  ASSERT_TRUE(WriteTextAndOffer(prompter, exportPath, [] { return QStringList{"alt"}; }, {}));
  const QByteArray exported = ReadBytes(exportPath);
  ASSERT_TRUE(AutomaticBackup(s));
  const QByteArray backup = ReadBytes(s.folders.backupFolder + kLog);
  ASSERT_EQ(backup, log);
  disk.fill();

  // The QSO: error box, Cancel undoes it in memory, the file is untouched.
  prompter.expectErrorBox(Answer::Retry, kFull).expectErrorBox(Answer::Cancel, kFull);
  const AcceptOutcome out = Uebernehmen(s, entry(QStringLiteral("OE9NEW")), grid, false);
  EXPECT_EQ(out.kind, AcceptOutcome::SaveCancelled);
  EXPECT_EQ(grid.rowCount(), GetParam());
  EXPECT_EQ(s.store.Records.size(), size_t(GetParam()));
  EXPECT_EQ(ReadBytes(s.store.FilePath), log);
  EXPECT_EQ(leftovers(), QStringList());

  // The backup does not replace the good copy.
  prompter.expectContaining(QStringLiteral("Sichern abgebrochen!"), Answer::Ok);
  EXPECT_FALSE(AutomaticBackup(s));
  EXPECT_EQ(ReadBytes(s.folders.backupFolder + kLog), backup);

  // An export over an older one.
  prompter.expectErrorBox(Answer::Cancel, kFull);
  EXPECT_FALSE(WriteTextAndOffer(prompter, exportPath, [] { return QStringList(200, QStringLiteral("neu")); }, {}));
  EXPECT_EQ(ReadBytes(exportPath), exported);

  // The settings.
  prompter.expect(IniWriteError() + QLatin1Char('\n') + kFull, Answer::Ok, Icon::Critical, Buttons::Ok, true);
  s.settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Neu"), QString(9000, QLatin1Char('x')));
  EXPECT_EQ(ReadBytes(s.settings.path()), ini);
  prompter.verify();

  // Space again: the next QSO is written and reads back with the others.
  disk.freeUp();
  ASSERT_EQ(Uebernehmen(s, entry(QStringLiteral("OE9NEW")), grid, false).kind, AcceptOutcome::Accepted);
  LogStore again;
  ASSERT_EQ(ReadLogFile(again, s.store.FilePath, prompter, s.seps), ReadResult::Loaded);
  EXPECT_EQ(again.Records.size(), size_t(GetParam() + 1));
  EXPECT_EQ(leftovers(), QStringList());
}

// Below and above the 16 KiB that a buffered writer holds back until its last flush.
INSTANTIATE_TEST_SUITE_P(LogSizes, FullDiskTest, ::testing::Values(5, 400));
