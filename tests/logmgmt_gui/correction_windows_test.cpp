/*
 * Drives the log-entry edit window (Bearbeiten) and the bulk change window (ZeitAendern) with real
 * key, mouse and paste events, then checks both the widgets and the log that readBack() returns.
 * Each fixture first loads a small log into the session `s` through CorrectionSession's open() and
 * then builds the window on that session. Any prompt a step raises is queued on t.prompter with
 * expect() before the step, in the order the prompts are expected to appear. The Bearbeiten tests
 * edit record 0 with the values from OpenEdit. The ZeitAendern tests work on eight records five
 * minutes apart and pick ranges by clicking preview rows.
 */
#include "core/ui/clicklabel.h"
#include "logmgmt/ui/bearbeiten.h"
#include "logmgmt/ui/zeitaendern.h"
#include "support/correctionsession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace vk;
using namespace vk::test;

namespace {

// Fixture with a two-record log (OE1ABC on 80 with district AA, OE1DEF on 40 with BB in SSB),
// showing the edit window for record 0.
struct BearbeitenWindowTest : ::testing::Test, CorrectionSession {
  std::unique_ptr<Bearbeiten> w;

  // The window must be exposed before the focus and key tests can run, so a fatal failure here
  // stops the test body from running at all.
  void SetUp() override {
    open({Qso("OE1ABC", 80, "AA", "06:00:00"), Qso("OE1DEF", 40, "BB", "06:10:00", "SSB")});
    // The string list gives the operator-call choices; ShowsTheQsoWithCaptionTooltipsAndLimits
    // finds "OE9OP" at index 1 of the operator combo.
    w = std::make_unique<Bearbeiten>(s, 0, *OpenEdit(s, 0), QStringList{"OE0AAA", "OE9OP"});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
  // Yields null for fields that are not plain line edits, such as the combos and the QSL button;
  // the paste test relies on this to fall back to a combo's own lineEdit.
  QLineEdit* line(EditField f) { return qobject_cast<QLineEdit*>(w->field(f)); }
  QWidget* focused() { return QApplication::focusWidget(); }
  // Counts the field itself, a widget whose focus proxy is the field, or a direct child of the
  // field, because an editable combo hands focus to its inner line edit.
  bool hasFocus(EditField f) {
    QWidget* fw = focused();
    return fw && (fw == w->field(f) || fw->focusProxy() == w->field(f) || fw->parentWidget() == w->field(f));
  }
};

} // namespace

// The stored time 06:00:00 is shown without seconds, and the 80 band shows as MHz 3 plus kHz 500.
TEST_F(BearbeitenWindowTest, ShowsTheQsoWithCaptionTooltipsAndLimits) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Logeintrag Bearbeiten..."));
  EXPECT_EQ(line(EditField::Call)->text(), QStringLiteral("OE1ABC"));
  EXPECT_EQ(line(EditField::Time)->text(), QStringLiteral("06:00"));
  EXPECT_EQ(qobject_cast<QComboBox*>(w->field(EditField::Band))->currentText(), QStringLiteral("80m"));
  EXPECT_EQ(w->mhzField()->text(), QStringLiteral("3"));
  EXPECT_EQ(line(EditField::Khz)->text(), QStringLiteral("500"));
  EXPECT_EQ(qobject_cast<QPushButton*>(w->field(EditField::Qsl))->text(), QStringLiteral("QSL NEIN"));
  EXPECT_EQ(w->field(EditField::District)->toolTip(), QStringLiteral("BEZIRK empfangen"));
  EXPECT_EQ(w->field(EditField::Note)->toolTip(), QStringLiteral("Bemerkungen"));
  // setText does not go through typing, yet the field's length limit still cuts the text: 20
  // characters become 13, and 300 become 250 for the note.
  line(EditField::Call)->setText(QString(20, QLatin1Char('A')));
  EXPECT_EQ(line(EditField::Call)->text().size(), 13);
  line(EditField::Note)->setText(QString(300, QLatin1Char('x')));
  EXPECT_EQ(line(EditField::Note)->text().size(), 250);
  auto* district = qobject_cast<QComboBox*>(w->field(EditField::District));
  ASSERT_EQ(district->count(), 2);
  EXPECT_EQ(district->itemText(1), QStringLiteral("BB"));
  EXPECT_EQ(qobject_cast<QComboBox*>(w->field(EditField::OpCall))->itemText(1), QStringLiteral("OE9OP"));
  EXPECT_EQ(w->field(EditField::Call)->font().pointSize(), 11);
}

