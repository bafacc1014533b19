/*
 * Drives the main entry window with Qt Test against a session kept in a temporary home folder,
 * with a scripted prompter for every box and a fake clock for every time. The fixture writes a log
 * file and installs services that always choose that log and only count submissions and backups.
 * It then builds the form and calls startUp. Each test types keys, sends events or calls the tick
 * methods, then checks the entry fields, the grid, the status line, the session's store and tally,
 * and what the log file and the settings hold. A box's expected text and answer must be queued
 * before the action that raises it.
 */
#include "core/logfile.h"
#include "core/loglock.h"
#include "core/networkcommand.h"
#include "session/session.h"
#include "entry/ui/hauptform.h"
#include "exchange/exportcommand.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

struct MainWindowTest : ::testing::Test {
  // A fresh temporary folder serves as home for each test; the logs folder that writeLog fills
  // lies under it.
  TempFolder home;
  // Answers the message boxes and file dialogs of the form and the session; each test queues the
  // expected text and its answer with expect before the action that shows it.
  ScriptedPrompter prompter;
  // The running clock shows this start time in the time and date fields right after start-up
  // (06:00 in the first test); tests move it with set and advance and call the tick methods
  // themselves.
  FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(6, 0))};
  // Declared after the prompter and the clock because it is built from them, and members are
  // constructed in declaration order.
  Session s{prompter, clock};
  // Built in start, not here, so a test can write settings (as the prefill and QSL tests do) or
  // hold the log's lock before any form exists.
  std::unique_ptr<HauptForm> form;
  // Counted by the submitLog and automaticBackup services that start installs, in place of real
  // submissions and backups.
  int submissions = 0;
  int backups = 0;

  MainWindowTest() {
    // Points the session at a program path and at the temporary home, from which the folders used
    // below, such as the logs folder, are taken.
    s.setProgramPath(QStringLiteral("/opt/VelkaKDRZ/VelkaKDRZ"), home.path());
    QDir().mkpath(s.folders.logsFolder);
    // The district file comes from the source tree; the district combo and the district checks use
    // its entries.
    QFile::copy(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), s.folders.districtFile());
    // Start-up reads these, so they are written first; Band is kept as a combo index, and 1 is the
    // index that start-up shows as 80m.
    s.settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("ZeitPM"), QStringLiteral("12"));
    s.settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Mode"), QStringLiteral("1"));
    s.settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Band"), QStringLiteral("1"));
  }

  // Writes a log with a fixed header callsign and own district, plus the given records, under the
  // one file name that the chooseLog service returns; start calls it, and so does the lock test,
  // which builds no form from start.
  void writeLog(const QList<QsoRecord>& records = {}) {
    LogStore log;
    log.Header = Header(QStringLiteral("OE3ABC"));
    log.Header.MyBz = QStringLiteral("TU");
    for (const QsoRecord& r : records)
      log.Records.push_back(r);
    home.writeText(QStringLiteral("VelkaKDRZ/Logs/t.VKDRZ"), BuildLogText(log, true));
  }

  // Writes the log, then builds the form with services that always choose it and only count
  // submissions and backups. A failing ASSERT leaves only this helper, so the test carries on with
  // a form whose start-up failed.
  void start(const QList<QsoRecord>& records = {}) {
    writeLog(records);
    HauptForm::Services services;
    services.chooseLog = [](HauptForm&) { return std::optional<QString>(QStringLiteral("t.VKDRZ")); };
    services.submitLog = [this](HauptForm&) { ++submissions; };
    services.automaticBackup = [this](Session&) { ++backups; };
    form = std::make_unique<HauptForm>(s, services);
    ASSERT_TRUE(form->startUp());
    // The form is made the active window so that setFocus and hasFocus behave as they do for a
    // window the user is working in.
    QApplication::setActiveWindow(form.get());
  }

  // Each cast gives null when the field is another kind of widget, so these helpers suit only
  // fields the tests know to be line edits or combos.
  QLineEdit* edit(EntryField f) { return qobject_cast<QLineEdit*>(form->field(f)); }
  QComboBox* combo(EntryField f) { return qobject_cast<QComboBox*>(form->field(f)); }
  // For an editable combo the keys go to its line edit, where the field's typing rules apply; the
  // focus is set first so that focus handling runs as it would for a user.
  void type(EntryField f, const QString& text) {
    QWidget* w = form->field(f);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
      w = c->lineEdit();
    w->setFocus();
    QTest::keyClicks(w, text);
  }
  // Sends Return to the call field unless another field is given; like type, it aims at the edit
  // part of a combo.
  void enter(EntryField f = EntryField::Call) {
    QWidget* w = form->field(f);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
      w = c->lineEdit();
    QTest::keyClick(w, Qt::Key_Return);
  }
  // The line edit behind a field (the combos' edit part).
  QLineEdit* lineEditOf(EntryField f) {
    QWidget* w = form->field(f);
    if (auto* c = qobject_cast<QComboBox*>(w))
      return c->lineEdit();
    return qobject_cast<QLineEdit*>(w);
  }
  // Takes the rectangle of the last row's first cell. It is invalid when there is no row, because
  // index -1 is invalid. The viewport must hold it wholly, which fails for a row scrolled out of
  // view.
  bool lastRowVisible() {
    QTableView* v = form->gridView();
    const QRect r = v->visualRect(v->model()->index(v->model()->rowCount() - 1, 0));
    return r.isValid() && v->viewport()->rect().contains(r);
  }
  // Logs one QSO from the call field. The call is cleared first so that the typed text does not
  // join leftover text, and the district is set directly rather than typed.
  void logQso(const QString& call, const QString& district) {
    edit(EntryField::Call)->clear();
    type(EntryField::Call, call);
    combo(EntryField::District)->setEditText(district);
    enter();
  }
};

} // namespace

