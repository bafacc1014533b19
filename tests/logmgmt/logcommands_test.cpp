/*
 * Exercises the log menu commands MnOpenLog and MnNeuesLog, which either replace the session's
 * open log, leave it as it is, or return EndProgram. A LogSession fixture supplies the log folder,
 * a scripted prompter, a settable clock and the session itself. SetUp writes two valid logs and
 * one file that holds no log, opens open.VKDRZ and records it as the last log. Choose scripts the
 * log dialog's answers. Each test then checks the store, the tallies, the LastLogFile setting and
 * the files on disk against what the command should have done.
 */
#include "core/logfile.h"
#include "logmgmt/logcommands.h"
#include "logmgmt/lognewopen_logic.h"
#include "scoring/tally.h"
#include "support/logsession.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Every test starts from open.VKDRZ loaded with two QSOs, so any change to the session shows up
// against that known state.
struct LogCommandTest : ::testing::Test {
  LogSession t;

  void SetUp() override {
    t.writeLog("open.VKDRZ", Header("OE0AAA"),
               {Qso("OE3ABC", 80, "WI", "06:00:00"), Qso("OE3DEF", 40, "WI", "06:01:00")});
    t.writeLog("other.VKDRZ", Header("OE0BBB"), {Qso("OE5XYZ", 80, "WI", "06:00:00")});
    // This file has no log content, so reading it is refused; the refusal tests rely on this.
    t.dir.write("home/VelkaKDRZ/Logs/bad.VKDRZ", "no log at all");
    // Asserted so that no test runs on a session whose starting log failed to load.
    ASSERT_TRUE(ReloadLog(t.session, "open.VKDRZ"));
    // A reload resets this count to 0, so if the value is still 2, no reload happened.
    t.session.tally.ValidQsoCount = 2; // stands for the counted tallies
    // Later tests compare LastLogFile with this name to prove that a cancelled or failed open did
    // not record another log.
    WriteLastLogName(t.session, "open.VKDRZ");
  }
  // Shared check for every path that must leave the session alone: name, header call, both records
  // and the hand-set count of 2.
  void expectOpenLogUntouched() {
    EXPECT_EQ(t.session.CurrentLogName, QStringLiteral("open.VKDRZ"));
    EXPECT_EQ(t.session.store.Header.MyCall, QStringLiteral("OE0AAA"));
    EXPECT_EQ(t.session.store.Records.size(), 2u);
    EXPECT_EQ(t.session.tally.ValidQsoCount, 2);
  }
  // The dialog returns the answers in the given order, one per call, and std::nullopt stands for a
  // closed dialog. The shared_ptr keeps the queue alive inside the copied lambda after Choose
  // returns, and every call consumes from the same queue.
  static LogCommandWindows Choose(std::vector<std::optional<QString>> answers) {
    auto queue = std::make_shared<std::vector<std::optional<QString>>>(std::move(answers));
    LogCommandWindows w;
    w.chooseLog = [queue]() -> std::optional<QString> {
      // A call beyond the script fails the test but still returns nullopt, so the command sees a
      // closed dialog instead of reading past the end.
      EXPECT_FALSE(queue->empty()) << "log dialog shown once too often";
      if (queue->empty())
        return std::nullopt;
      auto a = queue->front();
      queue->erase(queue->begin());
      return a;
    };
    return w;
  }
};

} // namespace

TEST_F(LogCommandTest, OpenWithNothingChosenOrTheOpenLogChangesNothing) {
  // The marker would be overwritten by any write of the setting, so it proves that neither call
  // below records a log.
  WriteLastLogName(t.session, "marker");
  EXPECT_EQ(MnOpenLog(t.session, Choose({std::nullopt})), LogCommandResult::Unchanged);
  // Choosing the log that is already open counts as no change, not as a reload.
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("open.VKDRZ")})), LogCommandResult::Unchanged);
  expectOpenLogUntouched();
  EXPECT_EQ(t.setting("Pathe", "LastLogFile"), QStringLiteral("marker"));
}

