// The real program (VELKAKDRZ_PATH) as a station of a team: started, killed
// and started again as a process, offscreen, on a data folder of its own,
// against a real mosquitto on 127.0.0.1. The other station runs in this
// process.
#include "core/codepage.h"
#include "core/datafolder.h"
#include "core/districts.h"
#include "core/logfile.h"
#include "core/logstore.h"
#include "core/settingsfile.h"
#include "logmgmt/deleteentry.h"
#include "logmgmt/editentry.h"
#include "support/scriptedprompter.h"
#include "support/testbroker.h"
#include "team/teamnode.h"
#include "team/teamsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

using namespace vk;
using namespace vk::test;

namespace {

const QString kTeam = QStringLiteral("KLUB-2026");
const QString kLogName = QStringLiteral("Team.VKDRZ");
// Generous for a loaded machine and a sanitizer build.
constexpr int kWaitMs = 20000;

// The QSO lines of a log file as written (team fields and dupe marks
// included), sorted; empty while the file is missing.
QString QsoLines(const QString& path) {
  const QByteArray bytes = ReadBytes(path);
  const QByteArray endHead = "[ENDHEAD:]\r\n";
  const qsizetype head = bytes.indexOf(endHead);
  if (head < 0)
    return {};
  QStringList lines = FromCp1252(bytes.mid(head + endHead.size())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  lines.sort();
  return lines.join(QLatin1Char('\n'));
}

QsoRecord TeamQso(const QString& call, int band, const QString& district, const QString& time, const QString& id) {
  QsoRecord r = Qso(call, band, district, time);
  r.Extra16 = id;
  r.Extra17 = QStringLiteral("1:PC1");
  return r;
}

// The program on its own data folder ("<home>/data/<program folder name>"),
// station PC1 of team KLUB-2026; it opens Team.VKDRZ at start without asking.
struct Program {
  TempFolder home;
  DataFolder folders = DataFolder::Resolve(QStringLiteral(VELKAKDRZ_PATH), home.path(QStringLiteral("data")));
  std::unique_ptr<QProcess> process;

  QString logPath() const { return folders.logsFolder + kLogName; }
  QString output() const { return QString::fromUtf8(ReadBytes(home.path(QStringLiteral("program.out")))); }

  void prepare(const QString& broker, const std::vector<QsoRecord>& records) {
    ASSERT_TRUE(QDir().mkpath(folders.logsFolder));
    // The files an installation brings (districts, map, info, settings).
    for (const QFileInfo& f : QDir(QStringLiteral(VK_SOURCE_DIR "/data")).entryInfoList(QDir::Files)) {
      if (f.fileName() == QLatin1String("README.md"))
        continue;
      ASSERT_TRUE(QFile::copy(f.filePath(), folders.dataFolder + f.fileName()));
    }
    ScriptedPrompter prompter;
    const SettingsFile settings(folders.settingsFile, prompter);
    settings.WriteText(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("LastLogOpen"), QStringLiteral("-1"));
    settings.WriteText(QStringLiteral("PATHE"), QStringLiteral("LastLogFile"), kLogName);
    settings.WriteText(kTeamSection, QStringLiteral("Aktiv"), QStringLiteral("1"));
    settings.WriteText(kTeamSection, QStringLiteral("Broker"), broker);
    settings.WriteText(kTeamSection, QStringLiteral("Station"), QStringLiteral("PC1"));
    settings.WriteText(kTeamSection, QStringLiteral("Team"), kTeam);
    LogStore log;
    log.Header = Header(QStringLiteral("OE3ABC"));
    log.Records = records;
    QFile file(logPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ToCp1252(BuildLogText(log, true)));
  }

  void start() {
    const QString runtime = home.path(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    // Into a file, not a pipe nobody reads: a chatty program must not stall.
    process->setStandardOutputFile(home.path(QStringLiteral("program.out")), QIODevice::Append);
    process->setStandardErrorFile(home.path(QStringLiteral("program.out")), QIODevice::Append);
    process->start(QStringLiteral(VELKAKDRZ_PATH), {});
    ASSERT_TRUE(process->waitForStarted(kWaitMs)) << qPrintable(process->errorString());
  }
  bool running() const { return process && process->state() == QProcess::Running; }
  // Ends it with a signal and waits; false when it does not end.
  bool end(bool hard) {
    if (!running())
      return true;
    if (hard)
      process->kill();
    else
      process->terminate();
    return process->waitForFinished(kWaitMs);
  }
  ~Program() {
    if (running()) {
      process->kill();
      process->waitForFinished(kWaitMs);
    }
  }
};

int RecordWithId(const Node& n, const QString& id) {
  for (size_t i = 0; i < n.s.store.Records.size(); ++i)
    if (n.s.store.Records[i].Extra16 == id && n.s.store.Records[i].Status != kStatusDeleted)
      return int(i);
  return -1;
}

bool Online(const Node& n, const QString& station) {
  const TeamStation* row = n.sync->stationNamed(station);
  return row && row->status.online;
}

QStringList LiveCalls(const Node& n) {
  QStringList calls;
  for (const QsoRecord& r : n.s.store.Records)
    if (r.Status != kStatusDeleted)
      calls << QString(r.Call);
  calls.sort();
  return calls;
}

} // namespace

// PC1 (the program) comes up with two QSOs it wrote but never sent, takes in
// what PC2 logs, is killed, misses an addition, an edit and a deletion of PC2
// while it is down (and had written one more QSO of its own just before the
// kill), and is started again over its stale lock: afterwards both files hold
// the same team log and nothing is lost on either side.
TEST(TeamProgramTest, KilledAndRestartedProgramCatchesUpAndLosesNothing) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")));
  ASSERT_TRUE(broker.start());
  Program pc1;
  pc1.prepare(broker.address(), {TeamQso(QStringLiteral("OE1ABC"), 80, QStringLiteral("ES"), QStringLiteral("05:30:00"),
                                         QStringLiteral("PC1:1")),
                                 TeamQso(QStringLiteral("OE1DEF"), 40, QStringLiteral("RU"), QStringLiteral("05:31:00"),
                                         QStringLiteral("PC1:2"))});
  Node pc2(QStringLiteral("PC2"));
  ASSERT_TRUE(LoadDistricts(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), pc2.s.districts, pc2.c.t.prompter));
  pc2.teamName = kTeam;
  pc2.connect(broker.address());
  ASSERT_TRUE(WaitFor([&] { return pc2.settled(0); }, kWaitMs));
  const QString pc2Log = pc2.s.store.FilePath;
  // Both files hold the same QSO lines, PC2 has nothing unconfirmed.
  auto agreed = [&](int qsos) { return pc2.settled(qsos) && QsoLines(pc1.logPath()) == QsoLines(pc2Log); };
  auto state = [&] {
    return QStringLiteral("\nPC1 file:\n%1\nPC2 file:\n%2\nprogram output:\n%3")
        .arg(QsoLines(pc1.logPath()), QsoLines(pc2Log), pc1.output())
        .toStdString();
  };

