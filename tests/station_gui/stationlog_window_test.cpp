/*
 * Drives the station-log window with real mouse clicks and key events, then checks what its
 * widgets show and what reaches the log file in a temporary data folder. The fixture builds a
 * LogSession holding two districts, opens the window in a given mode and waits until it is
 * exposed, so every test calls open before it touches a child widget. Widgets are found by object
 * name through child. Messages the window will raise are scripted on t.prompter before the click
 * that raises them. Saved logs are read back with ReadLogFile, so header fields are compared as
 * the program itself would load them.
 */
#include "core/logfile.h"
#include "core/ui/clicklabel.h"
#include "logmgmt/lognewopen_logic.h"
#include "scoring/tally.h"
#include "station/ui/stationlog.h"
#include "support/logsession.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Fills the table with WI and AM, then calls finish once after the last add, the same order
// CorrectionSession uses. The Settings test expects the combo text "AM - Amstetten", which is
// built from these code and name pairs.
void AddDistricts(DistrictTable& table) {
  for (const auto& [code, name] : {std::pair{"WI", "Wien"}, std::pair{"AM", "Amstetten"}}) {
    DistrictEntry e;
    e.Code = QString::fromLatin1(code);
    e.Name = QString::fromLatin1(name);
    table.add(e);
  }
  table.finish();
}

// w stays null until open runs, and every helper below dereferences it, so none of them may be
// used before open.
struct StationWindowTest : ::testing::Test {
  LogSession t;
  std::unique_ptr<StationLog> w;

  // The districts are added before any window exists, so the window's district combo is filled
  // from them when it is built.
  void SetUp() override { AddDistricts(t.session.districts); }
  // make_unique builds the new window before the old one is released, so a second open in the same
  // test replaces the first window. ASSERT_TRUE inside this void helper only returns from open;
  // the calling test still goes on.
  void open(StationLogMode mode) {
    w = std::make_unique<StationLog>(t.session, mode);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
  // findChild searches the whole widget tree by object name. When the name is missing, the failure
  // names the widget, but nullptr is still returned to the caller.
  template <typename T> T* child(const char* name) const {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Pending layout changes are applied first, as the event loop does between a
  // user's clicks.
  // Radio buttons are clicked on their indicator: the row is wider than its text.
  void click(const char* name) {
    QCoreApplication::processEvents();
    QAbstractButton* b = child<QAbstractButton>(name);
    // The click lands 6 px from the left edge at half height. For a radio button 20 px high, that
    // is (6, 10).
    const QPoint at = qobject_cast<QRadioButton*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
  }
  // With no position given, QTest clicks at the centre of the widget. The clickable labels open
  // the name prompt this way.
  void clickLabel(const char* name) {
    QCoreApplication::processEvents();
    QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
  }
  // An editable combo's keys go to its line edit, so whatever filter sits on that edit judges each
  // typed character.
  void type(const char* name, const QString& text) {
    QWidget* field = child<QWidget>(name);
    if (auto* combo = qobject_cast<QComboBox*>(field))
      field = combo->lineEdit();
    QTest::keyClicks(field, text);
  }
  // Fills everything a new log needs, the name included.
  void fillNewLog() {
    // The own call is typed first because the suggested name depends on it. With the fake clock
    // set to 1 May 2026, the prompt's default becomes "KDRW_20260501_OE0AAA".
    type("Text1", "oe0aaa");
    // The scripted answer "neu" is the name the label then shows as "neu.VKDRZ", and the file the
    // save tests read back.
    t.prompter.expectInput(QStringLiteral("neu"), "Namen für neues Log eingeben");
    clickLabel("Label10");
    type("Combo5", "oe0bbb");
    // Index 1 is the district that the save test later finds stored as MyBz "WI".
    child<QComboBox>("Combo1")->setCurrentIndex(1);
    type("Text6", "oe0aaa@example.org");
  }
};

} // namespace

TEST_F(StationWindowTest, CallFieldsTakeOnlyCallsignCharacters) {
  open(StationLogMode::NewLog);
  // Letters are upper-cased, '-' turns into '/', and '!' and the space are dropped, so "oe-3abc!x
  // " becomes "OE/3ABCX".
  type("Text1", "oe-3abc!x ");
  // A non-ASCII character, delivered as key text without a key code, is refused like any other
  // non-callsign character.
  QTest::sendKeyEvent(QTest::Click, child<QLineEdit>("Text1"), Qt::Key_unknown, QStringLiteral("ä"), Qt::NoModifier);
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), QStringLiteral("OE/3ABCX"));
  // More digits are taken only up to kCallMaxLength, so the field stops growing once it is full.
  type("Text1", "123456789");
  EXPECT_EQ(child<QLineEdit>("Text1")->text().size(), kCallMaxLength);
  type("Combo5", "oe9-p");
  EXPECT_EQ(child<QComboBox>("Combo5")->currentText(), QStringLiteral("OE9/P"));
  // The locator field is cut to six characters and upper-cased, so "jn88ef12" becomes "JN88EF".
  type("Text3", "jn88ef12");
  EXPECT_EQ(child<QLineEdit>("Text3")->text(), QStringLiteral("JN88EF"));
}