TEST_F(LogCommandTest, OpenAnotherLogReplacesStoreAndTallies) {
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("other.VKDRZ")})), LogCommandResult::Reloaded);
  EXPECT_EQ(t.session.CurrentLogName, QStringLiteral("other.VKDRZ"));
  EXPECT_EQ(t.session.store.Header.MyCall, QStringLiteral("OE0BBB"));
  EXPECT_EQ(t.session.store.Records.size(), 1u);
  EXPECT_EQ(t.session.store.FilePath, t.logPath("other.VKDRZ"));
  // Unlike SetUp's hand-set 2, the reload leaves the count at zero.
  EXPECT_EQ(t.session.tally.ValidQsoCount, 0); // reset; the grid refill recounts
  EXPECT_EQ(t.setting("Pathe", "LastLogFile"), QStringLiteral("other.VKDRZ"));
  // The caption carries the full path of the newly opened log.
  EXPECT_EQ(MainCaptionAfterReload(t.session), "VelkaKDRW (" + t.logPath("other.VKDRZ") + ")");
}

// A refused file first shows the reader's message and then a Retry/Cancel box. Cancel leads to the
// final critical message and EndProgram, while the session keeps its previous log.
TEST_F(LogCommandTest, ARefusedFileThenCancelEndsTheProgramWithTheOpenLogIntact) {
  const QString refused = RefusedLogText(t.logPath("bad.VKDRZ"));
  t.prompter.expect(refused, Answer::Ok, Icon::Critical, Buttons::Ok); // the reader's own message
  t.prompter.expect(refused, Answer::Cancel, Icon::Critical, Buttons::RetryCancel);
  t.prompter.expect("VelkaKDRW muss beendet werden.", Answer::Ok, Icon::Critical);
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("bad.VKDRZ")})), LogCommandResult::EndProgram);
  expectOpenLogUntouched();
  // The damaged file is not recorded as the last log.
  EXPECT_EQ(t.setting("Pathe", "LastLogFile"), QStringLiteral("open.VKDRZ"));
}

TEST_F(LogCommandTest, ALogThatFailsHalfWayIsNotOpenedAndNotRecorded) {
  // Converted to UTF-8: the reader takes the lines, counting the first QSO fails.
  ASSERT_TRUE(LoadDistricts(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), t.session.districts, t.prompter));
  t.dir.write("home/VelkaKDRZ/Logs/utf8.VKDRZ",
              FromCp1252(ReadBytes(QStringLiteral(VK_SOURCE_DIR "/data/samples/Beispiel.VKDRZ"))).toUtf8());
  // The bytes are kept so the end of the test can prove that a failed open never rewrites the
  // file.
  const QByteArray before = ReadBytes(t.logPath("utf8.VKDRZ"));
  // The error box names the file and the failing line before the same refusal box as for an
  // unreadable file.
  t.prompter.expectErrorBox(Answer::Cancel, t.logPath("utf8.VKDRZ") + ", Zeile 21");
  t.prompter.expect(RefusedLogText(t.logPath("utf8.VKDRZ")), Answer::Cancel, Icon::Critical, Buttons::RetryCancel);
  t.prompter.expect("VelkaKDRW muss beendet werden.", Answer::Ok, Icon::Critical);
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("utf8.VKDRZ")})), LogCommandResult::EndProgram);
  expectOpenLogUntouched();
  EXPECT_EQ(t.setting("Pathe", "LastLogFile"), QStringLiteral("open.VKDRZ"));
  EXPECT_EQ(ReadBytes(t.logPath("utf8.VKDRZ")), before);
}

// Only the leftover of an interrupted save (leading dot, ".vktmp-" and a suffix) is removed. The
// second file has the same length but not that form, so the cleanup must go by the name's form,
// not its length.
TEST_F(LogCommandTest, OpeningALogRemovesTheTemporaryFilesAnInterruptedSaveLeft) {
  t.dir.write("home/VelkaKDRZ/Logs/.other.VKDRZ.vktmp-Xy12ab", "halb");
  // A file of the operator's with a name of the same length stays.
  t.dir.write("home/VelkaKDRZ/Logs/other.VKDRZ.Xy12ab", "Notiz");
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("other.VKDRZ")})), LogCommandResult::Reloaded);
  EXPECT_FALSE(QFileInfo::exists(t.logPath(".other.VKDRZ.vktmp-Xy12ab")));
  EXPECT_TRUE(QFileInfo::exists(t.logPath("other.VKDRZ.Xy12ab")));
}