  // The program starts and sends what the broker never got.
  pc1.start();
  ASSERT_TRUE(WaitFor([&] { return agreed(2) && Online(pc2, QStringLiteral("PC1")); }, kWaitMs)) << state();
  EXPECT_GE(RecordWithId(pc2, QStringLiteral("PC1:1")), 0);
  EXPECT_GE(RecordWithId(pc2, QStringLiteral("PC1:2")), 0);

  // PC2's QSOs reach the program's file.
  ASSERT_EQ(
      pc2.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00"), QStringLiteral("80m"), QStringLiteral("ES")).kind,
      AcceptOutcome::Accepted);
  ASSERT_EQ(
      pc2.log(QStringLiteral("OE3UVW"), QStringLiteral("06:11:00"), QStringLiteral("40m"), QStringLiteral("RU")).kind,
      AcceptOutcome::Accepted);
  ASSERT_TRUE(WaitFor([&] { return agreed(4); }, kWaitMs)) << state();

  // Killed: its lock stays behind and the broker tells the team it is gone.
  ASSERT_TRUE(pc1.running()) << state();
  ASSERT_TRUE(pc1.end(true));
  ASSERT_TRUE(QFile::exists(pc1.logPath() + QStringLiteral(".lock")));
  ASSERT_TRUE(WaitFor([&] { return !Online(pc2, QStringLiteral("PC1")); }, kWaitMs));