// The photographs of an emergency-power station go to the address the
// submission's messages name too.
TEST_F(StationWindowTest, TheEmergencyPowerTextNamesTheContestAddressOfTheSettings) {
  open(StationLogMode::NewLog);
  EXPECT_TRUE(child<QLabel>("EmergencyText")
                  ->text()
                  .endsWith(QStringLiteral("Fotos der Anlage an contest@velkakdrz.example zu senden.")));
  // The window is destroyed so that the next open reads the changed mail setting. The text is
  // built when the window is created.
  w.reset();
  // This overrides the default contest address. The full text check below then expects the new
  // address in the last sentence.
  t.setSetting(QStringLiteral("SERVER"), QStringLiteral("MailContest"), QStringLiteral("np@kdrw.example"));
  open(StationLogMode::NewLog);
  EXPECT_EQ(
      child<QLabel>("EmergencyText")->text(),
      QStringLiteral("Die Station wurde in beiden Contestperioden unabhängig vom öffentlichen Stromnetz betrieben. "
                     "Dies zählt +2 Multiplikatorpunkte.\nBei Notstrombetrieb sind Fotos der Anlage an "
                     "np@kdrw.example zu senden."));
}

TEST_F(StationWindowTest, ExamDateFrameOnlyForNewcomer) {
  open(StationLogMode::NewLog);
  auto* frame = child<QGroupBox>("ExamFrame");
  EXPECT_FALSE(frame->isVisible());
  // Option2_3 is the newcomer class. Only while it is checked is the exam-date frame shown.
  click("Option2_3");
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(child<QComboBox>("Combo4")->itemText(0), QStringLiteral("2026"));
  EXPECT_EQ(child<QComboBox>("Combo4")->count(), 4);
  // The day combo holds 31 entries, one for each possible day of a month.
  EXPECT_EQ(child<QComboBox>("Combo2")->count(), 31);
  click("Option2_2");
  EXPECT_TRUE(child<QRadioButton>("Option2_2")->isChecked());
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(StationWindowTest, NewLogIsNamedAndSavedThroughTheWindow) {
  open(StationLogMode::NewLog);
  // In NewLog mode the window offers Command2 and the import button Command13, but not Command4,
  // which Settings mode shows instead.
  EXPECT_TRUE(child<QPushButton>("Command2")->isVisible());
  EXPECT_FALSE(child<QPushButton>("Command4")->isVisible());
  EXPECT_TRUE(child<QPushButton>("Command13")->isVisible());
  fillNewLog();
  EXPECT_EQ(t.prompter.inputDefaults.back(), QStringLiteral("KDRW_20260501_OE0AAA"));
  EXPECT_EQ(child<QLabel>("Label10")->text(), QStringLiteral("neu.VKDRZ"));

  click("Command2");
  EXPECT_TRUE(w->saved());
  LogStore saved;
  ASSERT_EQ(ReadLogFile(saved, t.logPath("neu.VKDRZ"), t.prompter, t.session.seps), ReadResult::Loaded);
  EXPECT_EQ(saved.Header.MyCall, QStringLiteral("OE0AAA"));
  EXPECT_EQ(saved.Header.OpCall, QStringLiteral("OE0BBB"));
  EXPECT_EQ(saved.Header.MyBz, QStringLiteral("WI"));
}

TEST_F(StationWindowTest, ARefusedSaveFocusesTheField) {
  open(StationLogMode::NewLog);
  fillNewLog();
  // Index -1 clears the district choice, so saving is refused with a critical message.
  child<QComboBox>("Combo1")->setCurrentIndex(-1);
  t.prompter.expect("Bitte den eigenen Bezirk auswählen!", Answer::Ok, Icon::Critical);
  click("Command2");
  EXPECT_FALSE(w->saved());
  EXPECT_EQ(w->focusWidget(), child<QWidget>("Combo1"));
  // The window becomes active again when the message box closes; the focus stays.
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(w.get(), &activate);
  EXPECT_EQ(w->focusWidget(), child<QWidget>("Combo1"));
  // A refused save must write nothing at all, not even a partial file.
  EXPECT_FALSE(QFileInfo::exists(t.logPath("neu.VKDRZ")));
}

TEST_F(StationWindowTest, ASoftWrappedDescriptionIsStoredAsTheLinesShown) {
  open(StationLogMode::NewLog);
  fillNewLog();
  auto* box = child<QPlainTextEdit>("Text7");
  const QString paragraph = QStringLiteral(
      "Eine Drahtantenne als Dipol in zwölf Meter Höhe über dem Garten, gespeist über eine Hühnerleiter, dazu "
      "ein Transceiver mit hundert Watt und ein Netzteil aus der Bastelkiste des Ortsverbands.");
  box->setPlainText(paragraph);
  // DisplayedLines returns the lines as the box wraps them on screen, not as the text holds them.
  const QStringList shown = StationLog::DisplayedLines(box);
  ASSERT_GT(shown.size(), 1) << "the box should wrap this paragraph";
  click("Command2");
  ASSERT_TRUE(w->saved());
  LogStore saved;
  ASSERT_EQ(ReadLogFile(saved, t.logPath("neu.VKDRZ"), t.prompter, t.session.seps), ReadResult::Loaded);
  // Each shown line is stored followed by CRLF, the last one included.
  EXPECT_EQ(saved.Header.Station, shown.join("\r\n") + "\r\n");
  // Removing the CRLFs gives the paragraph back, so wrapping only adds line breaks and drops no
  // character.
  EXPECT_EQ(QString(saved.Header.Station).remove("\r\n"), paragraph);
}

TEST_F(StationWindowTest, ListEditorHoldsTenCalls) {
  QStringList ten;
  for (int i = 0; i < 10; ++i)
    ten << QStringLiteral("OE%1AAA").arg(i);
  // Ten calls are written to the OPCALLs section before the window opens, so the operator combo
  // starts at the limit.
  t.session.settings.WriteSection("OPCALLs", ten);
  open(StationLogMode::NewLog);
  EXPECT_EQ(child<QComboBox>("Combo5")->count(), 10);

  click("Command5");
  EXPECT_TRUE(child<QGroupBox>("ListFrame")->isVisible());
  // While the list editor is open, the save button is disabled.
  EXPECT_FALSE(child<QGroupBox>("ListFrame")->parentWidget()->findChild<QPushButton*>("Command2")->isEnabled());
  // At ten entries, "ListNew" shows only this message and no edit field.
  t.prompter.expect("Es sind maximal 10 Rufzeichen möglich.\n"
                    "Du must zuerst ein Rufzeichen löschen um ein neues eingeben zu können!",
                    Answer::Ok, Icon::Information);
  click("ListNew");
  EXPECT_FALSE(child<QLineEdit>("OpCallEdit")->isVisible());

  auto* list = child<QListWidget>("OpCallList");
  list->item(0)->setSelected(true);
  t.prompter.expect("Möchtest du 'OE0AAA' wirklich aus der Liste löschen?", Answer::Yes);
  // Deletion waits for the scripted "Yes" to the confirmation, and then removes the selected first
  // call.
  click("ListDelete");
  EXPECT_EQ(list->count(), 9);

  click("ListNew");
  ASSERT_TRUE(child<QLineEdit>("OpCallEdit")->isVisible());
  type("OpCallEdit", "oe1-new");
  // Return accepts the typed call. It is normalised like the call fields, so "oe1-new" becomes
  // "OE1/NEW", and it is appended at the end, at index 9.
  QTest::keyClick(child<QLineEdit>("OpCallEdit"), Qt::Key_Return);
  EXPECT_EQ(list->count(), 10);
  EXPECT_EQ(list->item(9)->text(), QStringLiteral("OE1/NEW"));

  click("ListOk");
  EXPECT_FALSE(child<QGroupBox>("ListFrame")->isVisible());
  EXPECT_TRUE(child<QPushButton>("Command2")->isEnabled());
  EXPECT_TRUE(child<QWidget>("Label10")->isEnabled());
  auto* combo = child<QComboBox>("Combo5");
  EXPECT_EQ(combo->count(), 10);
  EXPECT_EQ(combo->itemText(9), QStringLiteral("OE1/NEW"));
  // Besides the combo, the window's logic also holds the edited list of ten calls.
  EXPECT_EQ(w->logic().opCalls().size(), 10);
}

TEST_F(StationWindowTest, SettingsModeShowsTheOpenLog) {
  StationHeader h = Header("OE0AAA");
  h.MyBz = QStringLiteral("AM");
  h.EntryClass = kClassCw;
  h.Station = QStringLiteral("Zeile 1\r\nZeile 2\r\n");
  t.writeLog("open.VKDRZ", h);
  // The log is loaded into the session's own store, which is where Settings mode reads its values
  // from.
  ASSERT_EQ(ReadLogFile(t.session.store, t.logPath("open.VKDRZ"), t.prompter, t.session.seps), ReadResult::Loaded);
  t.session.CurrentLogName = QStringLiteral("open.VKDRZ");

  open(StationLogMode::Settings);
  // Settings mode swaps Command2 for Command4, hides the import button, and disables renaming
  // through Label10 and Command3.
  EXPECT_FALSE(child<QPushButton>("Command2")->isVisible());
  EXPECT_TRUE(child<QPushButton>("Command4")->isVisible());
  EXPECT_FALSE(child<QPushButton>("Command13")->isVisible());
  EXPECT_FALSE(child<QWidget>("Label10")->isEnabled());
  EXPECT_FALSE(child<QWidget>("Command3")->isEnabled());
  EXPECT_EQ(child<QLabel>("Label10")->text(), QStringLiteral("open.VKDRZ"));
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), QStringLiteral("OE0AAA"));
  EXPECT_EQ(child<QComboBox>("Combo1")->currentText(), QStringLiteral("AM - Amstetten"));
  // The CW entry class stored in the header comes back as Option2_2 checked.
  EXPECT_TRUE(child<QRadioButton>("Option2_2")->isChecked());
  // The CRLF line ends of the stored station text are shown as plain newlines.
  EXPECT_EQ(child<QPlainTextEdit>("Text7")->toPlainText(), QStringLiteral("Zeile 1\nZeile 2\n"));
}