// Two QSOs with the same call on the same band: the second row is marked red as a dupe, and the
// tally counts one dupe.
TEST_F(MainWindowTest, StartUpShowsTheLogAndTheClock) {
  start({Qso("OE1ABC", 80, "WI", "05:10:00"), Qso("OE1ABC", 80, "WI", "05:20:00", "CW", 1)});
  EXPECT_EQ(form->windowTitle(), QStringLiteral("VelkaKDRW (t.VKDRZ)"));
  EXPECT_EQ(form->grid().rowCount(), 2);
  EXPECT_TRUE(form->grid().rows()[1].dupeRed);
  // Loaded rows read like typed ones where the locale's short formats are not
  // numeric (the tests run under C.UTF-8).
  EXPECT_EQ(form->grid().rows()[0].cells[0], QStringLiteral("01.05.2026"));
  // The stored times carry seconds; the grid shows hours and minutes only.
  EXPECT_EQ(form->grid().rows()[0].cells[1], QStringLiteral("05:10"));
  // The time and date fields follow the fake clock, not the newest QSO in the log.
  EXPECT_EQ(form->fieldText(EntryField::Time), QStringLiteral("06:00"));
  EXPECT_EQ(form->fieldText(EntryField::Date), QStringLiteral("01.05.2026"));
  EXPECT_EQ(form->fieldText(EntryField::Band), QStringLiteral("80m"));
  EXPECT_EQ(form->fieldText(EntryField::RstSent), QStringLiteral("599"));
  // The operator of the newest QSO carries on.
  EXPECT_EQ(form->fieldText(EntryField::Operator), QStringLiteral("OE0AAA"));
  // The district combo holds the codes of the district file copied by the fixture.
  EXPECT_EQ(combo(EntryField::District)->count(), 94);
  EXPECT_EQ(s.tally.DupeCount, 1);
  EXPECT_TRUE(form->backupPending());
  // Menu entries of later windows are there but disabled; the import stays hidden.
  ASSERT_NE(form->menuAction(QStringLiteral("Bezirke &Karte")), nullptr);
  EXPECT_FALSE(form->menuAction(QStringLiteral("Bezirke &Karte"))->isEnabled());
  EXPECT_EQ(form->menuAction(QStringLiteral("Bezirke &Karte"))->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_FALSE(form->menuAction(QStringLiteral("AD&IF-Datei importieren"))->isVisible());
  EXPECT_TRUE(form->menuAction(QStringLiteral("-00:00h"))->isChecked());
}

TEST_F(MainWindowTest, TypingIntoTheEntryLine) {
  start();
  // The keys arrive lower case with a dash; the field shows them upper case, with a slash in place
  // of the dash.
  type(EntryField::Call, QStringLiteral("oe0zzz-p"));
  EXPECT_EQ(form->fieldText(EntryField::Call), QStringLiteral("OE0ZZZ/P"));
  type(EntryField::District, QStringLiteral("tu"));
  EXPECT_EQ(form->fieldText(EntryField::District), QStringLiteral("TU"));

  // A typed time stops the clock and is normalised when the field is left.
  edit(EntryField::Time)->clear();
  // Typing into the time field alone stops the running clock; the raw digits stay until the focus
  // leaves.
  type(EntryField::Time, QStringLiteral("930"));
  EXPECT_FALSE(form->clockRunning());
  form->field(EntryField::Call)->setFocus();
  EXPECT_EQ(form->fieldText(EntryField::Time), QStringLiteral("09:30"));
  // The clock moves on and a tick comes, yet the stopped clock leaves the typed time in place.
  clock.advance(60000);
  form->clockTick();
  EXPECT_EQ(form->fieldText(EntryField::Time), QStringLiteral("09:30"));

  // Space jumps from the callsign to the district.
  type(EntryField::Call, QStringLiteral(" "));
  // The district is a combo, so the focus may sit on the combo itself or on its line edit.
  EXPECT_TRUE(form->field(EntryField::District)->hasFocus() ||
              combo(EntryField::District)->lineEdit()->hasFocus());
  // Ctrl+W resets the line.
  QTest::keyClick(form->field(EntryField::Call), Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(form->fieldText(EntryField::Call), QString());
  EXPECT_EQ(form->fieldText(EntryField::District), QString());
  // Resetting the line also starts the clock again.
  EXPECT_TRUE(form->clockRunning());
}

TEST_F(MainWindowTest, RefusalsShowTheirTextsAndFocus) {
  start();
  // A bare prefix as call is refused with its text, and the focus stays on the call field for the
  // correction.
  logQso(QStringLiteral("OE"), QStringLiteral("TU"));
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("Ungültiges Rufzeichen"));
  EXPECT_TRUE(form->field(EntryField::Call)->hasFocus());

  // A good call with a code that is not in the district file is refused with the district text.
  logQso(QStringLiteral("OE1ABC"), QStringLiteral("XQ"));
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("BEZIRK ungültig"));

  // The information box is queued before the attempt; after OK the focus moves to the band, the
  // field that has to change.
  combo(EntryField::Band)->setCurrentIndex(0); // 40 m
  prompter.expect(QStringLiteral("Staatsfunkstellen dürfen nur auf 80/30m gearbeitet werden!"), Answer::Ok,
                  Icon::Information);
  // For this call the state-station rule whose text is queued above applies, so 40 m is refused.
  logQso(QStringLiteral("OEXAA"), QStringLiteral("TU"));
  EXPECT_TRUE(form->field(EntryField::Band)->hasFocus());

  combo(EntryField::Band)->setCurrentIndex(2); // 30 m
  prompter.expect(QStringLiteral("Amateurfunk-Stationen dürfen nur auf 80/40m gearbeitet werden!"), Answer::Ok,
                  Icon::Information);
  // An amateur call on 30 m is refused the same way; after all four attempts the store is still
  // empty.
  logQso(QStringLiteral("OE1ABC"), QStringLiteral("TU"));
  EXPECT_TRUE(s.store.Records.empty());
}