// Retry brings the log dialog back and takes the next answer from Choose's queue. A closed dialog
// then ends in Unchanged, and choosing a good log ends in Reloaded.
TEST_F(LogCommandTest, RetryAfterARefusedFileShowsTheDialogAgain) {
  const QString refused = RefusedLogText(t.logPath("bad.VKDRZ"));
  t.prompter.expect(refused, Answer::Ok);
  t.prompter.expect(refused, Answer::Retry);
  // The dialog is closed the second time: the open log stays open and whole.
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("bad.VKDRZ"), std::nullopt})), LogCommandResult::Unchanged);
  expectOpenLogUntouched();

  // The first run consumed the expectations, so they are scripted again for the second run.
  t.prompter.expect(refused, Answer::Ok);
  t.prompter.expect(refused, Answer::Retry);
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("bad.VKDRZ"), QStringLiteral("other.VKDRZ")})),
            LogCommandResult::Reloaded);
  EXPECT_EQ(t.session.CurrentLogName, QStringLiteral("other.VKDRZ"));
}

TEST_F(LogCommandTest, NewLogCancelledInTheSettingsWindowChangesNothing) {
  // This date differs from the QSO date in open.VKDRZ, so MnNeuesLog goes straight to the settings
  // window.
  t.clock.set(QDateTime(QDate(2026, 5, 2), QTime(6, 0))); // no same-day question
  LogCommandWindows w;
  // An empty optional stands for a settings window closed without saving.
  w.createLog = [] { return std::optional<QString>(); };
  EXPECT_EQ(MnNeuesLog(t.session, w), LogCommandResult::Unchanged);
  expectOpenLogUntouched();
}

TEST_F(LogCommandTest, NewLogSavedIsOpened) {
  t.clock.set(QDateTime(QDate(2026, 5, 2), QTime(6, 0)));
  LogCommandWindows w;
  // The window writes the new log itself and returns its name, and the command then opens that
  // file.
  w.createLog = [&] {
    t.writeLog("neu.VKDRZ", Header("OE0NEU"));
    return std::optional<QString>("neu.VKDRZ");
  };
  EXPECT_EQ(MnNeuesLog(t.session, w), LogCommandResult::Reloaded);
  EXPECT_EQ(t.session.CurrentLogName, QStringLiteral("neu.VKDRZ"));
  EXPECT_TRUE(t.session.store.Records.empty());
  EXPECT_EQ(t.setting("Pathe", "LastLogFile"), QStringLiteral("neu.VKDRZ"));
}

// With the clock on the same date as the open log's QSOs, MnNeuesLog asks the same-day question
// instead of showing the settings window. Yes reloads the log, and Cancel returns Unchanged.
TEST_F(LogCommandTest, NewLogOnFirstMayAnsweredYesReloadsTheLastLog) {
  // open.VKDRZ holds QSOs of 01.05.2026, the fake clock's date.
  LogCommandWindows w;
  w.createLog = []() -> std::optional<QString> {
    ADD_FAILURE() << "no settings window expected";
    return std::nullopt;
  };
  // Raised to 7 so that the reset to 0 proves a reload, even though the log name stays the same.
  t.session.tally.ValidQsoCount = 7;
  t.prompter.expect(SameDayQuestionText("open.VKDRZ"), Answer::Yes);
  EXPECT_EQ(MnNeuesLog(t.session, w), LogCommandResult::Reloaded);
  EXPECT_EQ(t.session.CurrentLogName, QStringLiteral("open.VKDRZ"));
  EXPECT_EQ(t.session.tally.ValidQsoCount, 0);

  t.prompter.expect(SameDayQuestionText("open.VKDRZ"), Answer::Cancel);
  EXPECT_EQ(MnNeuesLog(t.session, w), LogCommandResult::Unchanged);
}

// Unlike a failed open, cancelling here ends without the final critical message: no third
// expectation is scripted.
TEST_F(LogCommandTest, NewLogRefusedThenCancelEndsTheProgramWithoutFurtherMessage) {
  LogCommandWindows w;
  w.createLog = [] { return std::optional<QString>("bad.VKDRZ"); };
  t.clock.set(QDateTime(QDate(2026, 5, 2), QTime(6, 0)));
  const QString refused = RefusedLogText(t.logPath("bad.VKDRZ"));
  t.prompter.expect(refused, Answer::Ok);
  t.prompter.expect(refused, Answer::Cancel, Icon::Critical, Buttons::RetryCancel);
  EXPECT_EQ(MnNeuesLog(t.session, w), LogCommandResult::EndProgram);
  expectOpenLogUntouched();
}

