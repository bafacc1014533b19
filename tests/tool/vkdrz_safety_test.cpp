// vkdrz never destroys what the operator has: outputs that would replace the
// log, logs that are open elsewhere, lines that are no QSO, read-only logs,
// PDFs and pictures on a full disk, and the same options on every command.
#include "core/logfile.h"
#include "core/loglock.h"
#include "support/fixtures.h"
#include "support/smalldisk.h"
#include "support/toolrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vk;
using namespace vk::test;

namespace {

struct SafetyTest : ::testing::Test {
  TempFolder dir;
  QString home = dir.path(QStringLiteral("home"));
  QString districts = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;1;1;Aach;1;\r\nBB;2;2;Bach;2;\r\n"));

  // Every run shares the home data folder, where a rewrite leaves its backup under
  // VelkaKDRZ/Sicherung.
  ToolRun vkdrz(const QStringList& args) { return RunVkdrz(args, home); }

  // extraLines is appended after the built log text, so a test can add lines that are no QSO.
  QString log(const QString& name = QStringLiteral("t.VKDRZ"), const QString& extraLines = {}) {
    LogStore s;
    s.Header = Header();
    s.Records = {Qso("OE1AAA", 80, "AA", "06:00:00"), Qso("OE1BBB", 40, "BB", "06:10:00")};
    return dir.writeText(name, BuildLogText(s, true, 2026) + extraLines);
  }
};

} // namespace

TEST_F(SafetyTest, AnOutputThatIsTheLogItselfIsRefusedAndTheLogStays) {
  const QString path = log();
  // The same log is reached three ways: directly, through the symlink 'link', and through a path
  // that passes through home/..
  ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(dir.path("link")).constData()), 0);
  const QString viaFolder = dir.path(QStringLiteral("home/../t.VKDRZ"));
  // home must exist for home/.. to resolve back to the temporary folder.
  QDir().mkpath(home);
  const QByteArray before = ReadBytes(path);
  const std::vector<QStringList> commands = {
      {"cabrillo", path, "-o", path}, {"adif", path, "-o", viaFolder}, {"result", path, "-o", dir.path("link")},
      {"rebuild", path, "-o", path},  {"map", path, "-o", path},       {"print", path, "-o", viaFolder},
  };
  for (const QStringList& args : commands) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const ToolRun r = vkdrz(args + QStringList{"--districts", districts});
    // Each output resolving to the log is refused with exit 2 and the open-log reason, and the log
    // keeps its bytes.
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(IsOpenLogReason())) << r.err.toStdString();
    EXPECT_EQ(ReadBytes(path), before);
  }

  // A log named like its Cabrillo file: submit would delete it first.
  const QString named = log(QStringLiteral("t.log"));
  const QByteArray namedBefore = ReadBytes(named);
  // Refused with exit 2 before the log named t.log is touched.
  const ToolRun submit = vkdrz({"submit", named, "--server", "127.0.0.1:9", "--districts", districts});
  EXPECT_EQ(submit.exitCode, 2) << submit.err.toStdString();
  EXPECT_TRUE(submit.err.contains(IsOpenLogReason())) << submit.err.toStdString();
  EXPECT_EQ(ReadBytes(named), namedBefore);
}