TEST_F(MainWindowTest, AcceptedQsoIsInTheFileAndTheLineIsReset) {
  start();
  // The note is filled before logging to show that the reset clears it too.
  edit(EntryField::Note)->setText(QStringLiteral("Test"));
  logQso(QStringLiteral("OE1ABC"), QStringLiteral("WI"));
  ASSERT_EQ(s.store.Records.size(), 1u);
  // The QSO is appended: the file's last bytes are the record's line in Windows-1252.
  EXPECT_TRUE(ReadBytes(s.currentLogPath()).endsWith(ToCp1252(QsoLine(s.store.Records[0]))));
  EXPECT_EQ(form->grid().rowCount(), 1);
  EXPECT_EQ(form->fieldText(EntryField::Call), QString());
  EXPECT_EQ(form->fieldText(EntryField::Note), QString());
  EXPECT_EQ(form->fieldText(EntryField::District), QString());
  // The received report returns to its default rather than to empty.
  EXPECT_EQ(form->fieldText(EntryField::RstRcvd), QStringLiteral("599"));
  EXPECT_TRUE(form->field(EntryField::Call)->hasFocus());

  // A held Enter repeats; the repeats log nothing.
  logQso(QStringLiteral("OE2XYZ"), QStringLiteral("WI"));
  combo(EntryField::District)->setEditText(QStringLiteral("WI"));
  type(EntryField::Call, QStringLiteral("OE3XYZ"));
  // The last constructor argument marks autorepeat: one real press and two repeats are sent
  // straight to the call field.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
  QApplication::sendEvent(form->field(EntryField::Call), &press);
  QApplication::sendEvent(form->field(EntryField::Call), &repeat);
  QApplication::sendEvent(form->field(EntryField::Call), &repeat);
  // One record each from the two logQso calls and one from the real press; the repeats added none.
  EXPECT_EQ(s.store.Records.size(), 3u);
}

TEST_F(MainWindowTest, DupeWarningAndQuestion) {
  // One earlier QSO with the same call on the same band.
  start({Qso("OE1ABC", 80, "WI", "05:10:00")});
  // The warning comes while typing and gives the earlier QSO's time, and the district is filled in
  // from that QSO.
  type(EntryField::Call, QStringLiteral("OE1ABC"));
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("Station bereits um 05:10 Uhr gearbeitet!"));
  EXPECT_TRUE(form->dupeButton()->isVisible());
  EXPECT_EQ(form->fieldText(EntryField::District), QStringLiteral("WI"));
  // Deleting a character takes the warning and the district away.
  QTest::keyClick(form->field(EntryField::Call), Qt::Key_Backspace);
  EXPECT_FALSE(form->dupeButton()->isVisible());
  EXPECT_EQ(form->fieldText(EntryField::District), QString());
  EXPECT_EQ(form->statusLine()->text(), QString());

  // Typing the last letter again brings the dupe state back. Enter then asks, and No keeps the QSO
  // out of the log and leaves the call in the field with the focus.
  type(EntryField::Call, QStringLiteral("C"));
  prompter.expect(QStringLiteral("Soll das QSO als DUPE geloggt werden?"), Answer::No, Icon::Question, Buttons::YesNo);
  enter();
  EXPECT_EQ(s.store.Records.size(), 1u);
  EXPECT_EQ(form->fieldText(EntryField::Call), QStringLiteral("OE1ABC"));
  EXPECT_TRUE(form->field(EntryField::Call)->hasFocus());

  // The operator corrects the district; Yes logs the dupe with that district.
  combo(EntryField::District)->setEditText(QStringLiteral("TU"));
  prompter.expect(QStringLiteral("Soll das QSO als DUPE geloggt werden?"), Answer::Yes);
  enter();
  ASSERT_EQ(s.store.Records.size(), 2u);
  EXPECT_EQ(s.store.Records[1].Status, kStatusDupe);
  EXPECT_EQ(s.store.Records[1].District, QStringLiteral("TU"));
  EXPECT_TRUE(form->grid().rows()[1].dupeRed);
  // Column 11 of the grid model is the cell checked for the dupe text and its red background.
  const QModelIndex cell = form->gridView()->model()->index(1, 11);
  EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(cell.data().toString(), QStringLiteral("Dupe"));
}