// Typing "oe3x-p." gives "OE3X/P": letters are raised, '-' becomes '/' and '.' is dropped; the
// field with focus has a cyan base.
TEST_F(BearbeitenWindowTest, KeysSpaceJumpsAndFocusColour) {
  QLineEdit* call = line(EditField::Call);
  call->setFocus();
  call->clear();
  QTest::keyClicks(call, "oe3x-p.");
  EXPECT_EQ(call->text(), QStringLiteral("OE3X/P"));
  EXPECT_EQ(call->palette().color(QPalette::Base), QColor(0, 255, 255));

  // Space is not inserted into the call; it moves focus to District, and the call's base turns
  // white again once it loses focus.
  QTest::keyClick(call, Qt::Key_Space);
  EXPECT_TRUE(hasFocus(EditField::District));
  EXPECT_EQ(call->text(), QStringLiteral("OE3X/P"));
  EXPECT_EQ(call->palette().color(QPalette::Base), QColor(Qt::white));

  QLineEdit* time = line(EditField::Time);
  time->setFocus();
  time->clear();
  // Letters are refused in the time field, so "7a:3" shows "7:3".
  QTest::keyClicks(time, "7a:3");
  EXPECT_EQ(time->text(), QStringLiteral("7:3"));
  QTest::keyClick(time, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_TRUE(hasFocus(EditField::District));

  // Space from RST sent also goes to District, and Space from District goes back to Call, which
  // gives a loop among the main fields.
  QLineEdit* rst = line(EditField::RstSent);
  rst->setFocus();
  QTest::keyClick(rst, Qt::Key_Space);
  EXPECT_TRUE(hasFocus(EditField::District));
  QTest::keyClick(focused(), Qt::Key_Space);
  EXPECT_TRUE(hasFocus(EditField::Call));
}

// Band index 0 resets the frequency to 7 MHz and "000" kHz; kHz "5" is then widened to hundreds
// (as "1" becomes "100" in the next test), so 7 MHz plus 500 kHz is stored as 7500.
TEST_F(BearbeitenWindowTest, ChoosingABandSetsItsFrequencyAndOkSaves) {
  auto* band = qobject_cast<QComboBox*>(w->field(EditField::Band));
  band->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, which is the user-choice signal, so it is emitted by
  // hand to trigger the window's band handling.
  emit band->activated(0);
  EXPECT_EQ(w->mhzField()->text(), QStringLiteral("7"));
  EXPECT_EQ(line(EditField::Khz)->text(), QStringLiteral("000"));
  line(EditField::Khz)->setText(QStringLiteral("5"));
  line(EditField::Call)->setText(QStringLiteral("OE3NEW"));
  // One click turns QSL NEIN into QSL JA, which is stored as 1.
  QTest::mouseClick(w->field(EditField::Qsl), Qt::LeftButton);
  EXPECT_EQ(qobject_cast<QPushButton*>(w->field(EditField::Qsl))->text(), QStringLiteral("QSL JA"));
  QTest::mouseClick(w->okButton(), Qt::LeftButton);
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(readBack().Records[0].Call, QStringLiteral("OE3NEW"));
  EXPECT_FLOAT_EQ(readBack().Records[0].FreqKhz, 7500);
  EXPECT_EQ(readBack().Records[0].Qsl, 1);
}

// The call is changed to OE1DEF, the station already held in record 1, so OK is refused with an
// information box instead of closing the window.
TEST_F(BearbeitenWindowTest, RefusedSaveKeepsTheWindowAndFocusesTheField) {
  line(EditField::Call)->setText(QStringLiteral("OE1DEF"));
  auto* band = qobject_cast<QComboBox*>(w->field(EditField::Band));
  band->setCurrentIndex(0);
  qobject_cast<QComboBox*>(w->field(EditField::Mode))->setCurrentIndex(0);
  line(EditField::Khz)->setText(QStringLiteral("1"));
  // The expectation is queued before the click, because the refusal box appears while the click is
  // being handled.
  t.prompter.expect(QStringLiteral("Speichern nicht möglich. Station bereits geloggt!"), Answer::Ok, Icon::Information);
  QTest::mouseClick(w->okButton(), Qt::LeftButton);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(hasFocus(EditField::Call));
  EXPECT_EQ(line(EditField::Khz)->text(), QStringLiteral("100")); // normalised before the duplicate test
  // Record 0 is unchanged on disk because the save was refused.
  EXPECT_EQ(readBack().Records[0].Call, QStringLiteral("OE1ABC"));
}

namespace {

// Empty fixture: each case below loads its own log through open().
struct UnchangedEditTest : ::testing::Test, CorrectionSession {};

} // namespace

// Odd but valid records: OK without touching a field writes the file as it was.
TEST_F(UnchangedEditTest, OkWithoutAChangeKeepsTheFileByteForByte) {
  // Each case stores a value that the window's fields would otherwise clip or reshape, and checks
  // that OK with no edits writes back the same bytes; `refusal` holds the message expected when
  // the save checks reject the record instead.
  const struct {
    const char* what;
    std::function<void(QsoRecord&)> make;
    const char* refusal; // a record the save checks refuse: nothing is written
  } cases[] = {
      {"parts of a kHz", [](QsoRecord& r) { r.FreqKhz = 3650.5f; }, nullptr},
      {"a four-character report", [](QsoRecord& r) { r.RstSent = QStringLiteral("5999"); }, nullptr},
      {"a note of 250 characters", [](QsoRecord& r) { r.Note = QString(250, QLatin1Char('n')); }, nullptr},
      {"no operator", [](QsoRecord& r) { r.OpCall = QString(); }, nullptr},
      {"seconds in the time", [](QsoRecord& r) { r.QsoTime = QStringLiteral("06:00:37"); }, nullptr},
      {"a call the window's keys would change", [](QsoRecord& r) { r.Call = QStringLiteral("OE1 XY"); }, nullptr},
      {"a district code the table does not list", [](QsoRecord& r) { r.District = QStringLiteral("ZZ"); },
       "BEZIRK ungültig"},
  };
  // open() reloads the log on each pass, so no case inherits the records of an earlier one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QsoRecord r = Qso("OE1ABC", 80, "AA", "06:00:00");
    r.OpCall = QStringLiteral("OE0AAA");
    c.make(r);
    open({r, Qso("OE1DEF", 40, "BB", "06:10:00", "SSB")});
    // The bytes are taken before the window exists, so a write made either while the window is
    // built or on OK shows up as a difference.
    const QByteArray before = ReadBytes(s.store.FilePath);
    auto values = OpenEdit(s, 0);
    ASSERT_TRUE(values.has_value());
    // The window lives on the stack and is destroyed at the end of each pass.
    Bearbeiten w(s, 0, *values, {QStringLiteral("OE0AAA")});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    if (c.refusal)
      t.prompter.expect(QString::fromUtf8(c.refusal), Answer::Ok);
    QTest::mouseClick(w.okButton(), Qt::LeftButton);
    // A refused save leaves the dialog Rejected, and the file must be unchanged in that case as
    // well.
    EXPECT_EQ(w.result(), c.refusal ? QDialog::Rejected : QDialog::Accepted);
    EXPECT_EQ(ReadBytes(s.store.FilePath), before);
    // Both the file on disk and the store's own bytes (LogBytes) must match the snapshot.
    EXPECT_EQ(s.store.LogBytes(), before);
    // verify() runs inside the loop, so each case's queued prompts are checked before the next
    // case loads a new log.
    t.prompter.verify();
  }
}