TEST_F(SafetyTest, AnOutputOntoALogHeldElsewhereOrAnyOtherLogIsRefused) {
  const QString source = log();
  // The program has this log open (its lock is held by this test's process).
  const QString held = log(QStringLiteral("offen.VKDRZ"));
  const QString link = dir.path(QStringLiteral("offen.log"));
  ASSERT_EQ(::symlink(QFile::encodeName(held).constData(), QFile::encodeName(link).constData()), 0);
  // Nobody has this one open, and it is named like an export.
  const QString closed = log(QStringLiteral("alt.adi"));
  // The lock is taken after all files are written and held to the end of the test, so every run
  // sees 'offen.VKDRZ' as open elsewhere.
  LogLock lock(held);
  ASSERT_EQ(lock.tryLock(), LogLock::Result::Locked);
  const QByteArray heldBefore = ReadBytes(held);
  const QByteArray closedBefore = ReadBytes(closed);
  struct Case {
    QStringList args;
    QString reason;
  };
  std::vector<Case> cases;
  for (const char* command : {"rebuild", "cabrillo", "adif", "result", "map", "print"}) {
    // For each writing command, two cases. An output onto the held log gets the open-log reason.
    // An output onto a closed log named .adi gets the log-file reason, so its content marks it as
    // a log despite the export-like name.
    cases.push_back({{command, source, "-o", held}, IsOpenLogReason()});
    cases.push_back({{command, source, "-o", closed}, IsLogFileReason()});
  }
  // A symlink named like a Cabrillo file still leads to the held log.
  cases.push_back({{"cabrillo", source, "-o", link}, IsOpenLogReason()});
  cases.push_back({{"districts", "-o", held}, IsOpenLogReason()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun r = vkdrz(c.args + QStringList{"--districts", districts});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
    // Neither target may change in any case.
    EXPECT_EQ(ReadBytes(held), heldBefore);
    EXPECT_EQ(ReadBytes(closed), closedBefore);
  }
}

TEST_F(SafetyTest, ALinkToAHeldLogIsHeldTooAndAHardLinkedLogIsNotChanged) {
  const QString path = log();
  const QString link = dir.path(QStringLiteral("link.VKDRZ"));
  ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
  const QByteArray before = ReadBytes(path);
  {
    // Holding the lock on the real file must also block an edit through the symlink. The error
    // names the lock file of the target, not of the link.
    LogLock held(path);
    ASSERT_EQ(held.tryLock(), LogLock::Result::Locked);
    const ToolRun r = vkdrz({"edit", link, "0", "--call", "OE1XYZ", "--districts", districts});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(LockFilePath(path))) << r.err.toStdString();
    EXPECT_EQ(ReadBytes(path), before);
  }
  const QString hard = dir.path(QStringLiteral("hart.VKDRZ"));
  // A hard link gives the file a second name. An edit through either name is refused with exit 1,
  // and both names still point at one file.
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(hard).constData()), 0);
  for (const QString& name : {hard, path}) {
    SCOPED_TRACE(name.toStdString());
    const ToolRun r = vkdrz({"edit", name, "0", "--call", "OE1XYZ", "--districts", districts});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("harte Links"))) << r.err.toStdString();
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(IsSameFile(path, hard));
  }
}

TEST_F(SafetyTest, ALogOpenElsewhereIsNotChangedButStillRead) {
  const QString path = log();
  const QString adif = dir.writeText(
      QStringLiteral("in.adi"), QStringLiteral("<CALL:6>OE3CCC<BAND:3>80m<MODE:2>CW<QSO_DATE:8>20260501<TIME_ON:4>0620"
                                               "<RST_SENT:3>599<RST_RCVD:3>599<SRX_STRING:2>AA<EOR>\n"));
  const QByteArray before = ReadBytes(path);
  {
    LogLock held(path);
    ASSERT_EQ(held.tryLock(), LogLock::Result::Locked);
    // Each command that would change the log gives exit 1. The message names this test's process
    // id as the holder and says the log is not changed.
    const std::vector<QStringList> changing = {{"edit", path, "0", "--call", "OE1XYZ"},
                                               {"delete", path, "1"},
                                               {"bulk", path, "--minutes", "5"},
                                               {"import", path, adif}};
    for (const QStringList& args : changing) {
      SCOPED_TRACE(args.first().toStdString());
      const ToolRun r = vkdrz(args + QStringList{"--districts", districts});
      EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(QStringLiteral("Prozess %1").arg(QCoreApplication::applicationPid())))
          << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(QStringLiteral("wird nicht geändert"))) << r.err.toStdString();
      EXPECT_EQ(ReadBytes(path), before);
    }
    // Reading commands still run on the held log and exit 0.
    for (const QStringList& args : std::vector<QStringList>{{"check", path}, {"score", path}}) {
      const ToolRun r = vkdrz(args + QStringList{"--districts", districts});
      EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
  }
  // Let go, the command works and leaves no lock behind.
  const ToolRun r = vkdrz({"edit", path, "0", "--call", "OE1XYZ", "--districts", districts});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(LockFilePath(path)));
}

