/*
 * Tests StationLogLogic, which backs the station-data form either for a new log or for the
 * settings of the open log. It also tests the call-sign key filters, RebreakText,
 * OverwriteLogQuestion and OpCallListEditor. Each fixture test gets a LogSession with three
 * districts and a scripted prompter, and the expected dialogs and their answers are queued on the
 * prompter before the call that shows them. In new-log mode a file name must first be chosen
 * through namePrompt, and save then writes a header-only log under that name without touching the
 * open log. In settings mode save rewrites the open log together with its QSOs, and saving over an
 * existing log first copies the old file into the backup folder.
 */
#include "core/codepage.h"
#include "core/logfile.h"
#include "logmgmt/lognewopen_logic.h"
#include "station/stationlog_logic.h"
#include "support/logsession.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

void AddDistricts(DistrictTable& table) {
  // All three districts get State 1, and finish() is called once after the last add; the form's
  // "WI - Wien" resolves to the code WI through this table.
  for (const auto& [code, name] : {std::pair{"WI", "Wien"}, std::pair{"AM", "Amstetten"}, std::pair{"GR", "Graz"}}) {
    DistrictEntry e;
    e.Code = QString::fromLatin1(code);
    e.Name = QString::fromLatin1(name);
    e.State = 1;
    table.add(e);
  }
  table.finish();
}

// A form that passes every check of Save.
StationForm GoodForm() {
  // The stray spaces and lower case are deliberate: save trims and upper-cases the call fields, so
  // "oe0aaa " becomes OE0AAA and "a-1010" becomes A-1010, while the e-mail is only trimmed.
  StationForm f;
  f.call = QStringLiteral("oe0aaa ");
  f.opCall = QStringLiteral(" OE0BBB");
  f.district = QStringLiteral("WI - Wien");
  f.email = QStringLiteral(" oe0aaa@example.org ");
  f.locator = QStringLiteral("jn88ef");
  f.plz = QStringLiteral("a-1010");
  f.city = QStringLiteral(" Wien ");
  return f;
}

struct StationTest : ::testing::Test {
  LogSession t;
  void SetUp() override { AddDistricts(t.session.districts); }

  // Settings mode on an open log with two QSOs.
  void openLog() {
    // The log is read into the session store and named as current, so settings mode has an open
    // log with its header and two QSOs to edit.
    t.writeLog("open.VKDRZ", Header("OE0AAA"),
               {Qso("OE3ABC", 80, "WI", "06:00:00"), Qso("OE3DEF", 40, "WI", "06:01:00")});
    ASSERT_EQ(ReadLogFile(t.session.store, t.logPath("open.VKDRZ"), t.prompter, t.session.seps), ReadResult::Loaded);
    t.session.CurrentLogName = QStringLiteral("open.VKDRZ");
  }
  void nameLog(StationLogLogic& logic, const QString& name = QStringLiteral("neu")) {
    // The answer is queued before namePrompt asks for it; the chosen name gets the .VKDRZ
    // extension, so "neu" becomes neu.VKDRZ.
    t.prompter.expectInput(name);
    logic.namePrompt(QStringLiteral("OE0AAA"));
    ASSERT_EQ(logic.fileName(), name + ".VKDRZ");
  }
  // Writes the operator list straight into the OPCALLs section, which StationLogLogic reads from.
  void setOpCalls(const QStringList& calls) { t.session.settings.WriteSection("OPCALLs", calls); }
};

} // namespace

TEST(CallKeyFilter, LettersDigitsSlashAndThreeControlKeysPass) {
  // Covers lower case, a hyphen, punctuation, an umlaut, a space and five control characters.
  const QString typed = QStringLiteral("oe-3abc/P!.ä ") + QChar(3) + QChar(8) + QChar(24) + QChar(22) + QChar(13);
  QString out;
  for (QChar c : typed)
    if (auto f = FilterCallKey(c))
      out += *f;
  // Letters are upper-cased and the hyphen turns into a slash. Of the control characters only 3, 8
  // and 24 pass; the others, the punctuation, the umlaut and the space are dropped.
  EXPECT_EQ(out, QStringLiteral("OE/3ABC/P") + QChar(3) + QChar(8) + QChar(24));
  // The same rules apply to whole text, and spaces and tabs inside it are removed.
  EXPECT_EQ(FilterCallText(QStringLiteral("oe3-x y\tz")), QStringLiteral("OE3/XYZ"));
}