// The district combo lists "BB", yet typing "B" must stay "B"; since B is not a valid district, OK
// is refused with "BEZIRK ungültig", the window stays open and the file keeps "AA".
TEST_F(BearbeitenWindowTest, TheDistrictIsWhatWasTypedWithoutCompletion) {
  auto* district = qobject_cast<QComboBox*>(w->field(EditField::District));
  district->setFocus();
  district->lineEdit()->selectAll();
  // An upper-case key reaches the field as it is, where a list would complete it.
  QTest::keyClicks(district->lineEdit(), QStringLiteral("B"));
  EXPECT_EQ(district->currentText(), QStringLiteral("B"));
  t.prompter.expect(QStringLiteral("BEZIRK ungültig"), Answer::Ok);
  QTest::mouseClick(w->okButton(), Qt::LeftButton);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(readBack().Records[0].District, QStringLiteral("AA"));
}

// Each case shows which characters a field drops: ¶, × and Ж go everywhere, Note also drops Ł and
// ż but keeps the space, and Call maps '-' to '/' as it does for typed keys.
TEST_F(BearbeitenWindowTest, EveryFieldKeepsItsRuleForTypedAndPastedText) {
  // Typed one by one (as an input method delivers them), then inserted whole
  // as a paste or a drop does: the result is the same.
  const struct {
    EditField field;
    QString input;
    QString shown;
  } cases[] = {
      {EditField::Note, QStringLiteral("a¶b×Łc ż"), QStringLiteral("abc ")},
      {EditField::OpCall, QStringLiteral("oe1¶żx"), QStringLiteral("OE1X")},
      {EditField::District, QStringLiteral("¶Жb"), QStringLiteral("B")},
      {EditField::Call, QStringLiteral("oe1¶Ж-p "), QStringLiteral("OE1/P")},
      {EditField::Time, QStringLiteral("0¶9:3x0"), QStringLiteral("09:30")},
      {EditField::Khz, QStringLiteral("1¶×2"), QStringLiteral("12")},
  };
  for (const auto& c : cases) {
    QLineEdit* edit = line(c.field);
    // For combo fields line() gives null, so the combo's inner line edit is used instead.
    if (!edit)
      edit = qobject_cast<QComboBox*>(w->field(c.field))->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    edit->setFocus();
    // Spaces are typed only into Note, because in the other fields Space moves focus; the paste
    // still contains them, and for example Call turns "oe1¶Ж-p " into "OE1/P".
    for (QChar ch : c.input)
      if (ch != QLatin1Char(' ') || c.field == EditField::Note)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    EXPECT_EQ(edit->text(), c.shown) << "typed " << c.input.toStdString();
    edit->clear();
    edit->insert(c.input);
    EXPECT_EQ(edit->text(), c.shown) << "pasted " << c.input.toStdString();
  }

  // What the window shows is what the file gets.
  line(EditField::Call)->setText(QStringLiteral("OE1ABC"));
  qobject_cast<QComboBox*>(w->field(EditField::District))->setEditText(QStringLiteral("AA"));
  line(EditField::Time)->setText(QStringLiteral("06:00"));
  line(EditField::Khz)->setText(QStringLiteral("500"));
  // Note still holds "abc " from its case, so appending "Łódź¶×" gives "abc ód" once Ł, ź, ¶ and ×
  // are dropped.
  line(EditField::Note)->insert(QStringLiteral("Łódź¶×"));
  QTest::mouseClick(w->okButton(), Qt::LeftButton);
  // A successful OK closes the window; if it stays visible, nothing was saved and the checks below
  // would read the old record.
  ASSERT_FALSE(w->isVisible());
  const QsoRecord back = readBack().Records[0];
  EXPECT_EQ(back.Note, QStringLiteral("abc ód"));
  // OpCall still holds "OE1X" from its case, which shows that the filtered text is what gets
  // stored.
  EXPECT_EQ(back.OpCall, QStringLiteral("OE1X"));
}