TEST_F(StationWindowTest, EmergencyPowerCountsAtOnceAndCancelRestoresTheFilesValue) {
  t.writeLog("open.VKDRZ", Header("OE0AAA"));
  ASSERT_EQ(ReadLogFile(t.session.store, t.logPath("open.VKDRZ"), t.prompter, t.session.seps), ReadResult::Loaded);
  t.session.CurrentLogName = QStringLiteral("open.VKDRZ");
  // The raw bytes are kept so that each cancel below can prove the file was left untouched.
  const QByteArray file = ReadBytes(t.logPath("open.VKDRZ"));
  ASSERT_TRUE(file.contains("[MYNPOWER:1]0"));

  // The open result window is asked to show the score without the bonus again.
  int resultRefreshes = 0;
  // The result window is registered as open, with a callback that counts its refreshes.
  t.session.windows.setOpen(WindowId::StatistikForm, true, [&] { ++resultRefreshes; });

  // "Abbrechen", Escape and the close button all cancel.
  for (const std::function<void()>& cancel : std::initializer_list<std::function<void()>>{
           [&] { click("Command1"); }, [&] { QTest::keyClick(w.get(), Qt::Key_Escape); }, [&] { w->close(); }}) {
    // Each cancel path gets a freshly opened window, because the previous one was closed by the
    // cancel.
    open(StationLogMode::Settings);
    click("Option5_1");
    // The bonus takes effect in the session's header as soon as the option is clicked, before any
    // save.
    EXPECT_EQ(EmergencyBonus(t.session.store.Header), 2);
    cancel();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->saved());
    // After any of the three cancels, the header value returns to what the file holds, and the
    // file bytes stay the same.
    EXPECT_EQ(EmergencyBonus(t.session.store.Header), 0);
    EXPECT_EQ(ReadBytes(t.logPath("open.VKDRZ")), file);
    EXPECT_GE(resultRefreshes, 1);
    resultRefreshes = 0;
  }

  // Saved, the choice stays; a later cancel restores the saved value.
  open(StationLogMode::Settings);
  click("Option5_1");
  // Saving asks a question about the mail address. Answering No still lets the save go through.
  t.prompter.expectContaining("eMail-Adresse", Answer::No);
  click("Command4");
  ASSERT_TRUE(w->saved());
  EXPECT_TRUE(ReadBytes(t.logPath("open.VKDRZ")).contains("[MYNPOWER:1]2"));
  open(StationLogMode::Settings);
  // After the save, the value the file holds is 2. Choosing Option5_0 drops it to 0 only until the
  // cancel restores 2.
  click("Option5_0");
  EXPECT_EQ(EmergencyBonus(t.session.store.Header), 0);
  click("Command1");
  EXPECT_EQ(EmergencyBonus(t.session.store.Header), 2);
}

