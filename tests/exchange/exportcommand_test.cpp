/*
 * Tests the Cabrillo, ADIF and result-text export commands: file names, start folders, row order,
 * cancelling, empty grids, failed writes with retry, and the exact bytes written. Each test
 * scripts the prompter with the dialogs and boxes it expects, in order: first the save dialog,
 * then the question about the saved file. A Yes to that question makes the command call the open
 * function, which here only records the path in `opened`. The fixture loads the first golden case
 * into the session's store, districts and tally, and puts the program and data folders under a
 * temporary folder.
 */
#include "core/logfile.h"
#include "exchange/adif.h"
#include "exchange/cabrillo.h"
#include "exchange/exportcommand.h"
#include "exchange/exportrows.h"
#include "scoring/resulttext.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/goldencase.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Lines joined with "|", readable in a failure message.
std::string Joined(const QStringList& lines) { return lines.join(QLatin1Char('|')).toStdString(); }

// A scripted prompter that can repair the cause of an error while its box is up.
struct RepairingPrompter : ScriptedPrompter {
  // Set by a test to change the file system while an error box is up, so that a later Retry can
  // succeed.
  std::function<void()> onErrorBox;
  Answer message(const QString& text, Icon icon, Buttons buttons, DefaultButton def, const QString& title) override {
    if (text.startsWith(QStringLiteral("FEHLER")) && onErrorBox)
      std::exchange(onErrorBox, nullptr)();
    // After the repair, the scripted answer is still checked and returned, so the test's
    // expectations keep their order.
    return ScriptedPrompter::message(text, icon, buttons, def, title);
  }
};

struct ExportTest : ::testing::Test {
  RepairingPrompter prompter;
  // Fixed at 2026-05-01 17:30; the Cabrillo test builds its expected lines from
  // clock.now().date(), so the date written in the file comes from this clock.
  FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(17, 30))};
  Session s{prompter, clock};
  TempFolder dir;
  QStringList opened;
  // Records paths instead of opening anything; an empty list means no Yes answer led to opening a
  // file.
  OpenFileFn open = [this](const QString& path) { opened << path; };
  const ProgramInfo program{QStringLiteral("VelkaKDRZ"), 1, 0, 0};

  void SetUp() override {
    const QString golden = GoldenCaseFolders().value(0);
    // The store, districts and tally are loaded and counted here; the score checks below depend on
    // this count.
    LoadCounted(golden + QStringLiteral("log.VKDRZ"), golden + QStringLiteral("districts.txt"), s.store, s.districts,
                s.tally, prompter);
    // Program and data folders are separate subfolders, so the ADIF test can tell which one the
    // save dialog starts in.
    s.folders.programFolder = dir.path(QStringLiteral("prog/"));
    s.folders.dataFolder = dir.path(QStringLiteral("data/"));
  }
  // Every record index in file order, as an unsorted grid would pass them.
  std::vector<int> all() const { return FileOrder(s.store); }
};

} // namespace

TEST_F(ExportTest, CabrilloWritesTheTextWithTheResultsScoreAndOffersToOpenIt) {
  const QString chosen = dir.path(QStringLiteral("kdrw"));
  // The chosen name has no extension, so the command appends ".LOG" (see TargetNameRules).
  prompter.expectSaveFile(chosen);
  prompter.expect(SavedFileQuestion(chosen + QStringLiteral(".LOG")), Answer::Yes, Icon::Question, Buttons::YesNo);
  const QString written = ExportCabrilloFile(s, all(), open, program);

  EXPECT_EQ(written, chosen + QStringLiteral(".LOG"));
  // Exactly one path was opened, and it is the written file.
  EXPECT_EQ(Joined(opened), written.toStdString());
  ASSERT_EQ(prompter.saveDialogs.size(), 1u);
  EXPECT_EQ(prompter.saveDialogs[0].title, QStringLiteral("Speichern unter..."));
  EXPECT_EQ(prompter.saveDialogs[0].filter, QStringLiteral("*.log|*.log"));
  // The Cabrillo save dialog gets no start folder, unlike the ADIF one.
  EXPECT_EQ(prompter.saveDialogs[0].folder, QString());
  // Back at depth 0: the export ended every busy state it began.
  EXPECT_EQ(prompter.busyDepth, 0);

  const QByteArray bytes = ReadBytes(written);
  // The score comes from the same tally the export uses; with this golden case it is 161, and the
  // file carries it in a CRLF-ended CLAIMED-SCORE line.
  const double final = ComputeSummary(s.tally, s.districts, s.store.Header).final;
  EXPECT_EQ(final, 161);
  EXPECT_TRUE(bytes.contains("\r\nCLAIMED-SCORE: 161\r\n"));
  // The whole file must equal the CabrilloLines output for the header, the rows in file order, the
  // score, the program and the clock's date.
  EXPECT_EQ(bytes,
            TextFileBytes(CabrilloLines(s.store.Header, RowsInFileOrder(s.store), final, program, clock.now().date())));
}