namespace {

// Fixture with eight records OE1AA to OE1AH on 80 in AA, timed 06:00 to 06:35 five minutes apart.
struct ZeitAendernWindowTest : ::testing::Test, CorrectionSession {
  std::unique_ptr<ZeitAendern> w;

  void SetUp() override {
    std::vector<QsoRecord> records;
    // QChar('A' + i) gives the final letter of the call, and arg(i * 5, 2, 10, '0') pads the
    // minutes to two digits, so i = 3 gives "06:15:00".
    for (int i = 0; i < 8; ++i)
      records.push_back(Qso(QStringLiteral("OE1A%1").arg(QChar('A' + i)), 80, "AA",
                            QStringLiteral("06:%1:00").arg(i * 5, 2, 10, QChar('0'))));
    open(records);
    w = std::make_unique<ZeitAendern>(s);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
  // Clicks the centre of the row's column-0 cell on the viewport, because the item view handles
  // mouse input there.
  void clickRow(int row) {
    QTableWidget* g = w->preview();
    const QRect r = g->visualItemRect(g->item(row, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  }
};

} // namespace

// A fresh window has no close button, no option checked and the save button hidden; preview column
// 0 shows the row number and column 5 shows the call.
TEST_F(ZeitAendernWindowTest, OpensWithThePreviewAndNoOption) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Log nachträglich ändern"));
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  // Covers BulkUnit values 0 to 5.
  for (int u = 0; u < 6; ++u)
    EXPECT_FALSE(w->option(BulkUnit(u))->isChecked());
  EXPECT_FALSE(w->saveButton()->isVisible());
  ASSERT_EQ(w->preview()->rowCount(), 8);
  EXPECT_EQ(w->preview()->item(3, 0)->text(), QStringLiteral("3"));
  EXPECT_EQ(w->preview()->item(3, 5)->text(), QStringLiteral("OE1AD"));
  EXPECT_EQ(w->previewToggle()->text(), QStringLiteral("◀"));
  QTest::mouseClick(w->previewToggle(), Qt::LeftButton);
  EXPECT_FALSE(w->preview()->isVisible());
  EXPECT_EQ(w->previewToggle()->text(), QStringLiteral("▶"));

  // The Date option edits the year: "2026" gives the label "1.5.2026", the partial "202" gives
  // "1.5.202", and a non-digit gives "ungültig".
  w->option(BulkUnit::Date)->click();
  EXPECT_EQ(w->valueCaption()->text(), QStringLiteral("Wert: Jahr"));
  EXPECT_EQ(w->valueCombo()->currentText(), QStringLiteral("2026"));
  EXPECT_EQ(w->unitLabel()->text(), QStringLiteral("1.5.2026"));
  w->valueCombo()->lineEdit()->selectAll();
  QTest::keyClicks(w->valueCombo()->lineEdit(), "202");
  EXPECT_EQ(w->unitLabel()->text(), QStringLiteral("1.5.202"));
  QTest::keyClicks(w->valueCombo()->lineEdit(), "x");
  EXPECT_EQ(w->unitLabel()->text(), QStringLiteral("ungültig"));
}

// What is typed into the value is used as typed: the list does not complete
// "-1" to "-19", "-2" to "-24" or "-5" to "-59".
TEST_F(ZeitAendernWindowTest, TheValueIsWhatWasTyped) {
  const struct {
    BulkUnit unit;
    const char* typed;
    const char* firstTime;
  } cases[] = {
      {BulkUnit::Hours, "-1", "05:00"},
      {BulkUnit::Hours, "-2", "03:00"},
      {BulkUnit::Minutes, "-5", "02:55"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    w->option(c.unit)->click();
    QLineEdit* value = w->valueCombo()->lineEdit();
    value->setFocus();
    value->selectAll();
    QTest::keyClicks(value, QString::fromLatin1(c.typed));
    EXPECT_EQ(w->valueCombo()->currentText(), QString::fromLatin1(c.typed));
    // Two prompts are queued in order: the confirmation question answered Yes, then the notice
    // that the change was applied.
    t.prompter.expect(ApplyQuestionText(), Answer::Yes).expect(AppliedText(), Answer::Ok);
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    EXPECT_EQ(w->preview()->item(0, 2)->text(), QString::fromLatin1(c.firstTime));
  }
}

// Picking rows 2 and 4 as start and end and applying +1 hour moves only those rows, for example
// row 4 from 06:20 to 07:20, while row 5 stays at 06:25.
TEST_F(ZeitAendernWindowTest, RangeByClickingRowsThenApplyAndSave) {
  w->option(BulkUnit::Hours)->click();
  EXPECT_EQ(w->valueCombo()->currentText(), QStringLiteral("0"));
  // Checking the range box immediately asks for the start QSO, so the prompt is queued before
  // setChecked.
  t.prompter.expect(ChooseStartText(), Answer::Ok, Icon::Information);
  w->rangeCheck()->setChecked(true);
  EXPECT_EQ(w->choice(), ZeitAendern::Choice::Start);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Wähle das Start-QSO"));
  EXPECT_FALSE(w->applyButton()->isVisible());
  EXPECT_TRUE(w->choiceCancelButton()->isVisible());

  // Clicking the start row raises the next information prompt, asking for the end QSO.
  t.prompter.expect(ChooseEndNowText(), Answer::Ok, Icon::Information);
  clickRow(2);
  EXPECT_EQ(w->choice(), ZeitAendern::Choice::End);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Wähle das End-QSO"));
  clickRow(4);
  EXPECT_EQ(w->choice(), ZeitAendern::Choice::None);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Log nachträglich ändern"));
  EXPECT_EQ(w->startLabel()->text(), QStringLiteral("2"));
  EXPECT_EQ(w->endLabel()->text(), QStringLiteral("4"));
  EXPECT_TRUE(w->applyButton()->isVisible());

  w->valueCombo()->setEditText(QStringLiteral("1"));
  t.prompter.expect(ApplyQuestionText(), Answer::Yes).expect(AppliedText(), Answer::Ok);
  QTest::mouseClick(w->applyButton(), Qt::LeftButton);
  EXPECT_TRUE(w->saveButton()->isVisible());
  // After an apply the value goes back to "0" and the save button appears.
  EXPECT_EQ(w->valueCombo()->currentText(), QStringLiteral("0"));
  // Date and time as the log grid shows them (the tests run under C.UTF-8).
  EXPECT_EQ(w->preview()->item(4, 1)->text(), QStringLiteral("01.05.2026"));
  EXPECT_EQ(w->preview()->item(4, 2)->text(), QStringLiteral("07:20"));
  EXPECT_EQ(w->preview()->item(5, 2)->text(), QStringLiteral("06:25"));

  t.prompter.expect(SaveQuestionText(), Answer::Yes);
  QTest::mouseClick(w->saveButton(), Qt::LeftButton);
  EXPECT_EQ(w->outcome(), ZeitAendern::Outcome::Saved);
  const auto back = readBack().Records;
  // After the save only records 2 to 4 carry hour 07; every other record keeps 06.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(back[size_t(i)].QsoTime.left(2), i >= 2 && i <= 4 ? QStringLiteral("07") : QStringLiteral("06")) << i;
  expectTalliesMatchFile();
}

// The pasted "OE9¶ŻZ×Z" is filtered to "OE9ZZ"; with no range chosen, applying and saving writes
// it to every record.
TEST_F(ZeitAendernWindowTest, TheOperatorValueTakesOnlyWhatTheFileCanHold) {
  w->option(BulkUnit::OpCall)->click();
  QLineEdit* value = w->valueCombo()->lineEdit();
  value->clear();
  value->insert(QStringLiteral("OE9¶ŻZ×Z"));
  EXPECT_EQ(w->valueCombo()->currentText(), QStringLiteral("OE9ZZ"));
  t.prompter.expect(ApplyQuestionText(), Answer::Yes).expect(AppliedText(), Answer::Ok);
  QTest::mouseClick(w->applyButton(), Qt::LeftButton);
  t.prompter.expect(SaveQuestionText(), Answer::Yes);
  QTest::mouseClick(w->saveButton(), Qt::LeftButton);
  for (const QsoRecord& r : readBack().Records)
    EXPECT_EQ(r.OpCall, QStringLiteral("OE9ZZ"));
}

// Cancelling the pick clears the start; Apply without a start QSO asks for one, and clicking row 6
// sets it and returns straight to the window, with no end to pick.
TEST_F(ZeitAendernWindowTest, ChoiceCancelAndCloseQuestion) {
  w->option(BulkUnit::Mode)->click();
  t.prompter.expect(ChooseStartText(), Answer::Ok);
  w->rangeCheck()->setChecked(true);
  QTest::mouseClick(w->choiceCancelButton(), Qt::LeftButton);
  EXPECT_EQ(w->choice(), ZeitAendern::Choice::None);
  EXPECT_TRUE(w->startLabel()->text().isEmpty());
  // Apply without a start QSO asks for one.
  t.prompter.expect(QStringLiteral("Start-QSO auswählen!"), Answer::Ok);
  QTest::mouseClick(w->applyButton(), Qt::LeftButton);
  EXPECT_EQ(w->choice(), ZeitAendern::Choice::Start);
  clickRow(6); // no follow-on here: back to the window
  EXPECT_EQ(w->choice(), ZeitAendern::Choice::None);
  EXPECT_EQ(w->startLabel()->text(), QStringLiteral("6"));

  // With signals blocked, unchecking the box emits no toggled signal, so the window gets no notice
  // of the change and start 6 stays chosen.
  w->rangeCheck()->blockSignals(true);
  w->rangeCheck()->setChecked(false);
  w->rangeCheck()->blockSignals(false);
  t.prompter.expect(ApplyQuestionText(), Answer::Yes).expect(AppliedText(), Answer::Ok);
  QTest::mouseClick(w->applyButton(), Qt::LeftButton);
  // After an apply that was not saved, Cancel asks the close question; No keeps the window open
  // and Yes closes it without saving, so record 0 still reads CW.
  t.prompter.expect(CloseQuestionText(), Answer::No);
  QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(w->isVisible());
  t.prompter.expect(CloseQuestionText(), Answer::Yes);
  QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(readBack().Records[0].Mode, QStringLiteral("CW"));
}