TEST_F(StationWindowTest, TextFieldsRefuseWhatTheLogFileCannotHold) {
  open(StationLogMode::NewLog);
  // Typed one by one, as an input method delivers them; "Ł" and "ź" are not in
  // the file's code page, "¶" and "×" are the file's own marks.
  const QString typed = QStringLiteral("Łódź ¶×ä😀");
  const struct {
    const char* field;
    QString shown;
  } cases[] = {
      {"Text4", QStringLiteral("ód ä")},  {"Text5", QStringLiteral("ód ä")}, {"Text6", QStringLiteral("ód ä")},
      {"Text10", QStringLiteral("ód ä")}, {"Text9", QStringLiteral("ód ä")}, {"Text3", QStringLiteral("ÓD Ä")},
      {"Text7", QStringLiteral("ód ä")},  {"Text8", QStringLiteral("ód ä")},
  };
  auto text = [&](const char* name) {
    if (auto* box = w->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
      return box->toPlainText();
    return child<QLineEdit>(name)->text();
  };
  for (const auto& c : cases) {
    QWidget* field = child<QWidget>(c.field);
    field->setFocus();
    // Characters are sent one at a time. A surrogate pair is sent as a single event carrying the
    // whole emoji, and its low half is skipped.
    for (QChar ch : typed)
      if (!ch.isLowSurrogate())
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown,
                            ch.isHighSurrogate() ? QStringLiteral("😀") : QString(ch), Qt::NoModifier);
    // Only Text3 is cut to kLocatorMaxLength, and it is upper-cased. The limit of 100 for the
    // other fields is longer than any expected text, so nothing is cut there.
    EXPECT_EQ(text(c.field), c.shown.left(c.field == std::string_view("Text3") ? kLocatorMaxLength : 100)) << c.field;
  }

  // Pasted (Ctrl+V and the context menu both insert the clipboard's text).
  for (const char* name : {"Text4", "Text7"}) {
    QWidget* field = child<QWidget>(name);
    if (auto* e = qobject_cast<QLineEdit*>(field))
      e->clear();
    else
      qobject_cast<QPlainTextEdit*>(field)->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Łódź\n¶×Zeile"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The multi-line box keeps the pasted newline; the single-line field drops it. The refused
    // characters are removed in both.
    EXPECT_EQ(text(name), field == child<QWidget>("Text7") ? QStringLiteral("ód\nZeile") : QStringLiteral("ódZeile"))
        << name;
  }

  // What the window shows is what the file holds.
  fillNewLog();
  // setText goes around key-by-key typing, yet the stored City must still equal what the field
  // shows.
  child<QLineEdit>("Text10")->setText(QStringLiteral("Łódź"));
  click("Command2");
  ASSERT_TRUE(w->saved());
  LogStore saved;
  ASSERT_EQ(ReadLogFile(saved, t.logPath("neu.VKDRZ"), t.prompter, t.session.seps), ReadResult::Loaded);
  EXPECT_EQ(saved.Header.OpName, text("Text4"));
  EXPECT_EQ(saved.Header.City, text("Text10"));
  // The station box's text is saved with CRLF after each line, so "ód\nZeile" becomes
  // "ód\r\nZeile\r\n".
  EXPECT_EQ(saved.Header.Station, QStringLiteral("ód\r\nZeile\r\n"));
}

TEST_F(StationWindowTest, ImportFillsTheFields) {
  StationHeader h = Header("OE0IMP");
  h.OpName = QStringLiteral("Anna");
  h.EntryClass = kClassNewcomer;
  h.EmergencyPower = 2;
  t.writeLog("letzt.VKDRZ", h);
  WriteLastLogName(t.session, "letzt.VKDRZ");
  open(StationLogMode::NewLog);
  // Command13 imports from the log named as the last one used, which WriteLastLogName recorded
  // above.
  click("Command13");
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), QStringLiteral("OE0IMP"));
  EXPECT_EQ(child<QLineEdit>("Text4")->text(), QStringLiteral("Anna"));
  EXPECT_TRUE(child<QRadioButton>("Option2_3")->isChecked());
  EXPECT_TRUE(child<QGroupBox>("ExamFrame")->isVisible());
  EXPECT_TRUE(child<QRadioButton>("Option5_1")->isChecked());
  // The district is left unselected, although the imported header holds "WI".
  EXPECT_EQ(child<QComboBox>("Combo1")->currentIndex(), -1);
}