TEST_F(MainWindowTest, CountdownAndAutomaticSubmission) {
  // One QSO in the log, so there is something to submit.
  start({Qso("OE1ABC", 80, "WI", "05:10:00")});
  // Thirty seconds before the end of period 1: the countdown action shows that remaining time, led
  // by 20 blanks.
  clock.set(QDateTime(QDate(2026, 5, 1), QTime(7, 59, 30)));
  form->countdownTick();
  EXPECT_EQ(form->countdownAction()->text(), QString(20, QLatin1Char(' ')) + QStringLiteral("00:00:30 bis Ende Periode 1"));

  // A minute and a half after the end, two ticks at the same moment give a single submission.
  clock.set(QDateTime(QDate(2026, 5, 1), QTime(8, 1, 30)));
  form->countdownTick();
  form->countdownTick();
  EXPECT_EQ(submissions, 1);
  // A new QSO allows another submission at the next trigger.
  logQso(QStringLiteral("OE2XYZ"), QStringLiteral("WI"));
  ASSERT_EQ(s.store.Records.size(), 2u);
  // After the new QSO, a single tick at the same moment submits again.
  form->countdownTick();
  EXPECT_EQ(submissions, 2);

  // At this later time another submission falls due, and two ticks again give only one.
  clock.set(QDateTime(QDate(2026, 5, 1), QTime(17, 1, 30)));
  form->countdownTick();
  form->countdownTick();
  EXPECT_EQ(submissions, 3);
  // Closing on 1 May after the automatic submission sends nothing more.
  form->close();
  EXPECT_EQ(submissions, 3);
}

TEST_F(MainWindowTest, ClosingOnContestDaySubmitsAndSavesTheSettings) {
  start({Qso("OE1ABC", 80, "WI", "05:10:00")});
  // The band is changed so that the saved setting shows the combo index at the moment of closing.
  combo(EntryField::Band)->setCurrentIndex(2);
  // Closing with a QSO in the log and no automatic submission made yet submits once.
  form->close();
  EXPECT_EQ(submissions, 1);
  EXPECT_EQ(s.settings.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("Band")), 2);
  // The operator section holds the header's callsign, the operator of the loaded QSO and a last,
  // empty line.
  EXPECT_EQ(s.settings.ReadSection(QStringLiteral("OPCALLs")),
            (QStringList{QStringLiteral("OE3ABC"), QStringLiteral("OE0AAA"), QString()}));
  EXPECT_EQ(s.settings.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("StatistikForm")), 0);
}

TEST_F(MainWindowTest, OperatorListKeepsTenAndMovesToTop) {
  start();
  // Eleven new operators are entered one after another with Return in the operator field; each is
  // typed lower case and saved upper case.
  for (int i = 0; i < 11; ++i) {
    combo(EntryField::Operator)->setEditText(QString());
    type(EntryField::Operator, QStringLiteral("oe1op%1").arg(i));
    enter(EntryField::Operator);
  }
  // An operator already in the list, entered again, moves to the top instead of being added a
  // second time.
  combo(EntryField::Operator)->setEditText(QString());
  type(EntryField::Operator, QStringLiteral("oe1op3"));
  enter(EntryField::Operator);
  QStringList saved = s.settings.ReadSection(QStringLiteral("OPCALLs"));
  // The section ends with an empty line, as in the closing test. Without it ten names remain: the
  // re-entered one first and only once, and the header's callsign no longer among them.
  saved.removeLast();
  ASSERT_EQ(saved.size(), 10);
  EXPECT_EQ(saved.front(), QStringLiteral("OE1OP3"));
  EXPECT_EQ(saved.count(QStringLiteral("OE1OP3")), 1);
  EXPECT_FALSE(saved.contains(QStringLiteral("OE3ABC")));
}