  // It had written one more QSO that never went out.
  {
    QFile file(pc1.logPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(ToCp1252(QsoLine(TeamQso(QStringLiteral("OE1GHI"), 80, QStringLiteral("WI"), QStringLiteral("05:32:00"),
                                        QStringLiteral("PC1:3")))));
  }
  // Meanwhile PC2 logs, edits one of PC1's QSOs and deletes another.
  ASSERT_EQ(
      pc2.log(QStringLiteral("OE5NEW"), QStringLiteral("06:20:00"), QStringLiteral("80m"), QStringLiteral("WI")).kind,
      AcceptOutcome::Accepted);
  const int edited = RecordWithId(pc2, QStringLiteral("PC1:1"));
  ASSERT_GE(edited, 0);
  auto values = OpenEdit(pc2.s, edited);
  ASSERT_TRUE(values);
  values->note = QStringLiteral("geändert");
  ASSERT_EQ(SaveEdit(pc2.s, edited, *values).result, EditSaveResult::Saved);
  const int deleted = RecordWithId(pc2, QStringLiteral("PC1:2"));
  ASSERT_GE(deleted, 0);
  ASSERT_EQ(DeleteEntry(pc2.s, deleted, false).result, DeleteResult::Deleted);
  ASSERT_TRUE(WaitFor([&] { return pc2.settled(4); }, kWaitMs));

  // Started again over the stale lock: it takes in what it missed and sends
  // what it wrote, without undoing PC2's edit or deletion.
  pc1.start();
  ASSERT_TRUE(WaitFor([&] { return agreed(5) && Online(pc2, QStringLiteral("PC1")); }, kWaitMs)) << state();
  ASSERT_TRUE(pc1.running()) << state();
  EXPECT_EQ(LiveCalls(pc2), (QStringList{QStringLiteral("OE1ABC"), QStringLiteral("OE1GHI"), QStringLiteral("OE3UVW"),
                                         QStringLiteral("OE3XYZ"), QStringLiteral("OE5NEW")}));
  ASSERT_GE(RecordWithId(pc2, QStringLiteral("PC1:1")), 0);
  EXPECT_EQ(QString(pc2.s.store.Records[size_t(RecordWithId(pc2, QStringLiteral("PC1:1")))].Note),
            QStringLiteral("geändert"));
  EXPECT_TRUE(QsoLines(pc1.logPath()).contains(QStringLiteral("geändert")));
  EXPECT_EQ(RecordWithId(pc2, QStringLiteral("PC1:2")), -1);

  // SIGTERM (log-out, shut-down) closes it as its window's close does: it
  // ends normally, gives the lock back and says goodbye to the team; its
  // file stays the team's log.
  ASSERT_TRUE(pc1.end(false)) << "the program did not end on SIGTERM" << state();
  EXPECT_EQ(pc1.process->exitStatus(), QProcess::NormalExit) << state();
  EXPECT_EQ(pc1.process->exitCode(), 0) << state();
  EXPECT_FALSE(QFile::exists(pc1.logPath() + QStringLiteral(".lock")));
  EXPECT_TRUE(WaitFor([&] { return !Online(pc2, QStringLiteral("PC1")); }, kWaitMs));
  EXPECT_TRUE(agreed(5)) << state();
}