TEST_F(ExportTest, TargetNameRules) {
  // ".log" in any letter case keeps the name for Cabrillo, otherwise ".LOG" is added. ".adi" in
  // any case keeps it for ADIF, otherwise ".ADI" is added. The other format's extension does not
  // count, so "kdrw.adi" becomes "kdrw.adi.LOG".
  const std::tuple<const char*, const char*, const char*> cases[] = {
      // chosen, Cabrillo target, ADIF target
      {"kdrw", "kdrw.LOG", "kdrw.ADI"},         {"kdrw.log", "kdrw.log", "kdrw.log.ADI"},
      {"kdrw.LoG", "kdrw.LoG", "kdrw.LoG.ADI"}, {"kdrw.adi", "kdrw.adi.LOG", "kdrw.adi"},
      {"kdrw.ADI", "kdrw.ADI.LOG", "kdrw.ADI"},
  };
  for (const auto& [chosen, cabrillo, adif] : cases) {
    EXPECT_EQ(CabrilloFileName(QString::fromLatin1(chosen)).toStdString(), cabrillo);
    EXPECT_EQ(AdifFileName(QString::fromLatin1(chosen)).toStdString(), adif);
  }
}

TEST_F(ExportTest, CancelledDialogOrEmptyGridWritesNothing) {
  // An empty path from the save dialog counts as cancelled: the result is empty and no further box
  // is expected.
  prompter.expectSaveFile(QString());
  EXPECT_EQ(ExportCabrilloFile(s, all(), open), QString());

  // Rows of the grid: none, or only records that are gone.
  s.store.Records[0].Status = kStatusDeleted;
  for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{0, 99, -1}}) {
    const QString chosen = dir.path(QStringLiteral("leer.ADI"));
    prompter.expectSaveFile(chosen);
    // The "no entries" box comes after the save dialog, and no file is created at the chosen path.
    prompter.expect(QStringLiteral("Keine Logeinträge vorhanden zu exportieren!"), Answer::Ok, Icon::Information,
                    Buttons::Ok);
    EXPECT_EQ(ExportAdifFile(s, rows, open), QString());
    EXPECT_FALSE(QFile::exists(chosen));
  }
  // None of these cases leads to opening a file.
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExportTest, AdifStartsInTheDataFolderAndFollowsTheGridOrder) {
  const QString chosen = dir.path(QStringLiteral("kdrw.adi"));
  prompter.expectSaveFile(chosen);
  // No to the question, so nothing is opened.
  prompter.expect(SavedFileQuestion(chosen), Answer::No);
  // Grid order 8, 0, 1: the file must follow this order, not the file order.
  const std::vector<int> sorted = {8, 0, 1};
  EXPECT_EQ(ExportAdifFile(s, sorted, open, program), chosen);
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(prompter.saveDialogs.size(), 1u);
  // The program's folder is read-only once installed.
  EXPECT_EQ(prompter.saveDialogs[0].folder, s.folders.dataFolder);
  EXPECT_EQ(prompter.saveDialogs[0].filter, QStringLiteral("*.adi|*.adi"));
  EXPECT_EQ(prompter.saveDialogs[0].title, QStringLiteral("Speichern unter..."));

  const QList<QByteArray> lines = ReadBytes(chosen).split('\n');
  // 5 header lines, 3 records and the empty piece after the last line end, so records are at
  // indexes 5 to 7.
  ASSERT_EQ(lines.size(), 5 + 3 + 1);
  // The <CALL:n> length matches each call: OE1ZZ has 5 characters, OE1ABC has 6.
  EXPECT_TRUE(lines[5].contains("<CALL:5>OE1ZZ"));
  EXPECT_TRUE(lines[6].contains("<CALL:6>OE1ABC"));
  EXPECT_TRUE(lines[7].contains("<CALL:5>OEXAB"));
}