TEST_F(SafetyTest, LinesThatAreNoQsoAreNamedAndKeptBeforeARewrite) {
  // A note line and a short line appended after the two QSOs.
  const QString extra = QStringLiteral("Notiz: Antenne gewechselt\r\nOE9ZZZ¶80¶AA¶01.05.2026¶\r\n");
  const QString path = log(QStringLiteral("t.VKDRZ"), extra);
  const QByteArray original = ReadBytes(path);
  // Header: line 1, 17 tags, end of header; two QSOs; then the two lines.
  const QString named = QStringLiteral("Die Zeilen 22, 23 der Datei %1 sind keine QSOs").arg(path);

  // score only reads the log, yet it still names the two lines on stderr.
  const ToolRun score = vkdrz({"score", path, "--districts", districts});
  EXPECT_EQ(score.exitCode, 0);
  EXPECT_TRUE(score.err.contains(named)) << score.err.toStdString();

  // A command that rewrites the log keeps the file as it was first.
  const ToolRun bulk = vkdrz({"bulk", path, "--minutes", "1", "--districts", districts});
  EXPECT_EQ(bulk.exitCode, 0) << bulk.err.toStdString();
  EXPECT_TRUE(bulk.err.contains(named)) << bulk.err.toStdString();
  // Before rewriting, bulk copies the untouched file into Sicherung and names the copy on stderr.
  // The rewritten log no longer has the note.
  const QString backups = home + QStringLiteral("/VelkaKDRZ/Sicherung/");
  const QStringList copies = QDir(backups).entryList({QStringLiteral("t.VKDRZ.*")}, QDir::Files);
  ASSERT_EQ(copies.size(), 1) << bulk.err.toStdString();
  EXPECT_EQ(ReadBytes(backups + copies.first()), original);
  EXPECT_TRUE(bulk.err.contains(backups + copies.first())) << bulk.err.toStdString();
  EXPECT_FALSE(ReadBytes(path).contains("Antenne"));
}

TEST_F(SafetyTest, TheProgramsLeftoversGoTheOperatorsFilesStay) {
  const QString path = log();
  // The leftover is a hidden name: the log's name with a temporary suffix. A successful write
  // removes it, while names that merely start with the log's name stay.
  const QStringList own = {".t.VKDRZ.vktmp-Ab12Cd"};
  const QStringList operators = {"t.VKDRZ.backup", "t.VKDRZ.Kopie2", "t.VKDRZ.notiz1"};
  for (const QString& name : own + operators)
    dir.write(name, "x");
  const ToolRun r = vkdrz({"edit", path, "0", "--qsl", "1", "--districts", districts});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const QString& name : own)
    EXPECT_FALSE(QFileInfo::exists(dir.path(name))) << name.toStdString();
  for (const QString& name : operators)
    EXPECT_TRUE(QFileInfo::exists(dir.path(name))) << name.toStdString();
}