TEST_F(MainWindowTest, SortingByCallsignThenByTime) {
  // Record indexes: 0 is OE3C at 05:30, 1 is OE1B at 05:10, 2 is OE2A at 05:20.
  start({Qso("OE3C", 80, "WI", "05:30:00"), Qso("OE1B", 80, "WI", "05:10:00"), Qso("OE2A", 80, "WI", "05:20:00")});
  // By call, OE1B, OE2A, OE3C gives the indexes 1, 2, 0.
  form->sortGrid(kCallAsc);
  EXPECT_EQ(form->displayOrder(), (std::vector<int>{1, 2, 0}));
  // By time, newest first, 05:30, 05:20, 05:10 gives 0, 2, 1.
  form->sortGrid(kTimeDesc);
  EXPECT_EQ(form->displayOrder(), (std::vector<int>{0, 2, 1}));
  // A new QSO lands at the end, out of the sort order.
  logQso(QStringLiteral("OE9Z"), QStringLiteral("WI"));
  EXPECT_EQ(form->displayOrder(), (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(MainWindowTest, ExportAfterSortingByCallsignFollowsTheGrid) {
  start({Qso("OE3C", 80, "WI", "05:30:00"), Qso("OE1B", 80, "WI", "05:10:00"), Qso("OE2A", 80, "WI", "05:20:00")});
  // The grid's display order is passed to the export, so the file follows the call sort.
  form->sortGrid(kCallAsc);
  const QString chosen = home.path(QStringLiteral("sortiert.log"));
  // The save dialog answers with the chosen path, and the question about the saved file is
  // answered No.
  prompter.expectSaveFile(chosen);
  prompter.expect(SavedFileQuestion(chosen), Answer::No);
  // The export returns the path it wrote; its callback is given nothing to do.
  ASSERT_EQ(ExportCabrilloFile(s, form->displayOrder(), [](const QString&) {}), chosen);
  QStringList calls;
  for (const QByteArray& line : ReadBytes(chosen).split('\n'))
    if (line.startsWith("QSO:"))
      calls << QString::fromLatin1(line.mid(53, 13)).trimmed();
  EXPECT_EQ(calls, (QStringList{"OE1B", "OE2A", "OE3C"}));
}

TEST_F(MainWindowTest, EveryWayTextArrivesFollowsTheFieldRules) {
  start();
  // Paste from the field's own context menu, a drop and an input method all
  // end in the text the field's rules allow.
  enum class Way { Paste, Drop, InputMethod };
  // Each case names the field, the text that arrives and the text the field must end with.
  // Characters outside Windows-1252 (ł, ź, Ж, the emoji) are dropped, and so are line breaks and
  // the ¶ and × that the log text uses as separators; ó stays because Windows-1252 has it. Time
  // and report fields drop letters, and calls become upper case with / for -.
  const struct {
    EntryField field;
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {EntryField::Call, u"oe1pq\u00B6z", u"OE1PQZ"},
      {EntryField::Call, u"OE9\u0416YY", u"OE9YY"},
      {EntryField::Call, u"oe0zzz-p", u"OE0ZZZ/P"},
      {EntryField::Note, u"\u0142\u00F3d\u017A", u"\u00F3d"},
      {EntryField::Note, u"a\u00B6b\u00D7c\r\nd", u"abcd"},
      {EntryField::Note, u"gut \U0001F600", u"gut "},
      {EntryField::Operator, u"oe1\u00D7op", u"OE1OP"},
      {EntryField::Time, u"09x30", u"0930"},
      {EntryField::Date, u"01.05.2026", u"01.05.2026"},
      {EntryField::RstRcvd, u"5a9", u"59"},
  };
  // Every case goes through all three ways; on failure the trace names the input and the way.
  for (Way way : {Way::Paste, Way::Drop, Way::InputMethod})
    for (const auto& c : cases) {
      const QString in = QString::fromUtf16(c.in);
      SCOPED_TRACE(in.toStdString() + " way " + std::to_string(int(way)));
      QLineEdit* e = lineEditOf(c.field);
      // The field gets the focus and is emptied, so the result holds only what this way brought.
      e->setFocus();
      e->clear();
      switch (way) {
      case Way::Paste: {
        QApplication::clipboard()->setText(in);
        // The field's own standard context menu is used. Its paste entry is found by its English
        // or German text, so which one matches depends on the translation loaded.
        std::unique_ptr<QMenu> menu(e->createStandardContextMenu());
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
          if (a->text().contains(QStringLiteral("Paste")) || a->text().contains(QStringLiteral("Einfügen")))
            paste = a;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        break;
      }
      case Way::Drop: {
        QMimeData mime;
        mime.setText(in);
        // A field gets the drop only if it accepted the drag entering it, so that acceptance is
        // checked first.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &drop);
        break;
      }
      case Way::InputMethod: {
        // An input method commit with no preedit text puts the whole string in at once, as if
        // composed.
        QInputMethodEvent im;
        im.setCommitString(in);
        QApplication::sendEvent(e, &im);
        break;
      }
      }
      EXPECT_EQ(e->text(), QString::fromUtf16(c.out));
    }

  // Typed characters the log file cannot hold never show.
  edit(EntryField::Call)->clear();
  edit(EntryField::Call)->setFocus();
  for (QChar ch : QStringLiteral(u"oe9\u0416yy\u00B6\u00D7"))
    QTest::sendKeyEvent(QTest::Click, edit(EntryField::Call), Qt::Key_unknown, QString(ch), Qt::NoModifier);
  EXPECT_EQ(form->fieldText(EntryField::Call), QStringLiteral("OE9YY"));

  // What the screen shows is what the file holds.
  edit(EntryField::Note)->setText(QStringLiteral(u"\u0142\u00F3d\u017A \u00B6x"));
  EXPECT_EQ(form->fieldText(EntryField::Note), QStringLiteral(u"\u00F3d x"));
  logQso(QStringLiteral("OE9ZZZ"), QStringLiteral("WI"));
  ASSERT_EQ(s.store.Records.size(), 1u) << form->statusLine()->text().toStdString();
  EXPECT_EQ(s.store.Records[0].Note, QStringLiteral(u"\u00F3d x"));
  // Rereading the file replaces the store's records, so the checks below see what the file holds.
  ASSERT_TRUE(ReadWholeLog(s.store, s.currentLogPath(), s.districts, prompter, s.seps) == ReadResult::Loaded);
  EXPECT_EQ(s.store.Records[0].Note, QStringLiteral(u"\u00F3d x"));
  EXPECT_EQ(s.store.Records[0].Call, QStringLiteral("OE9ZZZ"));
}

TEST_F(MainWindowTest, TypedDistrictReplacesTheOneTheDupeCheckFilledIn) {
  // Worked on 40 m with LS; now on 80 m the dupe check fills LS in, and every
  // jump into the district selects it so that typing replaces it.
  QsoRecord earlier = Qso("OE5AAA", 40, "LS", "05:10:00");
  start({earlier});
  // Three ways into the district: Space from the call, Space from the received report, and
  // Shift+Space from the time field. Each pass types its own letters.
  const struct {
    EntryField from;
    Qt::KeyboardModifiers mods;
    const char* district;
  } jumps[] = {
      {EntryField::Call, Qt::NoModifier, "we"},
      {EntryField::RstRcvd, Qt::NoModifier, "ro"},
      {EntryField::Time, Qt::ShiftModifier, "sb"},
  };
  for (const auto& j : jumps) {
    SCOPED_TRACE(j.district);
    // Each pass starts from an empty line, so the dupe check fills in LS again.
    form->resetEntryLine();
    type(EntryField::Call, QStringLiteral("oe5aaa"));
    ASSERT_EQ(form->fieldText(EntryField::District), QStringLiteral("LS"));
    QWidget* from = form->field(j.from);
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Space, j.mods);
    // Pending events are handled so that the focus change and the selection are in place before
    // the typing starts.
    QApplication::processEvents();
    ASSERT_TRUE(lineEditOf(EntryField::District)->hasFocus());
    // Typed over the selected text, the two letters replace LS instead of joining it.
    QTest::keyClicks(lineEditOf(EntryField::District), QString::fromLatin1(j.district));
    EXPECT_EQ(form->fieldText(EntryField::District), QString::fromLatin1(j.district).toUpper());
  }
  // The line still holds the last pass: the earlier call on the current band with SB, logged as
  // the second record.
  enter(EntryField::District);
  ASSERT_EQ(s.store.Records.size(), 2u);
  EXPECT_EQ(s.store.Records[1].District, QStringLiteral("SB"));
}

TEST_F(MainWindowTest, TabKeepsTheCallPrefillAndTheDistrictIsWhatWasTyped) {
  // With this setting the reset puts the prefix into the call field.
  s.settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("CallVorgabe"), QStringLiteral("-1"));
  start();
  form->resetEntryLine();
  QLineEdit* call = edit(EntryField::Call);
  ASSERT_EQ(call->text(), QStringLiteral("OE"));
  // Tab or Backtab into the call field leaves the prefix unselected, with the cursor after its two
  // characters, so typing appends to it.
  for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
    form->field(EntryField::Time)->setFocus();
    call->setFocus(reason);
    QApplication::processEvents();
    EXPECT_FALSE(call->hasSelectedText());
    EXPECT_EQ(call->cursorPosition(), 2);
  }
  QTest::keyClicks(call, QStringLiteral("1abc"));
  EXPECT_EQ(call->text(), QStringLiteral("OE1ABC"));
  // The reports still select their text, so typing replaces the default.
  edit(EntryField::RstSent)->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(edit(EntryField::RstSent)->selectedText(), QStringLiteral("599"));

  // One letter typed into the district stays one letter, and is refused (an
  // upper-case key reaches the field as it is, where a list would complete it).
  type(EntryField::District, QStringLiteral("W"));
  EXPECT_EQ(form->fieldText(EntryField::District), QStringLiteral("W"));
  // Return from the district field refuses the single letter.
  enter(EntryField::District);
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("BEZIRK ungültig"));
  EXPECT_TRUE(s.store.Records.empty());
}