TEST(Rebreak, DisplayedLinesBecomeLinesEndingInCrLf) {
  // Each displayed line ends in CRLF. Empty lines inside the text are kept and trailing empty
  // lines are dropped, while no lines at all still give one CRLF.
  const struct {
    QStringList lines;
    QString expected;
  } cases[] = {
      {{"Ein langer Absatz, der im", "Feld umgebrochen wurde"},
       "Ein langer Absatz, der im\r\nFeld umgebrochen wurde\r\n"},
      {{"eins", "", "drei", "", ""}, "eins\r\n\r\ndrei\r\n"},
      {{""}, "\r\n"},
      {{}, "\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RebreakText(c.lines), c.expected) << c.lines.join('|').toStdString();
}

TEST_F(StationTest, SaveChecksInOrder) {
  const QString stateClassText =
      QStringLiteral("Für eine Staatsfunkstelle muss die Wertungsklasse 'Staatsfunkstelle' ausgewählt werden!");
  // Each case breaks one check plus a later one, so the message shows which check runs first: the
  // call, then the state-station class both ways, the operator, the district and the exam date.
  const struct {
    const char* what;
    std::function<void(StationForm&)> change;
    QString message;
    StationFocus focus;
  } cases[] = {
      {"short call",
       [](StationForm& f) {
         f.call = " OE ";
         f.opCall = "";
       },
       "Bitte ein gültiges Stationsrufzeichen eingeben!", StationFocus::Call},
      {"state station without its class",
       [](StationForm& f) {
         // OEM1XX is treated as a state-station call, so without that class the save is refused
         // with focus on the class.
         f.call = "OEM1XX";
         f.opCall = "";
       },
       stateClassText, StationFocus::EntryClass},
      {"class without state station",
       [](StationForm& f) {
         f.entryClass = kClassStateStation;
         f.opCall = "";
       },
       "Wertungsklasse 'Staatsfunkstelle' mit diesem Rufzeichen nicht möglich!", StationFocus::Call},
      {"short operator",
       [](StationForm& f) {
         f.opCall = "OE";
         // The district is emptied too, to show that the operator check comes before the district
         // check.
         f.district = "";
       },
       "Bitte ein gültiges Operatorrufzeichen eingeben!", StationFocus::OpCall},
      {"no district",
       [](StationForm& f) {
         f.district = "";
         f.entryClass = kClassNewcomer;
       },
       "Bitte den eigenen Bezirk auswählen!", StationFocus::District},
      {"newcomer without exam date",
       [](StationForm& f) {
         f.entryClass = kClassNewcomer;
         // The e-mail is emptied as well, so the exam-date message proves that this check precedes
         // the e-mail question; its focus is None.
         f.email = "";
       },
       "Du hast kein gültiges Datum für deine Lizenzprüfung angegeben!", StationFocus::None},
  };
  for (const auto& c : cases) {
    // A fresh logic per case keeps a failed save from affecting the next case.
    StationLogLogic logic(t.session, StationLogMode::NewLog);
    nameLog(logic);
    StationForm f = GoodForm();
    c.change(f);
    t.prompter.expect(c.message, Answer::Ok, Icon::Critical, Buttons::Ok);
    const auto r = logic.save(f, {}, {});
    EXPECT_FALSE(r.saved) << c.what;
    EXPECT_EQ(r.focus, c.focus) << c.what;
    // A refused save writes no file.
    EXPECT_FALSE(QFileInfo::exists(t.logPath("neu.VKDRZ"))) << c.what;
  }
}

TEST_F(StationTest, AStateStationSavesOnlyWithItsClass) {
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  nameLog(logic);
  StationForm f = GoodForm();
  f.call = QStringLiteral("OEM1XX");
  f.entryClass = kClassStateStation;
  EXPECT_TRUE(logic.save(f, {}, {}).saved);
  // The form's kClassStateStation is stored in the header as kEntryClassStateStation.
  EXPECT_EQ(logic.header().EntryClass, kEntryClassStateStation);
}

TEST_F(StationTest, SaveWithoutFileNameOpensTheNamePrompt) {
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  StationForm f = GoodForm();
  // With no file name, save shows an error and then opens the name prompt. The chosen name is
  // kept, but the save still reports failure and writes nothing.
  t.prompter.expect("Kein Name für die Logdatei angegeben!", Answer::Ok, Icon::Critical);
  t.prompter.expectInput(QStringLiteral("gewählt"), "Namen für neues Log eingeben");
  EXPECT_FALSE(logic.save(f, {}, {}).saved);
  EXPECT_EQ(logic.fileName(), QStringLiteral("gewählt.VKDRZ"));
  EXPECT_FALSE(QFileInfo::exists(t.logPath("gewählt.VKDRZ")));
}

TEST_F(StationTest, ExamDateMustBeAValidDate) {
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  nameLog(logic);
  // monthNames is indexed from zero, so months[1] is February and months[4] is May.
  const QStringList months = logic.monthNames();
  StationForm f = GoodForm();
  f.entryClass = kClassNewcomer;
  f.examDay = "31";
  f.examMonth = months[1]; // February
  f.examYear = "2025";
  // The 31st of February is refused with the exam-date message.
  t.prompter.expect("Du hast kein gültiges Datum für deine Lizenzprüfung angegeben!", Answer::Ok);
  EXPECT_FALSE(logic.save(f, {}, {}).saved);

  f.examDay = "1";
  f.examMonth = months[4];
  EXPECT_TRUE(logic.save(f, {}, {}).saved);
  EXPECT_EQ(logic.header().ExamDate, QStringLiteral("1.5.2025")); // no leading zeros
}

TEST_F(StationTest, MissingEmailAsksAndNoSavesAnyway) {
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  nameLog(logic);
  StationForm f = GoodForm();
  // "keine" counts as a missing address.
  f.email = QStringLiteral("keine");
  const QString question =
      QStringLiteral("Du hast deine eMail-Adresse nicht angegeben!\nBitte gib sie zwecks Rückfragen ein!");
  // Answering Yes means the user will enter the address, so save stops with focus on the e-mail
  // field; answering No saves anyway.
  t.prompter.expect(question, Answer::Yes, Icon::None, Buttons::YesNo);
  const auto r = logic.save(f, {}, {});
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.focus, StationFocus::Email);

  t.prompter.expect(question, Answer::No);
  EXPECT_TRUE(logic.save(f, {}, {}).saved);
  EXPECT_TRUE(QFileInfo::exists(t.logPath("neu.VKDRZ")));
}

TEST_F(StationTest, NewLogSaveWritesAHeaderOnlyLogAndLeavesTheOpenLogAlone) {
  openLog();
  const QByteArray openBefore = ReadBytes(t.logPath("open.VKDRZ"));
  setOpCalls({"OE1AAA", "OE2BBB"});
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  // opCalls is read from the settings when the logic is built.
  EXPECT_EQ(logic.opCalls(), QStringList({"OE1AAA", "OE2BBB"}));
  nameLog(logic, "KDRW_20260501_OE0AAA");
  StationForm f = GoodForm();
  f.omYl = 1;
  f.powerClass = 1;
  f.opClass = 2;
  f.entryClass = kClassCw;
  // The station text comes as two displayed lines and the comment as none.
  ASSERT_TRUE(logic.save(f, {"Dipol auf", "dem Dach"}, {}).saved);

  // The form shows the trimmed and re-broken texts.
  EXPECT_EQ(f.call, QStringLiteral("oe0aaa"));
  // Form texts get LF line ends while the header below holds CRLF; the empty comment becomes a
  // single line end.
  EXPECT_EQ(f.station, QStringLiteral("Dipol auf\ndem Dach\n"));
  EXPECT_EQ(f.comment, QStringLiteral("\n"));

  LogStore saved;
  ASSERT_EQ(ReadLogFile(saved, t.logPath("KDRW_20260501_OE0AAA.VKDRZ"), t.prompter, t.session.seps),
            ReadResult::Loaded);
  EXPECT_TRUE(saved.Records.empty());
  const StationHeader& h = saved.Header;
  EXPECT_EQ(h.MyCall, QStringLiteral("OE0AAA"));
  EXPECT_EQ(h.OpCall, QStringLiteral("OE0BBB"));
  EXPECT_EQ(h.MyBz, QStringLiteral("WI"));
  EXPECT_EQ(h.MyLocator, QStringLiteral("JN88EF"));
  EXPECT_EQ(h.Plz, QStringLiteral("A-1010"));
  EXPECT_EQ(h.City, QStringLiteral("Wien"));
  EXPECT_EQ(h.Email, QStringLiteral("oe0aaa@example.org"));
  EXPECT_EQ(h.Station, QStringLiteral("Dipol auf\r\ndem Dach\r\n"));
  EXPECT_EQ(h.Comment, QStringLiteral("\r\n"));
  // The expected array gives EntryClass 2 for the form's kClassCw.
  EXPECT_EQ((std::array<int, 4>{h.OmYl, h.EntryClass, h.PowerClass, h.OpClass}), (std::array<int, 4>{1, 2, 1, 2}));

  // The open log's file, its store and the current name are all untouched by a new-log save.
  EXPECT_EQ(ReadBytes(t.logPath("open.VKDRZ")), openBefore);
  EXPECT_EQ(t.session.store.Header.MyCall, QStringLiteral("OE0AAA"));
  EXPECT_EQ(t.session.store.Records.size(), 2u);
  EXPECT_EQ(t.session.CurrentLogName, QStringLiteral("open.VKDRZ"));

  // The new log's name and its date part are recorded under Pathe.
  EXPECT_EQ(t.setting("Pathe", "LastNewLogFile"), QStringLiteral("KDRW_20260501_OE0AAA.VKDRZ"));
  EXPECT_EQ(t.setting("Pathe", "LastNewLogDate"), QStringLiteral("20260501"));
  // The list gains a trailing empty entry but not the new log's operator OE0BBB.
  EXPECT_EQ(t.session.settings.ReadSection("OPCALLs"), QStringList({"OE1AAA", "OE2BBB", ""}));
}

TEST_F(StationTest, SettingsSaveRewritesTheOpenLogAndKeepsItsQsos) {
  openLog();
  StationLogLogic logic(t.session, StationLogMode::Settings);
  // initialForm fills the form from the open log's header and shows the district as code and name.
  StationForm f = logic.initialForm();
  EXPECT_EQ(f.call, QStringLiteral("OE0AAA"));
  EXPECT_EQ(f.district, QStringLiteral("WI - Wien"));
  f.opCall = QStringLiteral("oe9new");
  f.email = QStringLiteral("a@b");
  f.entryClass = kClassMix;
  ASSERT_TRUE(logic.save(f, {"Station"}, {"Kommentar"}).saved);

  // The session store's header is changed as well as the file.
  EXPECT_EQ(t.session.store.Header.EntryClass, kClassMix);
  LogStore reread;
  ASSERT_EQ(ReadLogFile(reread, t.logPath("open.VKDRZ"), t.prompter, t.session.seps), ReadResult::Loaded);
  EXPECT_EQ(reread.Header.OpCall, QStringLiteral("OE9NEW"));
  EXPECT_EQ(reread.Header.Comment, QStringLiteral("Kommentar\r\n"));
  EXPECT_EQ(reread.Records.size(), 2u);
  // The store's serialised bytes equal the file, so the rewritten log and the store agree.
  EXPECT_EQ(t.session.store.LogBytes(), ReadBytes(t.logPath("open.VKDRZ")));
  // A new operator joins the list.
  EXPECT_EQ(t.session.settings.ReadSection("OPCALLs"), QStringList({"OE9NEW", ""}));
}

TEST_F(StationTest, SettingsSaveKeepsNoNewOperatorWhenTheListIsFull) {
  openLog();
  QStringList ten;
  for (int i = 0; i < 10; ++i)
    ten << QStringLiteral("OE%1AAA").arg(i);
  setOpCalls(ten);
  StationLogLogic logic(t.session, StationLogMode::Settings);
  StationForm f = logic.initialForm();
  f.opCall = QStringLiteral("OE0NEU");
  f.email = QStringLiteral("a@b");
  ASSERT_TRUE(logic.save(f, {}, {}).saved);
  EXPECT_EQ(t.session.store.Header.OpCall, QStringLiteral("OE0NEU"));
  // With ten calls already listed, OE0NEU is saved in the header but not added to the list, which
  // only gets the trailing empty entry.
  EXPECT_EQ(t.session.settings.ReadSection("OPCALLs"), ten + QStringList{""});
}

TEST_F(StationTest, SettingsModeRestoresEveryExamMonth) {
  openLog();
  t.session.store.Header.EntryClass = kClassNewcomer;
  // The exam date is split into the day, the system locale's month name and the year.
  t.session.store.Header.ExamDate = QStringLiteral("24.11.2025");
  StationLogLogic logic(t.session, StationLogMode::Settings);
  const StationForm f = logic.initialForm();
  EXPECT_EQ(f.examDay, QStringLiteral("24"));
  EXPECT_EQ(f.examMonth, QLocale::system().monthName(11));
  EXPECT_EQ(f.examYear, QStringLiteral("2025"));

  // A zero date leaves all three exam fields empty.
  t.session.store.Header.ExamDate = QStringLiteral("00.00.2000");
  const StationForm empty = StationLogLogic(t.session, StationLogMode::Settings).initialForm();
  EXPECT_TRUE(empty.examDay.isEmpty() && empty.examMonth.isEmpty() && empty.examYear.isEmpty());
}

TEST_F(StationTest, EmergencyPowerTakesEffectAtOnceInSettingsMode) {
  openLog();
  StationLogLogic logic(t.session, StationLogMode::Settings);
  EXPECT_EQ(logic.initialForm().emergency, 0);
  // Form value 1 is stored as 2 in the header and 0 as 0. In settings mode the value goes into the
  // open log's header at once.
  logic.setEmergencyPower(1);
  EXPECT_EQ(t.session.store.Header.EmergencyPower, 2);
  logic.setEmergencyPower(0);
  EXPECT_EQ(t.session.store.Header.EmergencyPower, 0);

  // In new-log mode it belongs to the new log, not to the open one.
  StationLogLogic newLog(t.session, StationLogMode::NewLog);
  newLog.setEmergencyPower(1);
  EXPECT_EQ(newLog.header().EmergencyPower, 2);
  EXPECT_EQ(t.session.store.Header.EmergencyPower, 0);
}

TEST_F(StationTest, NamePromptProposalAndChecks) {
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  // A call that is too short gives an information message and returns focus Call, without asking
  // for a name.
  t.prompter.expect("Bitte zuerst das Stationsrufzeichen eingeben!", Answer::Ok, Icon::Information);
  EXPECT_EQ(logic.namePrompt(QStringLiteral("OE")), StationFocus::Call);

  // A cancelled input leaves the file name empty. The proposal is built from the trimmed,
  // upper-cased call with '/' turned into '_', placed after KDRW and the date.
  t.prompter.expectInput(std::nullopt);
  logic.namePrompt(QStringLiteral(" oe0aaa/p "));
  EXPECT_EQ(t.prompter.inputDefaults.back(), QStringLiteral("KDRW_20260501_OE0AAA_P"));
  EXPECT_TRUE(logic.fileName().isEmpty());

  // An invalid name gives a message and leaves the file name empty.
  t.prompter.expectInput(QStringLiteral("a*b"));
  t.prompter.expect("Dateiname ungültig", Answer::Ok, Icon::None, Buttons::Ok);
  logic.namePrompt(QStringLiteral("OE0AAA"));
  EXPECT_TRUE(logic.fileName().isEmpty());

  // A slash in the typed name becomes an underscore.
  t.prompter.expectInput(QStringLiteral("mai/2026"));
  logic.namePrompt(QStringLiteral("OE0AAA"));
  EXPECT_EQ(logic.fileName(), QStringLiteral("mai_2026.VKDRZ"));
  // The open log's name changes only when a log is saved and opened.
  EXPECT_TRUE(t.session.CurrentLogName.isEmpty());
}

TEST_F(StationTest, AnExistingLogIsReplacedOnlyBySaveAndKeptInTheBackupFolder) {
  t.writeLog("alt.VKDRZ", Header("OE0OLD"), {Qso("OE3ABC", 80, "WI", "06:00:00"), Qso("OE3DEF", 40, "WI", "06:01:00")});
  const QByteArray old = ReadBytes(t.logPath("alt.VKDRZ"));
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  // The question says what would be lost.
  const QString question = QStringLiteral("Datei existiert bereits! Überschreiben?\n\nDas Log enthält 2 QSOs.\n"
                                          "Die alte Datei wird im Ordner 'Sicherung' aufbewahrt.");

  // Answering No to the overwrite question asks for a name again; the question defaults to its
  // second button, No.
  t.prompter.expectInput(QStringLiteral("alt"));
  t.prompter.expect(question, Answer::No, Icon::Question, Buttons::YesNo);
  t.prompter.expectInput(QStringLiteral("anders"));
  logic.namePrompt(QStringLiteral("OE0AAA"));
  EXPECT_EQ(logic.fileName(), QStringLiteral("anders.VKDRZ"));
  EXPECT_EQ(ReadBytes(t.logPath("alt.VKDRZ")), old);
  EXPECT_EQ(t.prompter.shown.back().defaultButton, DefaultButton::Second);

  // Yes selects the name but leaves the old file and the backup folder alone until save.
  t.prompter.expectInput(QStringLiteral("alt"));
  t.prompter.expect(question, Answer::Yes);
  logic.namePrompt(QStringLiteral("OE0AAA"));
  EXPECT_EQ(logic.fileName(), QStringLiteral("alt.VKDRZ"));
  EXPECT_EQ(ReadBytes(t.logPath("alt.VKDRZ")), old); // still there if the window is cancelled
  EXPECT_TRUE(QDir(t.session.folders.backupFolder).isEmpty());

  // Saved twice within the same second: two copies, neither a name the
  // rotation of the automatic backup ("alt.VKDRZ", "alt.VKDRZ.ALT") uses.
  StationForm f = GoodForm();
  ASSERT_TRUE(logic.save(f, {}, {}).saved);
  EXPECT_TRUE(ReadBytes(t.logPath("alt.VKDRZ")).contains("[MYCALL:6]OE0AAA"));
  f = GoodForm();
  ASSERT_TRUE(logic.save(f, {}, {}).saved);
  // The stamp uses the session clock, so both saves share one second, and the second copy gets the
  // suffix -2.
  const QString stamp = t.session.clock->now().toString("yyyyMMdd-HHmmss");
  const QString copy = t.session.folders.backupFolder + "alt.VKDRZ." + stamp;
  // The first copy holds the original log, and the second holds the log that the first save wrote.
  EXPECT_EQ(ReadBytes(copy), old);
  EXPECT_TRUE(ReadBytes(copy + "-2").contains("[MYCALL:6]OE0AAA"));
  EXPECT_EQ(QDir(t.session.folders.backupFolder).entryList(QDir::Files).size(), 2);
}

TEST(OverwriteLogQuestion, SaysHowManyQsosTheFileHolds) {
  const QString head = QStringLiteral("Datei existiert bereits! Überschreiben?\n\n");
  const QString tail = QStringLiteral("\nDie alte Datei wird im Ordner 'Sicherung' aufbewahrt.");
  // One QSO takes the singular form, and an unreadable file gets its own sentence.
  EXPECT_EQ(OverwriteLogQuestion(0), head + "Das Log enthält 0 QSOs." + tail);
  EXPECT_EQ(OverwriteLogQuestion(1), head + "Das Log enthält 1 QSO." + tail);
  EXPECT_EQ(OverwriteLogQuestion(std::nullopt), head + "Die Datei ist kein lesbares Log." + tail);
}

TEST_F(StationTest, AFileThatIsNoLogIsStillKeptBeforeItIsReplaced) {
  // A file that is no readable log still gets the overwrite question, and save keeps its bytes in
  // the backup folder.
  t.dir.write("home/VelkaKDRZ/Logs/alt.VKDRZ", "kein Log");
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  t.prompter.expectInput(QStringLiteral("alt"));
  t.prompter.expect(OverwriteLogQuestion(std::nullopt), Answer::Yes);
  logic.namePrompt(QStringLiteral("OE0AAA"));
  StationForm f = GoodForm();
  ASSERT_TRUE(logic.save(f, {}, {}).saved);
  const QStringList kept = QDir(t.session.folders.backupFolder).entryList(QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(ReadBytes(t.session.folders.backupFolder + kept[0]), QByteArray("kein Log"));
}

TEST_F(StationTest, ImportFromTheLastLog) {
  StationHeader h = Header("OE0IMP");
  h.OpCall = QStringLiteral("OE0OPR");
  h.MyLocator = QStringLiteral("JN77AA");
  h.MyBz = QStringLiteral("GR");
  h.OmYl = 1;
  h.EntryClass = kClassNewcomer;
  h.PowerClass = 1;
  h.OpClass = 2;
  h.OpName = QStringLiteral("Anna");
  h.Address = QStringLiteral("Gasse 1");
  h.Email = QStringLiteral("anna@example.org");
  h.Plz = QStringLiteral("8010");
  h.City = QStringLiteral("Graz");
  h.Station = QStringLiteral("Zeile 1\r\nZeile 2\r\n");
  h.ExamDate = QStringLiteral("3.4.2025");
  h.EmergencyPower = 2;
  t.writeLog("letzt.VKDRZ", h);
  // The last log's name is recorded so that importLastLog knows which file to read.
  WriteLastLogName(t.session, "letzt.VKDRZ");

  StationLogLogic logic(t.session, StationLogMode::NewLog);
  StationForm f;
  f.district = QStringLiteral("WI - Wien");
  ASSERT_TRUE(logic.importLastLog(f));
  EXPECT_EQ(f.call, QStringLiteral("OE0IMP"));
  EXPECT_EQ(f.opCall, QStringLiteral("OE0OPR"));
  EXPECT_EQ(f.locator, QStringLiteral("JN77AA"));
  EXPECT_EQ(f.name, QStringLiteral("Anna"));
  EXPECT_EQ(f.address, QStringLiteral("Gasse 1"));
  EXPECT_EQ(f.email, QStringLiteral("anna@example.org"));
  EXPECT_EQ(f.plz, QStringLiteral("8010"));
  EXPECT_EQ(f.city, QStringLiteral("Graz"));
  // The station text arrives with LF line ends, and header emergency power 2 shows as form value
  // 1.
  EXPECT_EQ(f.station, QStringLiteral("Zeile 1\nZeile 2\n"));
  EXPECT_EQ((std::array<int, 5>{f.omYl, f.entryClass, f.powerClass, f.opClass, f.emergency}),
            (std::array<int, 5>{1, kClassNewcomer, 1, 2, 1}));
  EXPECT_EQ(logic.header().EmergencyPower, 2);
  // District and exam date are not taken over.
  EXPECT_EQ(f.district, QStringLiteral("WI - Wien"));
  EXPECT_TRUE(f.examDay.isEmpty());

  // A second import with emergency power 0 clears both the form value and the logic's header.
  h.EmergencyPower = 0;
  t.writeLog("letzt.VKDRZ", h);
  ASSERT_TRUE(logic.importLastLog(f));
  EXPECT_EQ(f.emergency, 0);
  EXPECT_EQ(logic.header().EmergencyPower, 0);
}

TEST_F(StationTest, ImportStopsAtAFaultyTagAndKeepsWhatItFilled) {
  // The length field of MYOMYL is not a number, so the import stops there. The call and locator
  // before it are kept, and the operator call after it stays empty.
  const QString text = QStringLiteral("x\r\n[MYCALL:6]OE0IMP\r\n[MYLOCATOR:6]JN77AA\r\n[MYOMYL:x]1\r\n"
                                      "[MYOPCALL:6]OE0OPR\r\n[ENDHEAD:]\r\n");
  t.dir.writeText("home/VelkaKDRZ/Logs/kaputt.VKDRZ", text);
  WriteLastLogName(t.session, "kaputt.VKDRZ");
  StationLogLogic logic(t.session, StationLogMode::NewLog);
  StationForm f;
  // The refusal is shown as a critical message naming the file.
  t.prompter.expect(RefusedLogText(t.logPath("kaputt.VKDRZ")), Answer::Ok, Icon::Critical);
  EXPECT_FALSE(logic.importLastLog(f));
  EXPECT_EQ(f.call, QStringLiteral("OE0IMP"));
  EXPECT_EQ(f.locator, QStringLiteral("JN77AA"));
  EXPECT_TRUE(f.opCall.isEmpty());

  // A broken emergency-power tag sets it to "Nein" and ends the import quietly.
  t.dir.writeText("home/VelkaKDRZ/Logs/kaputt.VKDRZ",
                  QStringLiteral("x\r\n[MYCALL:6]OE0IMP\r\n[MYNPOWER:1") + QStringLiteral("\r\n"));
  logic.setEmergencyPower(1);
  f.emergency = 1;
  EXPECT_TRUE(logic.importLastLog(f));
  EXPECT_EQ(f.emergency, 0);
  EXPECT_EQ(logic.header().EmergencyPower, 0);

  // No last log: nothing happens, no message.
  WriteLastLogName(t.session, "weg.VKDRZ");
  EXPECT_FALSE(logic.importLastLog(f));
}

TEST(OpCallList, HoldsAtMostTenCalls) {
  ScriptedPrompter p;
  QStringList nine;
  for (int i = 0; i < 9; ++i)
    nine << QStringLiteral("OE%1AAA").arg(i);
  // The editor starts with nine calls, one below the limit of ten.
  OpCallListEditor editor(p, nine);
  ASSERT_TRUE(editor.startNew());
  p.expect("Rufzeichen muss mindestens 3 Zeichen lang sein!", Answer::Ok, Icon::Critical);
  // A call shorter than three characters after trimming is refused, and editing stays open.
  EXPECT_FALSE(editor.accept(QStringLiteral(" oe ")));
  EXPECT_TRUE(editor.editing());
  // An accepted call is trimmed, upper-cased and appended as the tenth.
  EXPECT_TRUE(editor.accept(QStringLiteral(" oe9zzz ")));
  EXPECT_FALSE(editor.editing());
  EXPECT_EQ(editor.calls().size(), 10);
  EXPECT_EQ(editor.calls().back(), QStringLiteral("OE9ZZZ"));

  p.expect("Es sind maximal 10 Rufzeichen möglich.\n"
           "Du must zuerst ein Rufzeichen löschen um ein neues eingeben zu können!",
           Answer::Ok, Icon::Information);
  // With ten calls, startNew refuses with a message and no editing starts.
  EXPECT_FALSE(editor.startNew());
  EXPECT_FALSE(editor.editing());
}

TEST(OpCallList, EditAndRemove) {
  ScriptedPrompter p;
  OpCallListEditor editor(p, {"OE1AAA", "OE2BBB", "OE3CCC", "OE4DDD"});
  p.expect("Kein Rufzeichen ausgewählt!", Answer::Ok, Icon::Information);
  // An empty selection is refused with a message.
  EXPECT_FALSE(editor.startEdit({}));

  // With the selection {2, 1}, the entry at index 1, OE2BBB, is edited.
  ASSERT_TRUE(editor.startEdit({2, 1}));
  EXPECT_EQ(editor.editText(), QStringLiteral("OE2BBB"));
  EXPECT_TRUE(editor.accept(QStringLiteral("oe2xyz")));
  EXPECT_EQ(editor.calls(), QStringList({"OE1AAA", "OE2XYZ", "OE3CCC", "OE4DDD"}));

  // The questions come in list order even though the selection is 3, 0, 1, 2. Yes removes an
  // entry, No keeps it, and Cancel keeps OE4DDD.
  p.expect("Möchtest du 'OE1AAA' wirklich aus der Liste löschen?", Answer::Yes, Icon::Question, Buttons::YesNoCancel);
  p.expect("Möchtest du 'OE2XYZ' wirklich aus der Liste löschen?", Answer::No);
  p.expect("Möchtest du 'OE3CCC' wirklich aus der Liste löschen?", Answer::Yes);
  p.expect("Möchtest du 'OE4DDD' wirklich aus der Liste löschen?", Answer::Cancel);
  editor.remove({3, 0, 1, 2});
  EXPECT_EQ(p.beeps, 1);
  EXPECT_EQ(editor.calls(), QStringList({"OE2XYZ", "OE4DDD"}));
}
