// Writing files without destroying what the operator has: the program's own
// temporary names, logs that are open or being read, read-only files, logs
// changed by somebody else, and the lock on an open log.
#include "core/logfile.h"
#include "core/loglock.h"
#include "core/logstore.h"
#include "core/vkerror.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "support/smalldisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vk;
using namespace vk::test;

namespace {

// Lists the folder's files sorted, hidden ones included, so the dot-prefixed temporary names show
// up and comparisons with a fixed list don't depend on directory order.
QStringList FilesIn(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  names.sort();
  return names;
}

// Each test gets a fresh temporary folder and a prompter scripted with the answers to its message
// boxes. Tests verify the prompter to check that the expected boxes appeared.
struct FileWriteTest : ::testing::Test {
  TempFolder dir;
  ScriptedPrompter prompter;

  // A log in the folder, read as the program reads it.
  LogStore openLog(const QString& name = QStringLiteral("t.VKDRZ")) {
    // Builds a one-QSO log with the writer, writes it under the given name and reads it back, so
    // the returned store carries the file's path just as a real load leaves it.
    LogStore s;
    s.Header = Header();
    s.Records.push_back(Qso(QStringLiteral("OE1AAA"), 80, QStringLiteral("AA"), QStringLiteral("05:10:00")));
    const QString path = dir.writeText(name, BuildLogText(s, true, 2026));
    LogStore store;
    EXPECT_EQ(ReadLogFile(store, path, prompter, DateTimeSeparators{}), ReadResult::Loaded);
    return store;
  }
};

} // namespace

// Writing twice to the same path makes the second write replace an existing file. The checks then
// cover the temporary name's form: hidden by a leading dot, ending in ".vktmp-", and within 255
// bytes once the suffix is added.
TEST_F(FileWriteTest, TemporaryFilesAreHiddenAndFitEvenALongName) {
  // 250 characters is the longest name the log dialog takes: with the stem
  // and the random letters it would pass the file system's 255.
  for (const QString& name : {QStringLiteral("t.VKDRZ"), QString(246, QLatin1Char('x')) + QStringLiteral(".txt")}) {
    SCOPED_TRACE(name.size());
    const QString path = dir.path(name);
    ASSERT_EQ(WriteFileAtomically(path, "eins"), std::nullopt);
    ASSERT_EQ(WriteFileAtomically(path, "zwei"), std::nullopt);
    EXPECT_EQ(ReadBytes(path), QByteArray("zwei"));
    EXPECT_TRUE(TempFileStem(name).startsWith(QLatin1Char('.')));
    EXPECT_TRUE(TempFileStem(name).endsWith(QStringLiteral(".vktmp-")));
    // Six is the length of the random suffix after the stem, as the leftover written below shows.
    EXPECT_LE(QFile::encodeName(TempFileStem(name)).size() + 6, 255);
    // A leftover of exactly that form is the program's own.
    dir.write(TempFileStem(name) + QStringLiteral("Ab12Cd"), "rest");
    // The leftover is the stem plus six letters, so it is the one file removed, and the target
    // remains.
    EXPECT_EQ(RemoveLeftoverTempFiles(path), 1);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{name});
    // Removing the target empties the folder again for the long name.
    QFile::remove(path);
  }
}