// All four windows are marked open, yet the expected calls come from only three of them, in the
// order StatistikForm, BZKarte, DBLog.
TEST_F(LogCommandTest, RefreshAfterReloadReachesOnlyOpenWindowsInOrder) {
  std::vector<WindowId> refreshed;
  for (WindowId id : {WindowId::DBLog, WindowId::BZKarte, WindowId::StatistikForm, WindowId::FrequenzForm})
    t.session.windows.setOpen(id, true, [&refreshed, id] { refreshed.push_back(id); });
  RefreshWindowsAfterReload(t.session);
  EXPECT_EQ(refreshed, (std::vector<WindowId>{WindowId::StatistikForm, WindowId::BZKarte, WindowId::DBLog}));
}

TEST_F(LogCommandTest, ALastLineCutShortIsNeverKeptInFrontOfNewQsos) {
  const QByteArray whole = ReadBytes(t.writeLog(
      "cut.VKDRZ", Header("OE0CUT"),
      {Qso("OE3ABC", 80, "WI", "06:00:00"), Qso("OE3DEF", 40, "WI", "06:01:00"), Qso("OE3GHI", 80, "WI", "06:02:00")}));
  ASSERT_TRUE(whole.endsWith("\r\n"));
  // The search starts at size - 3, which skips the final CR LF and finds the one that ends the
  // second-to-last line; adding 2 steps past it. The result is the offset of the last QSO line.
  const qsizetype lastLine = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
  // Every line ends in LF, so the LF count equals the number of the last line. A file of N lines
  // gives N.
  const int lineNo = int(whole.count('\n')); // the last QSO's line
  // The cuts at 20 and at 7 bytes into the last line leave a fragment that is no QSO. A missing
  // line end or trailing blanks still leave three QSOs.
  const struct {
    const char* name;
    QByteArray bytes;
    size_t qsos;   // what the grid shows after opening
    bool fragment; // the last line is no QSO
  } cases[] = {
      {"cut in the date", whole.left(lastLine + 20), 2, true},
      {"cut after the call", whole.left(lastLine + 7), 2, true},
      {"only CR LF missing", whole.left(whole.size() - 2), 3, false},
      {"LF missing", whole.left(whole.size() - 1), 3, false},
      {"trailing blanks", whole + "   ", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.dir.write("home/VelkaKDRZ/Logs/cut.VKDRZ", c.bytes);
    // The backup folder is emptied for each case, so the isEmpty check and the expected copy refer
    // only to this case.
    QDir(t.session.folders.backupFolder).removeRecursively();
    QDir().mkpath(t.session.folders.backupFolder);
    // The expected copy name is the log name plus the clock's time as yyyyMMdd-HHmmss.
    const QString copy = t.session.folders.backupFolder + "cut.VKDRZ." + t.clock.now().toString("yyyyMMdd-HHmmss");
    if (c.fragment)
      t.prompter.expect(CutLastLineText(t.logPath("cut.VKDRZ"), lineNo, copy), Answer::Ok, Icon::Information);
    ASSERT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("cut.VKDRZ")})), LogCommandResult::Reloaded);
    t.prompter.verify();
    ASSERT_EQ(t.session.store.Records.size(), c.qsos);
    if (c.fragment) {
      // The copy keeps the bytes as they were read, and the log itself is cut back to its complete
      // QSO lines.
      EXPECT_EQ(ReadBytes(copy), c.bytes);
      EXPECT_EQ(ReadBytes(t.logPath("cut.VKDRZ")), whole.left(lastLine));
    } else {
      EXPECT_TRUE(QDir(t.session.folders.backupFolder).isEmpty());
    }

    // A QSO appended now reads back with exactly the QSOs the grid shows, and
    // nothing stands in front of it.
    t.session.store.Append(Qso("OE9NEW", 80, "WI", "06:30:00"), QStringLiteral("OE9NEW"));
    // After the save, the file must read back with the grid's QSOs plus the new one, and the new
    // one last.
    ASSERT_TRUE(SaveLog(t.session.store, t.prompter));
    const QByteArray after = ReadBytes(t.logPath("cut.VKDRZ"));
    LogStore back;
    ASSERT_EQ(ReadLogFile(back, t.logPath("cut.VKDRZ"), t.prompter, t.session.seps), ReadResult::Loaded);
    ASSERT_EQ(back.Records.size(), c.qsos + 1);
    EXPECT_EQ(back.Records.back().Call, QStringLiteral("OE9NEW"));
    if (c.fragment) {
      // For a fragment, everything before the appended line equals the trimmed file, so no part of
      // the cut line is left in front of the new QSO.
      EXPECT_EQ(after.left(after.lastIndexOf("\r\n", after.size() - 3) + 2), whole.left(lastLine));
    }

    // Switching away keeps the next case's open of cut.VKDRZ from counting as choosing the log
    // that is already open, which would return Unchanged.
    ASSERT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("open.VKDRZ")})), LogCommandResult::Reloaded);
  }
}