TEST_F(SafetyTest, AReadOnlyLogIsNotReplaced) {
  const QString path = log();
  // Mode 0444: the edit gives exit 2, not 1, and the file keeps its bytes.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  const QByteArray before = ReadBytes(path);
  const ToolRun r = vkdrz({"edit", path, "0", "--call", "OE1XYZ", "--districts", districts});
  EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("schreibgeschützt"))) << r.err.toStdString();
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SafetyTest, PdfsAndPicturesOnAFullDiskFailAndTheOldFileStays) {
  const QString path = log();
  const std::vector<QStringList> commands = {
      {"print", path, "-o", dir.path("log.pdf")},
      {"districts", "-o", dir.path("list.pdf")},
      {"map", path, "-o", dir.path("map.png")},
  };
  for (const QStringList& args : commands) {
    SCOPED_TRACE(args.first().toStdString());
    const QString out = args.last();
    // An older file under the output name must survive the failed write.
    dir.write(QFileInfo(out).fileName(), "die alte Datei");
    ToolRun r;
    {
      // Every file the command writes may hold 2 KB: a PDF or picture does not fit.
      FileSizeLimit limit(2048);
      r = vkdrz(args + QStringList{"--districts", districts});
    }
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("kann nicht geschrieben werden"))) << r.err.toStdString();
    // The failure is reported by the tool itself, with no warning from Qt's painter on stderr.
    EXPECT_FALSE(r.err.contains(QStringLiteral("QPainter"))) << r.err.toStdString();
    EXPECT_EQ(ReadBytes(out), QByteArray("die alte Datei"));
  }
}

TEST_F(SafetyTest, EveryCommandTakesTheSameOptionsAndRefusesWhatItCannotUse) {
  const QString path = log();
  // An empty district list and a folder named like a log, used to provoke the input refusals.
  const QString empty = dir.write(QStringLiteral("leer.txt"), "");
  QDir().mkpath(dir.path(QStringLiteral("ordner.VKDRZ")));
  // The exit 0 rows show commands accepting --districts. The rest check an unknown band or mode,
  // an --op call with a tab, one that is too long or one with a character outside letters and
  // digits, a district file with no district, and a folder given as a log or import.
  const struct {
    QStringList args;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"print", path, "-o", dir.path("p.pdf"), "--districts", districts}, 0, ""},
      {{"adif", path, "--districts", districts}, 0, ""},
      {{"rebuild", path, "--districts", districts}, 0, ""},
      {{"lookup", path, "OE1", "--districts", districts}, 0, ""},
      {{"callcheck", path, "OE1AAA", "--districts", districts}, 0, ""},
      {{"lookup", path, "OE1", "--band", "20m"}, 2, "kein Band"},
      {{"lookup", path, "OE1", "--mode", "FM"}, 2, "keine Betriebsart"},
      {{"bulk", path, "--op", "OE1\tXY", "--districts", districts}, 2, "--op"},
      {{"bulk", path, "--op", "OE1ABCDEFGHIJK", "--districts", districts}, 2, "--op"},
      {{"bulk", path, "--op", "OE1×Y", "--districts", districts}, 2, "--op"},
      {{"score", path, "--districts", empty}, 2, "keinen Bezirk"},
      {{"check", dir.path("ordner.VKDRZ")}, 2, "ist ein Ordner"},
      {{"edit", dir.path("ordner.VKDRZ"), "0", "--qsl", "1"}, 2, "ist ein Ordner"},
      {{"import", path, dir.path("ordner.VKDRZ"), "--districts", districts}, 2, "ist ein Ordner"},
  };
  const QByteArray before = ReadBytes(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun r = vkdrz(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    // None of the cases may change the log.
    EXPECT_EQ(ReadBytes(path), before);
  }
}

TEST_F(SafetyTest, SubmitSaysSoWithExitTwoWhenTheCabrilloFileCannotBeWritten) {
  const QString sub = dir.path(QStringLiteral("ro"));
  QDir().mkpath(sub);
  LogStore s;
  s.Header = Header();
  s.Records = {Qso("OE1AAA", 80, "AA", "06:00:00")};
  const QString path = sub + QStringLiteral("/t.VKDRZ");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ToCp1252(BuildLogText(s, true, 2026)));
  f.close();
  // A folder where the Cabrillo file would go.
  QDir().mkpath(sub + QStringLiteral("/t.log"));
  // Writing t.log fails because a folder stands in its place. That is exit 2, not the exit 1 of an
  // upload that failed.
  const ToolRun r = vkdrz({"submit", path, "--server", "127.0.0.1:9", "--districts", districts});
  EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
}