// Once ProtectLogFile has marked a log, every other name for the same file must resolve to it and
// be refused. Here those names are a path through "..", a symbolic link and a hard link.
TEST_F(FileWriteTest, AnOpenLogIsNeverTheTargetOfAnotherWrite) {
  const QString log = dir.write(QStringLiteral("t.VKDRZ"), "das Log");
  ASSERT_EQ(::symlink(QFile::encodeName(log).constData(), QFile::encodeName(dir.path("link.VKDRZ")).constData()), 0);
  ASSERT_EQ(::link(QFile::encodeName(log).constData(), QFile::encodeName(dir.path("hard.VKDRZ")).constData()), 0);
  QDir().mkpath(dir.path(QStringLiteral("sub")));
  const QStringList sameFile = {log, dir.path(QStringLiteral("sub/../t.VKDRZ")), dir.path(QStringLiteral("link.VKDRZ")),
                                dir.path(QStringLiteral("hard.VKDRZ"))};

  ProtectLogFile(log);
  for (const QString& target : sameFile) {
    SCOPED_TRACE(target.toStdString());
    // ProtectedLogAt answers with the cleaned path of the protected log, so each alias maps back
    // to one file.
    EXPECT_EQ(ProtectedLogAt(target), QDir::cleanPath(log));
    // WriteFileAtomically reports the refusal as a reason. SaveFileAtomically throws VkError
    // instead. Neither touches the log's bytes.
    EXPECT_EQ(WriteFileAtomically(target, "Export"), IsOpenLogReason());
    EXPECT_THROW(SaveFileAtomically(target, "Export"), VkError);
    EXPECT_EQ(ReadBytes(log), QByteArray("das Log"));
  }
  EXPECT_EQ(ProtectedLogAt(dir.path(QStringLiteral("other.log"))), std::nullopt);
  EXPECT_EQ(WriteFileAtomically(dir.path(QStringLiteral("other.log")), "Export"), std::nullopt);
  // The log's own save writes it.
  SaveLogFileAtomically(log, "neu");
  EXPECT_EQ(ReadBytes(log), QByteArray("neu"));

  // Two holders (the program and a command read): protected until both let go.
  ProtectLogFile(log);
  // The log was protected at the start and again just above, so one UnprotectLogFile leaves it
  // protected. Only the second release clears it and lets plain writes through.
  UnprotectLogFile(log);
  EXPECT_TRUE(ProtectedLogAt(log));
  UnprotectLogFile(log);
  EXPECT_FALSE(ProtectedLogAt(log));
  EXPECT_EQ(WriteFileAtomically(log, "Export"), std::nullopt);
}

TEST_F(FileWriteTest, AReadOnlyFileStaysAsItIs) {
  // Both the open log and an unrelated file get mode 0444.
  LogStore store = openLog();
  const QString log = store.FilePath;
  const QString other = dir.write(QStringLiteral("export.adi"), "alt");
  for (const QString& path : {log, other})
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  const QByteArray before = ReadBytes(log);

  // A plain write returns the German read-only reason and leaves the old bytes.
  EXPECT_EQ(WriteFileAtomically(other, "neu"), QStringLiteral("Die Datei ist schreibgeschützt"));
  EXPECT_EQ(ReadBytes(other), QByteArray("alt"));

  store.Append(Qso(QStringLiteral("OE2BBB"), 40, QStringLiteral("AA"), QStringLiteral("05:20:00")), u"OE2BBB");
  // Saving the log shows an error box naming the write protection, and answering Cancel makes
  // SaveLog return false.
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("schreibgeschützt"));
  EXPECT_FALSE(SaveLog(store, prompter));
  prompter.verify();
  EXPECT_EQ(ReadBytes(log), before);
  // The failed save must leave the owner without write permission.
  EXPECT_EQ(QFileInfo(log).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
}