TEST_F(LogCommandTest, LinesThatAreNoQsoAreNamedAndTheFileIsKeptBeforeAnyRewrite) {
  const QByteArray text = ReadBytes(t.writeLog(
      "notes.VKDRZ", Header("OE0NOT"), {Qso("OE3ABC", 80, "WI", "06:00:00"), Qso("OE3DEF", 40, "WI", "06:01:00")}));
  // A note typed into the file by hand and a line with too few fields.
  const QByteArray withNotes = text + "Notiz: zweite Antenne\r\nOE9ZZZ¶80¶WI¶\r\n";
  const QString path = t.logPath("notes.VKDRZ");
  t.dir.write("home/VelkaKDRZ/Logs/notes.VKDRZ", withNotes);
  const QString copy = t.session.folders.backupFolder + "notes.VKDRZ." + t.clock.now().toString("yyyyMMdd-HHmmss");
  // The second pass must name the same lines without making a second copy, and neither pass may
  // rewrite the log.
  for (int open = 0; open < 2; ++open) {
    t.prompter.expect(SkippedLinesText(path, {22, 23}, copy, false), Answer::Ok, Icon::Information);
    ASSERT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("notes.VKDRZ")})), LogCommandResult::Reloaded);
    t.prompter.verify();
    EXPECT_EQ(t.session.store.Records.size(), 2u);
    // Opened twice, kept once.
    EXPECT_EQ(QDir(t.session.folders.backupFolder).entryList({"notes.VKDRZ.*"}, QDir::Files).size(), 1);
    EXPECT_EQ(ReadBytes(copy), withNotes);
    EXPECT_EQ(ReadBytes(path), withNotes);
    // Switching away lets the next pass actually reload notes.VKDRZ.
    ASSERT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("open.VKDRZ")})), LogCommandResult::Reloaded);
  }
}

TEST_F(LogCommandTest, ALogOpenElsewhereStaysClosedAndTheOpenLogStays) {
  // A lock held by another LogLock instance counts as held by someone else. The probe exists only
  // to learn the holder that the warning must name.
  LogLock elsewhere(t.logPath("other.VKDRZ"));
  ASSERT_EQ(elsewhere.tryLock(), LogLock::Result::Locked);
  LogLock probe(t.logPath("other.VKDRZ"));
  ASSERT_EQ(probe.tryLock(), LogLock::Result::HeldByOther);
  t.prompter.expect(LogLockedOpenText(t.logPath("other.VKDRZ"), probe.holder()), Answer::Ok, Icon::Warning);
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("other.VKDRZ")})), LogCommandResult::Unchanged);
  t.prompter.verify();
  expectOpenLogUntouched();
  EXPECT_EQ(t.setting("Pathe", "LastLogFile"), QStringLiteral("open.VKDRZ"));
  // The open log itself is locked by this session.
  LogLock other(t.logPath("open.VKDRZ"));
  EXPECT_EQ(other.tryLock(), LogLock::Result::HeldByOther);
}

// The file is rewritten behind the store's back. The save then warns and returns false, and
// choosing the same name now reloads, unlike the Unchanged case in the first test.
TEST_F(LogCommandTest, TheOpenLogIsReadAgainOnceSomebodyElseChangedIt) {
  // Changed by another program: the next save refuses, opening it again reads it.
  t.writeLog(
      "open.VKDRZ", Header("OE0AAA"),
      {Qso("OE3ABC", 80, "WI", "06:00:00"), Qso("OE3DEF", 40, "WI", "06:01:00"), Qso("OE3XYZ", 40, "WI", "06:02:00")});
  t.session.store.Append(Qso("OE9NEW", 80, "WI", "06:30:00"), QStringLiteral("OE9NEW"));
  t.prompter.expect(LogChangedOnDiskText(t.logPath("open.VKDRZ")), Answer::Ok, Icon::Warning);
  EXPECT_FALSE(SaveLog(t.session.store, t.prompter));
  t.prompter.verify();
  ASSERT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("open.VKDRZ")})), LogCommandResult::Reloaded);
  EXPECT_EQ(t.session.store.Records.size(), 3u);
  // Nothing changed on disk since the reload, so choosing the same log again changes nothing.
  EXPECT_EQ(MnOpenLog(t.session, Choose({QStringLiteral("open.VKDRZ")})), LogCommandResult::Unchanged);
}