TEST_F(ExportTest, CabrilloFollowsTheGridOrder) {
  const QString chosen = dir.path(QStringLiteral("sortiert.log"));
  prompter.expectSaveFile(chosen);
  prompter.expect(SavedFileQuestion(chosen), Answer::No);
  // A name that already ends in ".log" is used as it is.
  ASSERT_EQ(ExportCabrilloFile(s, {6, 3, 0}, open), chosen);
  QStringList calls;
  for (const QByteArray& line : ReadBytes(chosen).split('\n'))
    if (line.startsWith("QSO:"))
      calls << QString::fromLatin1(line.mid(53, 13)).trimmed();
  EXPECT_EQ(Joined(calls), "OE9WIE|OE6ABCDEFGHIJ|OE1ABC");
}

TEST_F(ExportTest, AFailedWriteShowsTheErrorBoxAndRetries) {
  // The folder "fehlt" does not exist, so writing the file fails.
  const QString missing = dir.path(QStringLiteral("fehlt/kdrw.log"));
  prompter.expectSaveFile(missing);
  // The Retry fails again because the folder is still missing; the second box is answered Cancel,
  // and the command returns an empty path.
  prompter.expectErrorBox(Answer::Retry, QStringLiteral("kann nicht geschrieben werden"));
  prompter.expectErrorBox(Answer::Cancel);
  EXPECT_EQ(ExportCabrilloFile(s, all(), open), QString());
  // The busy depth is back at 0 even after a failed export.
  EXPECT_EQ(prompter.busyDepth, 0);

  // Retry after the folder came back writes the file.
  prompter.expectSaveFile(missing);
  prompter.expectErrorBox(Answer::Retry);
  prompter.expect(SavedFileQuestion(missing), Answer::No);
  // The folder is created while the error box is up, so the following Retry writes the file.
  prompter.onErrorBox = [&] { QDir().mkpath(dir.path(QStringLiteral("fehlt"))); };
  EXPECT_EQ(ExportCabrilloFile(s, all(), open), missing);
  // The file begins with the START-OF-LOG line, ended by CRLF.
  EXPECT_TRUE(ReadBytes(missing).startsWith("START-OF-LOG:  3.0\r\n"));
}

TEST_F(ExportTest, ResultTextWritesTheShownSummary) {
  const ScoreSummary shown = ComputeSummary(s.tally, s.districts, s.store.Header);
  // "ergebnis" gets ".txt" appended; "ERG.TXT" already ends in ".txt" (in upper case) and is kept
  // as it is.
  const std::pair<const char*, const char*> names[] = {{"ergebnis", "ergebnis.txt"}, {"ERG.TXT", "ERG.TXT"}};
  for (const auto& [chosen, target] : names) {
    prompter.expectSaveFile(dir.path(QString::fromLatin1(chosen)));
    prompter.expect(SavedFileQuestion(dir.path(QString::fromLatin1(target))), Answer::Yes, Icon::Question,
                    Buttons::YesNo);
    // The year 2026 is passed in directly, not taken from the clock.
    EXPECT_EQ(WriteResultText(prompter, s.store, s.tally, 2026, shown, open, program),
              dir.path(QString::fromLatin1(target)));
  }
  // Both Yes answers opened their files, in the order they were written.
  EXPECT_EQ(Joined(opened), Joined({dir.path(QStringLiteral("ergebnis.txt")), dir.path(QStringLiteral("ERG.TXT"))}));
  ASSERT_EQ(prompter.saveDialogs.size(), 2u);
  EXPECT_EQ(prompter.saveDialogs[0].title, QStringLiteral("Ergebnis in Datei speichern"));
  // The result-text dialog has its own title and filter, unlike the export dialogs.
  EXPECT_EQ(prompter.saveDialogs[0].filter, QStringLiteral("*.txt (Textdateien)|*.txt"));
  EXPECT_EQ(ReadBytes(dir.path(QStringLiteral("ergebnis.txt"))),
            TextFileBytes(ResultTextLines(s.store, s.tally, shown, program, 2026)));

  // A cancelled dialog writes nothing and returns an empty path.
  prompter.expectSaveFile(QString());
  EXPECT_EQ(WriteResultText(prompter, s.store, s.tally, 2026, shown, open, program), QString());
}