// Each case changes the log on disk between load and save. SaveLog must see a real change of
// content and refuse with a warning. It must go ahead when the bytes are unchanged or the file is
// gone.
TEST_F(FileWriteTest, ASaveWritesNothingWhenSomebodyElseChangedTheLog) {
  struct Case {
    const char* what;
    std::function<void(const QString&, const QByteArray&)> change;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"other bytes, same size",
       [](const QString& p, const QByteArray& b) {
         QByteArray c = b;
         // Changing one byte near the end keeps the file size unchanged.
         c[c.size() - 5] = 'X';
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(c);
       },
       false},
      {"a QSO appended",
       [](const QString& p, const QByteArray&) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write("OE9ZZZ¶80¶AA¶01.05.2026¶05:30:00¶599¶599¶0¶CW¶CW¶0¶OE0AAA¶¶0¶3500¶0¶¶¶¶\r\n");
       },
       false},
      {"other bytes, same size, written in place with the old time set back",
       [](const QString& p, const QByteArray& b) {
         struct stat before {};
         ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &before), 0);
         QByteArray c = b;
         c[c.size() - 5] = 'X';
         {
           QFile f(p);
           ASSERT_TRUE(f.open(QIODevice::WriteOnly));
           f.write(c);
         }
         // Restoring the old access and modification times, with inode and size also checked as
         // equal, leaves only the content as a sign of the change.
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0), 0);
         struct stat after {};
         ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &after), 0);
         ASSERT_EQ(after.st_ino, before.st_ino);
         ASSERT_EQ(after.st_size, before.st_size);
       },
       false},
      {"the same bytes again (touched)",
       [](const QString& p, const QByteArray& b) {
         // The short sleep lets the rewrite get a later modification time while the content stays
         // equal, and such a file must still save.
         QThread::msleep(5);
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write(b);
       },
       true},
      {"the same bytes through a rename", [](const QString& p, const QByteArray& b) { SaveLogFileAtomically(p, b); },
       true},
      {"the file deleted", [](const QString& p, const QByteArray&) { QFile::remove(p); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogStore store = openLog();
    const QString log = store.FilePath;
    c.change(log, ReadBytes(log));
    // This is what a refused save must leave on disk. A deleted file reads as empty here, but that
    // case saves, so the value is never compared.
    const QByteArray onDisk = QFileInfo::exists(log) ? ReadBytes(log) : QByteArray();
    store.Append(Qso(QStringLiteral("OE2BBB"), 40, QStringLiteral("AA"), QStringLiteral("05:20:00")), u"OE2BBB");
    // Only a refused save shows the changed-on-disk warning, answered with Ok.
    if (!c.saved)
      prompter.expect(LogChangedOnDiskText(log), Answer::Ok, Icon::Warning);
    EXPECT_EQ(SaveLog(store, prompter), c.saved);
    prompter.verify();
    // A refused save leaves the other writer's bytes. An accepted save writes exactly the store's
    // bytes.
    EXPECT_EQ(ReadBytes(log), c.saved ? store.LogBytes() : onDisk);
    // After its own write the next save goes through.
    if (c.saved) {
      store.Append(Qso(QStringLiteral("OE3CCC"), 40, QStringLiteral("AA"), QStringLiteral("05:40:00")), u"OE3CCC");
      EXPECT_TRUE(SaveLog(store, prompter));
    }
  }
}

// ReadFileBytes throws VkError with a German reason, both for a folder and for a missing file.
// Reaching ADD_FAILURE means no exception came.
TEST_F(FileWriteTest, ReadErrorsSayWhatIsWrongInGerman) {
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {dir.path(), "Das ist ein Ordner, keine Datei"},
      {dir.path(QStringLiteral("fehlt.VKDRZ")), "Die Datei existiert nicht"},
  };
  for (const auto& c : cases) {
    try {
      ReadFileBytes(c.path);
      ADD_FAILURE() << c.reason;
    } catch (const VkError& e) {
      EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.reason))) << e.description().toStdString();
    }
  }
  // A write into a missing folder returns the not-found reason rather than throwing.
  EXPECT_EQ(WriteFileAtomically(dir.path(QStringLiteral("weg/x.txt")), "x"),
            QStringLiteral("Datei oder Ordner nicht gefunden"));
}