TEST_F(MainWindowTest, TimeTypedAndEnterAtOnceIsNormalisedFirst) {
  start();
  // Call and district are set directly; only the time is typed.
  edit(EntryField::Call)->setText(QStringLiteral("OE1ABC"));
  combo(EntryField::District)->setEditText(QStringLiteral("WI"));
  edit(EntryField::Time)->clear();
  type(EntryField::Time, QStringLiteral("0930"));
  // Return comes while the time field still holds the raw digits. The time is normalised before
  // the check, so no refusal shows.
  enter(EntryField::Time);
  EXPECT_EQ(form->statusLine()->text(), QString());
  ASSERT_EQ(s.store.Records.size(), 1u);
  // Stored with seconds added.
  EXPECT_EQ(s.store.Records[0].QsoTime, QStringLiteral("09:30:00"));
}

TEST_F(MainWindowTest, CtrlWResetsTheLineWhileTheGridHasTheFocus) {
  start({Qso("OE1ABC", 80, "WI", "05:10:00")});
  type(EntryField::Call, QStringLiteral("OE2XYZ"));
  // The grid takes the focus from the entry line; Ctrl+W still resets the line, and the focus goes
  // back to the call field.
  form->gridView()->setFocus();
  ASSERT_TRUE(form->gridView()->hasFocus());
  QTest::keyClick(form->gridView(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(form->fieldText(EntryField::Call), QString());
  EXPECT_TRUE(form->field(EntryField::Call)->hasFocus());
}

TEST_F(MainWindowTest, SizeIsFixedAndTheNewestRowStaysInView) {
  QList<QsoRecord> many;
  // Sixty QSOs whose calls are numbered 00 to 59 by the two-digit, zero-padded arg.
  for (int i = 0; i < 60; ++i)
    many << Qso(QStringLiteral("OE1A%1").arg(i, 2, 10, QLatin1Char('0')), 80, "WI", "05:10:00");
  start(many);
  QApplication::processEvents();
  // After start-up the view has scrolled to the newest row.
  EXPECT_TRUE(lastRowVisible());
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  // The width at start-up is the fixed width that every later check compares with.
  const int width = form->width();
  // Width follows the grid: its columns and the scroll bar fit exactly.
  QTableView* v = form->gridView();
  int columns = 0;
  for (int c = 0; c < v->model()->columnCount(); ++c)
    columns += v->isColumnHidden(c) ? 0 : v->columnWidth(c);
  // The visible columns' widths added up fit inside the viewport and the vertical scroll bar
  // together.
  EXPECT_GE(v->viewport()->width() + v->verticalScrollBar()->width(), columns);

  // A smaller, a larger and a reset window keep the last row in view.
  form->resize(width, form->height() + 200);
  QApplication::processEvents();
  EXPECT_TRUE(lastRowVisible());
  // Wider and shorter: the width returns to the fixed one, and the newest row stays visible.
  form->resize(width + 500, form->height() - 200);
  QApplication::processEvents();
  EXPECT_TRUE(lastRowVisible());
  EXPECT_EQ(form->width(), width);
  // A resize from outside the program (a window manager, xdotool) is undone too.
  form->windowHandle()->resize(width + 300, form->height());
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(form->width(), width);
  // The reset asks first. After Yes the width and the visible last row are as they were before.
  prompter.expect(
      QStringLiteral("Soll die Position und Größe aller Fenster wirklich auf die Grundeinstellung zurückgesetzt werden?"),
      Answer::Yes, Icon::Question, Buttons::YesNo);
  form->menuAction(QStringLiteral("Reset Fenster Pos+Größe"))->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(lastRowVisible());
  EXPECT_EQ(form->width(), width);

  // A maximise from outside is undone.
  form->showMaximized();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(form->isMaximized());
  EXPECT_EQ(form->width(), width);
  EXPECT_TRUE(lastRowVisible());
}

TEST_F(MainWindowTest, NameHintShowsBesideTheDupeWarning) {
  // One earlier QSO, so typing the call raises the dupe warning as well.
  start({Qso("OE1ABC", 80, "WI", "05:10:00")});
  // One line of the call list text: a name, a semicolon, then the text that the hint shows after a
  // blank.
  s.callListText = QStringLiteral("Franz Muster;OE1ABC Wien\n");
  type(EntryField::Call, QStringLiteral("OE1ABC"));
  EXPECT_TRUE(form->dupeButton()->isVisible());
  EXPECT_TRUE(form->hintLabel()->isVisible());
  EXPECT_EQ(form->hintLabel()->text(), QStringLiteral(" OE1ABC Wien"));
}

TEST_F(MainWindowTest, QslYesKeepsItsColourAfterEnter) {
  // With this setting the entry line has a QSL button, which the test gets through the Qsl field.
  s.settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("ErwEeingabe"), QStringLiteral("-1"));
  start();
  auto* qsl = qobject_cast<QPushButton*>(form->field(EntryField::Qsl));
  // A click switches it to yes, shown by its text and by the window's highlight colour used as its
  // button colour.
  qsl->click();
  ASSERT_EQ(qsl->text(), QStringLiteral("QSL JA"));
  const QColor yes = form->palette().color(QPalette::Highlight);
  EXPECT_EQ(qsl->palette().color(QPalette::Button), yes);
  edit(EntryField::Call)->setText(QStringLiteral("OE1ABC"));
  combo(EntryField::District)->setEditText(QStringLiteral("WI"));
  qsl->setFocus();
  // Return on the focused button logs the QSO with QSL set. The reset of the line leaves the
  // button on yes, with its colour.
  QTest::keyClick(qsl, Qt::Key_Return);
  ASSERT_EQ(s.store.Records.size(), 1u);
  EXPECT_EQ(s.store.Records[0].Qsl, 1);
  EXPECT_EQ(qsl->text(), QStringLiteral("QSL JA"));
  EXPECT_EQ(qsl->palette().color(QPalette::Button), yes);
  // Another click brings back the window's normal button colour.
  qsl->click();
  EXPECT_EQ(qsl->palette().color(QPalette::Button), form->palette().color(QPalette::Button));
}

TEST_F(MainWindowTest, RestartShowsTheOperatorOfTheNewestQso) {
  // Two QSOs with different operators; the second is the newest.
  QsoRecord first = Qso("OE1ABC", 80, "WI", "05:10:00");
  first.OpCall = QStringLiteral("OE1OPA");
  QsoRecord newest = Qso("OE2ABC", 80, "WI", "05:20:00");
  newest.OpCall = QStringLiteral("OE1OPB");
  start({first, newest});
  EXPECT_EQ(form->fieldText(EntryField::Operator), QStringLiteral("OE1OPB"));
  // The operator combo's list holds that operator too.
  EXPECT_GE(combo(EntryField::Operator)->findText(QStringLiteral("OE1OPB")), 0);
  // A new QSO, logged without touching the operator field, takes that operator.
  logQso(QStringLiteral("OE3ABC"), QStringLiteral("WI"));
  ASSERT_EQ(s.store.Records.size(), 3u);
  EXPECT_EQ(s.store.Records[2].OpCall, QStringLiteral("OE1OPB"));
}

TEST_F(MainWindowTest, AnAutomaticSubmissionWaitsForTheNetworkCommandThatRuns) {
  start({Qso("OE1ABC", 80, "WI", "05:10:00")});
  // A minute and a half after the end of period 1, when a submission falls due.
  clock.set(QDateTime(QDate(2026, 5, 1), QTime(8, 1, 30)));
  {
    // An upload of the operator's is waiting for the server while the ticks come.
    const NetworkCommandScope running;
    form->countdownTick();
    form->countdownTick();
    EXPECT_EQ(submissions, 0);
  }
  // Later than its minute, it still runs once.
  clock.set(QDateTime(QDate(2026, 5, 1), QTime(8, 3, 0)));
  form->countdownTick();
  form->countdownTick();
  // The submission comes, and only once for two ticks, although its minute has passed.
  EXPECT_EQ(submissions, 1);
}

TEST_F(MainWindowTest, ASecondProgramDoesNotOpenALogThatIsOpen) {
  // No form is running; only the log file is written.
  writeLog({Qso("OE1ABC", 80, "WI", "05:10:00")});
  const QString path = s.folders.logsFolder + QStringLiteral("t.VKDRZ");
  // The first lock stands for the program that has the log open. A second lock on the same path
  // reports it held by another, and its holder goes into the expected warning text.
  LogLock first(path);
  ASSERT_EQ(first.tryLock(), LogLock::Result::Locked);
  LogLock probe(path);
  ASSERT_EQ(probe.tryLock(), LogLock::Result::HeldByOther);
  prompter.expect(LogLockedOpenText(path, probe.holder()), Answer::Ok, Icon::Warning);
  HauptForm::Services services;
  services.chooseLog = [](HauptForm&) { return std::optional<QString>(QStringLiteral("t.VKDRZ")); };
  // This form is given only chooseLog. startUp shows the warning and returns false without loading
  // any record.
  HauptForm second(s, services);
  EXPECT_FALSE(second.startUp());
  prompter.verify();
  EXPECT_TRUE(s.store.Records.empty());
}

TEST_F(MainWindowTest, AQsoIsNotWrittenOverAChangeSomebodyElseMadeAndStaysInTheEntryLine) {
  start({Qso("OE1ABC", 80, "WI", "05:10:00")});
  // Another program adds a QSO to the file.
  const QString path = s.currentLogPath();
  // A further QSO line, with its fields separated by ¶ and ended by CR LF, is appended to the
  // file's bytes.
  QByteArray changed = ReadBytes(path) + "OE5OUT¶80¶WI¶01.05.2026¶05:20:00¶59¶59¶0¶SSB¶SSB¶0¶OE3ABC¶¶0¶3700¶0¶¶¶¶\r\n";
  home.write(QStringLiteral("VelkaKDRZ/Logs/t.VKDRZ"), changed);

  // The form notices the change before it writes the new QSO and warns; the onMessage hook runs
  // while that box is shown.
  prompter.expect(LogChangedOnDiskText(path), Answer::Ok, Icon::Warning);
  // While the box is open the grid and the score show nothing of the QSO.
  int rowsWhileShown = -1;
  // A float, like the tally's valid QSO count.
  float qsosWhileShown = -1;
  prompter.onMessage = [&](const QString&) {
    rowsWhileShown = form->gridView()->model()->rowCount();
    qsosWhileShown = s.tally.ValidQsoCount;
  };
  logQso(QStringLiteral("OE2XYZ"), QStringLiteral("WI"));
  prompter.verify();
  // While the box was shown the grid still had one row and the score one valid QSO, so the other
  // program's QSO had not been taken in.
  EXPECT_EQ(rowsWhileShown, 1);
  EXPECT_EQ(qsosWhileShown, 1);
  // After OK the file is exactly what the other program wrote, the store and the grid hold one
  // QSO, and the typed call stays in the entry line.
  EXPECT_EQ(ReadBytes(path), changed);
  EXPECT_EQ(s.store.Records.size(), 1u);
  EXPECT_EQ(form->gridView()->model()->rowCount(), 1);
  EXPECT_EQ(edit(EntryField::Call)->text(), QStringLiteral("OE2XYZ"));
}

TEST_F(MainWindowTest, AnExportIsNeverWrittenOverTheOpenLog) {
  start({Qso("OE1ABC", 80, "WI", "05:10:00")});
  const QString path = s.currentLogPath();
  // A symbolic link beside the log points at the open log file.
  const QString link = s.folders.logsFolder + QStringLiteral("t.log");
  ASSERT_TRUE(QFile::link(path, link));
  const QByteArray before = ReadBytes(path);
  // The save dialog answers with the link. The export refuses it with a critical box and returns
  // an empty path.
  prompter.expectSaveFile(link);
  prompter.expect(TargetIsOpenLogText(link), Answer::Ok, Icon::Critical);
  // Only record 0 is offered for export, and no callback is given.
  EXPECT_EQ(ExportCabrilloFile(s, {0}, nullptr), QString());
  prompter.verify();
  // The log's bytes are untouched.
  EXPECT_EQ(ReadBytes(path), before);
}