// tryLock creates a lock file beside the log and also protects the log. A second LogLock on the
// same log gets HeldByOther and names the holder by application name, process id and host name.
TEST_F(FileWriteTest, OneHolderLocksALogAtATime) {
  const QString log = dir.write(QStringLiteral("t.VKDRZ"), "das Log");
  {
    LogLock first(log);
    ASSERT_EQ(first.tryLock(), LogLock::Result::Locked);
    EXPECT_TRUE(QFileInfo::exists(LockFilePath(log)));
    EXPECT_TRUE(ProtectedLogAt(log));

    LogLock second(log);
    EXPECT_EQ(second.tryLock(), LogLock::Result::HeldByOther);
    EXPECT_EQ(second.holder(), QStringLiteral("%1 (Prozess %2 auf Rechner %3)")
                                   .arg(QCoreApplication::applicationName())
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QSysInfo::machineHostName()));
    // The program asked to open it says who has it.
    prompter.expect(LogLockedOpenText(log, second.holder()), Answer::Ok, Icon::Warning);
    // LockLogForOpening shows the locked-log warning and returns null instead of a lock.
    EXPECT_EQ(LockLogForOpening(nullptr, log, prompter), nullptr);
    prompter.verify();
  }
  // Leaving the scope destroys both locks, which removes the lock file and the protection.
  EXPECT_FALSE(QFileInfo::exists(LockFilePath(log)));
  EXPECT_FALSE(ProtectedLogAt(log));

  // A holder that has ended leaves a stale lock, which the next one takes over.
  QProcess ended;
  // Starting a short-lived process and waiting for it to finish gives the id of a process that has
  // ended, to write into a lock file from this host and application.
  ended.start(QStringLiteral("true"));
  ASSERT_TRUE(ended.waitForStarted());
  const qint64 deadPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished());
  {
    QFile stale(LockFilePath(log));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lock file holds three lines: process id, application name and host name.
    stale.write(QByteArray::number(deadPid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
                QSysInfo::machineHostName().toUtf8() + '\n');
  }
  // A holder killed while it took over a stale lock left its removal markers.
  for (const char* marker : {".rmlock", ".rmlock.rmlock"})
    dir.write(QFileInfo(LockFilePath(log)).fileName() + QLatin1String(marker), "1\n");
  LogLock next(log);
  EXPECT_EQ(next.tryLock(), LogLock::Result::Locked);
  // The stale lock and both removal markers are gone, and only the log and a fresh lock file
  // remain.
  EXPECT_EQ(FilesIn(dir.path()), (QStringList{QStringLiteral("t.VKDRZ"), QStringLiteral("t.VKDRZ.lock")}));

  // One held on another computer stays, whatever its age.
  const QString other = dir.write(QStringLiteral("o.VKDRZ"), "anderes Log");
  {
    QFile remote(LockFilePath(other));
    ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
    remote.write("4711\nVelkaKDRZ\nfunkpc-keller\n");
  }
  LogLock elsewhere(other);
  // A lock naming another host counts as held, and its holder text is built from the file's three
  // lines.
  EXPECT_EQ(elsewhere.tryLock(), LogLock::Result::HeldByOther);
  EXPECT_EQ(elsewhere.holder(), QStringLiteral("VelkaKDRZ (Prozess 4711 auf Rechner funkpc-keller)"));
}

// A log counts as open through this process's protection or through a lock file beside it from
// another process. A log nobody holds is refused for a different reason. Plain outputs, existing
// or new, are written.
TEST_F(FileWriteTest, NoOutputReplacesALogHeldByAnyProgramOrAnyLogFile) {
  // A log another program holds: its lock file beside it is all this process sees.
  const QString held = dir.write(QStringLiteral("held.VKDRZ"), "das Log");
  dir.write(QStringLiteral("held.VKDRZ.lock"), "4711\nVelkaKDRZ\nfunkpc\n");
  // The link to the held log must be refused as open too, like the log itself.
  ASSERT_EQ(::symlink(QFile::encodeName(held).constData(), QFile::encodeName(dir.path("held.log")).constData()), 0);
  // A log nobody has open, under any name.
  const QString closed = openLog(QStringLiteral("closed.txt")).FilePath;
  const QString export_ = dir.write(QStringLiteral("export.adi"), "alt");
  const struct {
    QString target;
    std::optional<QString> reason;
  } cases[] = {
      {held, IsOpenLogReason()}, {dir.path(QStringLiteral("held.log")), IsOpenLogReason()}, {closed, IsLogFileReason()},
      {export_, std::nullopt},   {dir.path(QStringLiteral("neu.adi")), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    const QByteArray before = QFileInfo::exists(c.target) ? ReadBytes(c.target) : QByteArray();
    EXPECT_EQ(LogTargetReason(c.target), c.reason);
    EXPECT_EQ(WriteFileAtomically(c.target, "Export"), c.reason);
    // A refused target keeps its old bytes. An accepted one, including the newly created file,
    // holds the export.
    EXPECT_EQ(ReadBytes(c.target), c.reason ? before : QByteArray("Export"));
  }
  // The save dialogs say why.
  EXPECT_EQ(TargetIsLogText(held, IsOpenLogReason()), TargetIsOpenLogText(held));
  EXPECT_TRUE(TargetIsLogText(closed, IsLogFileReason()).contains(QStringLiteral("ist eine Logdatei")));
}

// A write first removes old leftovers of its target's own temporary form. One older than
// kLeftoverAgeSeconds goes. A young one may still be written and stays. A name outside that form
// stays as well.
TEST_F(FileWriteTest, AnOutputsOwnLeftoversGoOnceNobodyWritesThem) {
  const QString out = dir.write(QStringLiteral("log.pdf"), "alt");
  const QString old = dir.write(TempFileStem(QStringLiteral("log.pdf")) + QStringLiteral("Ab12Cd"), "tot");
  const QString young = dir.write(TempFileStem(QStringLiteral("log.pdf")) + QStringLiteral("Xy34Zw"), "schreibt");
  const QString others = dir.write(QStringLiteral("log.pdf.Kopie"), "mein");
  // Twice the age limit puts the old leftover clearly past it.
  const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-2 * kLeftoverAgeSeconds);
  QFile f(old);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
  f.close();
  ASSERT_EQ(WriteFileAtomically(out, "neu"), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(old));
  EXPECT_TRUE(QFileInfo::exists(young));
  EXPECT_TRUE(QFileInfo::exists(others));
}

// The lock file path comes from the canonical path. A symbolic link in another folder therefore
// locks the same file, and the texts name the real lock file.
TEST_F(FileWriteTest, TheLockIsOnTheFileNotOnTheNameItWasGiven) {
  const QString log = dir.write(QStringLiteral("t.VKDRZ"), "das Log");
  QDir().mkpath(dir.path(QStringLiteral("elsewhere")));
  const QString link = dir.path(QStringLiteral("elsewhere/link.VKDRZ"));
  ASSERT_EQ(::symlink(QFile::encodeName(log).constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_EQ(LockFilePath(link), LockFilePath(log));
  // For example, a log at <folder>/t.VKDRZ is locked by <canonical folder>/t.VKDRZ.lock.
  EXPECT_EQ(LockFilePath(log), QFileInfo(log).canonicalFilePath() + QStringLiteral(".lock"));
  {
    LogLock viaLink(link);
    ASSERT_EQ(viaLink.tryLock(), LogLock::Result::Locked);
    LogLock direct(log);
    EXPECT_EQ(direct.tryLock(), LogLock::Result::HeldByOther);
    EXPECT_TRUE(LogLockedChangeText(log, direct.holder()).contains(LockFilePath(log)));
    EXPECT_TRUE(LogLockedOpenText(link, direct.holder()).contains(LockFilePath(log)));
  }
  // A second name of the same file: neither name is locked, and the program
  // is not asked to open it.
  const QString hard = dir.path(QStringLiteral("elsewhere/hard.VKDRZ"));
  // A hard link's canonical path is its own name, so each name would get its own lock file. With
  // the second link, tryLock returns HardLinked for every name, including the symbolic link, and
  // holds nothing.
  ASSERT_EQ(::link(QFile::encodeName(log).constData(), QFile::encodeName(hard).constData()), 0);
  for (const QString& name : {log, hard, link}) {
    SCOPED_TRACE(name.toStdString());
    LogLock lock(name);
    EXPECT_EQ(lock.tryLock(), LogLock::Result::HardLinked);
    EXPECT_FALSE(lock.isHeld());
  }
  prompter.expect(HardLinkedText(hard), Answer::Ok, Icon::Warning);
  EXPECT_EQ(LockLogForOpening(nullptr, hard, prompter), nullptr);
  prompter.verify();
  // The refusal leaves no lock file behind.
  EXPECT_FALSE(QFileInfo::exists(LockFilePath(log)));
}

// Three lock contents that name no process each block a new lock at first. Once the file's time is
// set 5 seconds past kUnreadableLockStaleSeconds, a new lock takes them over.
TEST_F(FileWriteTest, ALockWithoutAReadableHolderIsStaleOnceItIsOld) {
  const QString log = dir.write(QStringLiteral("t.VKDRZ"), "das Log");
  const QString lockFile = LockFilePath(log);
  const struct {
    const char* what;
    QByteArray content;
  } cases[] = {{"empty", ""}, {"no process", "\n\n\n"}, {"garbage", "kein Prozess\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write(QFileInfo(lockFile).fileName(), c.content);
    // Just made: its holder may be writing its lines.
    {
      LogLock young(log);
      EXPECT_EQ(young.tryLock(), LogLock::Result::HeldByOther);
    }
    QFile f(lockFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-kUnreadableLockStaleSeconds - 5),
                              QFileDevice::FileModificationTime));
    f.close();
    LogLock next(log);
    EXPECT_EQ(next.tryLock(), LogLock::Result::Locked);
    qint64 pid = 0;
    QString host, app;
    QLockFile reread(lockFile);
    // QLockFile can read the replaced lock back, and it names this process.
    ASSERT_TRUE(reread.getLockInfo(&pid, &host, &app));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
  }
}

// The log's name is 255 characters and leaves no room for ".lock". LockFilePath still gives a name
// with 14 bytes to spare that differs from the lock of a similar name.
TEST_F(FileWriteTest, ALogWhoseNameLeavesNoRoomForItsLockFileIsLockedAllTheSame) {
  const QString name = QString(250, QLatin1Char('x')) + QStringLiteral(".VKDRZ");
  const QString log = dir.write(name.left(255), "das Log");
  const QString lockFile = LockFilePath(log);
  EXPECT_LE(QFile::encodeName(QFileInfo(lockFile).fileName()).size() + 14, 255);
  // A name of 251 "x" shares most of the prefix, yet it must get another lock file.
  EXPECT_NE(lockFile, LockFilePath(dir.path(QString(251, QLatin1Char('x')))));
  LogLock first(log);
  ASSERT_EQ(first.tryLock(), LogLock::Result::Locked);
  EXPECT_TRUE(QFileInfo::exists(lockFile));
  LogLock second(log);
  EXPECT_EQ(second.tryLock(), LogLock::Result::HeldByOther);
}

// The log is written to a tmpfs, which is then made read-only. Opening warns once and returns a
// lock object that holds nothing. Plain writes and saves both report the read-only medium.
TEST_F(FileWriteTest, ALogOnAReadOnlyMediumIsSaidToBeSoAtOpenAndAtEverySave) {
  SmallDisk disk(1 << 20);
  if (!disk.mounted())
    GTEST_SKIP() << "mounting a tmpfs needs root";
  LogStore log;
  log.Header = Header();
  log.Records.push_back(Qso(QStringLiteral("OE1AAA"), 80, QStringLiteral("AA"), QStringLiteral("05:10:00")));
  const QString path = disk.path(QStringLiteral("t.VKDRZ"));
  SaveFileAtomically(path, ToCp1252(BuildLogText(log, true, 2026)));
  ASSERT_TRUE(disk.makeReadOnly());
  LogStore store;
  ASSERT_EQ(ReadLogFile(store, path, prompter, DateTimeSeparators{}), ReadResult::Loaded);
  prompter.expect(ReadOnlyMediumText(path), Answer::Ok, Icon::Warning);
  const std::shared_ptr<LogLock> lock = LockLogForOpening(nullptr, path, prompter);
  prompter.verify();
  // The lock comes back non-null but not locked.
  ASSERT_NE(lock, nullptr);
  EXPECT_FALSE(lock->isLocked());
  EXPECT_EQ(WriteFileAtomically(disk.path(QStringLiteral("x.adi")), "x"),
            QStringLiteral("Der Datenträger ist schreibgeschützt"));
  store.Append(Qso(QStringLiteral("OE2BBB"), 40, QStringLiteral("AA"), QStringLiteral("05:20:00")), u"OE2BBB");
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Der Datenträger ist schreibgeschützt"));
  EXPECT_FALSE(SaveLog(store, prompter));
  prompter.verify();
}
