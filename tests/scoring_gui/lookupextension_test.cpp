// The call check and the partial-callsign lookup in the real main window:
// typing, band changes, the double click, acceptance and the grid's current row.
#include "scoring/ui/dblog.h"
#include "scoring/ui/logtracker.h"
#include "scoring/ui/lookupextension.h"
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Runs the real main window with a LookupExtension over a log of three QSOs: OE3KLM on 80 m CW and
// on 40 m SSB, both in the morning, and OE1XYZ on 80 m CW in the afternoon.
struct LookupExtensionTest : MainWindowFixture {
  LookupExtension ext;

  LookupExtensionTest() {
    setting(QStringLiteral("Mode"), QStringLiteral("1")); // CW
    setting(QStringLiteral("Band"), QStringLiteral("1")); // 80m
    writeLog({Qso("OE3KLM", 80, "KR", "05:30:00", "CW"), Qso("OE3KLM", 40, "ME", "05:40:00", "SSB"),
              Qso("OE1XYZ", 80, "WI", "14:10:00", "CW")});
    // The backup hook does nothing, so logging a QSO below has no effect through it.
    services.automaticBackup = [](Session&) {};
  }

  // The extension is handed over when the window starts. The call field gets the keyboard only
  // once the form exists, so each test begins with typing going there.
  void start() {
    startWith({&ext});
    form->field(EntryField::Call)->setFocus();
  }

  QWidget* callField() const { return form->field(EntryField::Call); }
  // Whether the keyboard is in the callsign field of the active main window.
  bool keyboardInCallField() const {
    // The short wait lets pending activation and focus events arrive before the check.
    QTest::qWait(20);
    return QApplication::activeWindow() == form.get() && QApplication::focusWidget() == callField();
  }
  // Types into whatever has the keyboard, as the operator does.
  static void typeKeys(const char* text) { QTest::keyClicks(QApplication::focusWidget(), QLatin1String(text)); }
  // qobject_cast gives nullptr both when the window is not open and when it has another type, so
  // callers assert on the result.
  template <typename W> W* window(WindowId id) const { return qobject_cast<W*>(form->secondaryWindow(id)); }
  // Polls for up to about 100 ms (50 waits of 2 ms) until the refresh has run, and does not fail
  // if it is still pending.
  template <typename W> static void settle(W* w) {
    for (int i = 0; i < 50 && w->refreshPending(); ++i)
      QTest::qWait(2);
  }
  static std::string cells(DBLog* w) {
    QStringList out;
    // Colour values keep red in the lowest byte, so the worked value is split back into red, green
    // and blue; 255 gives pure red.
    const QColor worked(w->colours().worked & 0xFF, (w->colours().worked >> 8) & 0xFF, w->colours().worked >> 16);
    // Cells are read row by row, left to right. Positions without an item are skipped, and the
    // rest are joined with '|'.
    for (int r = 0; r < w->grid()->rowCount(); ++r)
      for (int c = 0; c < w->grid()->columnCount(); ++c)
        if (QTableWidgetItem* item = w->grid()->item(r, c))
          out << item->text() + (item->foreground().color() == worked ? QStringLiteral("=w") : QStringLiteral("=n"));
    return out.join(QLatin1Char('|')).toStdString();
  }
};

} // namespace

TEST_F(LookupExtensionTest, TypingFillsTheLookupWhileTheKeyboardStaysInTheEntryLine) {
  start();
  QAction* checkToggle = form->menuAction(QStringLiteral("Rufzeichen &Check"));
  QAction* lookupToggle = form->menuAction(QStringLiteral("&Teilrufzeichen"));
  ASSERT_TRUE(checkToggle && lookupToggle);
  EXPECT_EQ(checkToggle->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(lookupToggle->shortcut(), QKeySequence(Qt::Key_F12));
  checkToggle->trigger();
  lookupToggle->trigger();
  auto* tracker = window<LogTracker>(WindowId::LogTracker);
  auto* lookup = window<DBLog>(WindowId::DBLog);
  ASSERT_TRUE(tracker && lookup);
  EXPECT_TRUE(keyboardInCallField());

  // Each keystroke goes to the callsign field and the lookup follows at once.
  const struct {
    const char* keys;
    const char* cells;
  } typing[] = {
      {"OE3", ""},
      {"K", "OE3KLM  (KR)=w|OE3KLM  (ME)=n"}, // 80m CW in the morning like now: worked
      {"L", "OE3KLM  (KR)=w|OE3KLM  (ME)=n"},
      {"X", ""},
  };
  // Only the KR match is worked: that QSO was on 80 m CW in the morning, as the session is set,
  // while the ME one was 40 m SSB. After OE3KLX nothing matches.
  for (const auto& t : typing) {
    ASSERT_TRUE(keyboardInCallField()) << t.keys;
    typeKeys(t.keys);
    settle(lookup);
    EXPECT_EQ(cells(lookup), t.cells) << t.keys;
    EXPECT_TRUE(keyboardInCallField()) << t.keys;
  }
  // Every keystroke reached the call field and none reached the lookup.
  EXPECT_EQ(form->fieldText(EntryField::Call), QStringLiteral("OE3KLX"));

  // Back to three characters: the main window empties the grid at once.
  for (int i = 0; i < 2; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  settle(lookup);
  EXPECT_EQ(cells(lookup), "OE3KLM  (KR)=w|OE3KLM  (ME)=n");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  // This is checked before settling: the grid is empty as soon as the field is down to OE3,
  // without waiting for the lookup's refresh.
  EXPECT_EQ(lookup->grid()->rowCount(), 0);
  settle(lookup);
  EXPECT_EQ(cells(lookup), "");
  typeKeys("K");
  settle(lookup);

  // Another band: the same calls, now not worked there.
  form->host().chooseBand(0);
  settle(lookup);
  EXPECT_EQ(cells(lookup), "OE3KLM  (KR)=n|OE3KLM  (ME)=n");
  EXPECT_TRUE(lookup->windowTitle().endsWith(QStringLiteral("40m CW")));
  form->host().chooseBand(1);
  settle(lookup);
  EXPECT_TRUE(keyboardInCallField());

  // Enter logs the QSO; the call check follows it.
  for (int i = 0; i < 2; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  typeKeys("1XYZ");
  settle(lookup);
  EXPECT_EQ(cells(lookup), "OE1XYZ  (WI)=n");
  qobject_cast<QComboBox*>(form->field(EntryField::District))->setEditText(QStringLiteral("WI"));
  ASSERT_TRUE(keyboardInCallField());
  // Return with the district set logs a fourth record, and the call check then shows the current
  // record.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(s.store.Records.size(), 4u);
  EXPECT_EQ(s.store.Records[3].Call, QStringLiteral("OE1XYZ"));
  settle(tracker);
  EXPECT_TRUE(keyboardInCallField());
  const int current = form->host().currentRecord();
  ASSERT_GE(current, 0);
  EXPECT_EQ(tracker->windowTitle(), QStringLiteral("Check   ") + s.store.Records[size_t(current)].Call);
  tracker->close();
  lookup->close();
}

TEST_F(LookupExtensionTest, DoubleClickCompletesTheEntryLine) {
  start();
  form->menuAction(QStringLiteral("&Teilrufzeichen"))->trigger();
  auto* lookup = window<DBLog>(WindowId::DBLog);
  ASSERT_NE(lookup, nullptr);
  typeKeys("OE3KL");
  settle(lookup);
  ASSERT_EQ(cells(lookup), "OE3KLM  (KR)=w|OE3KLM  (ME)=n");

  // The operator clicks into the lookup: it has the keyboard until the double click.
  lookup->activateWindow();
  QTableWidget* g = lookup->grid();
  // Column 1 of row 0 holds the second match, so the district handed on is ME, not KR.
  const QPoint at = g->visualRect(g->model()->index(0, 1)).center();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(form->fieldText(EntryField::Call), QStringLiteral("OE3KLM"));
  EXPECT_EQ(form->fieldText(EntryField::District), QStringLiteral("ME"));
  EXPECT_TRUE(keyboardInCallField());
  lookup->close();
}

TEST_F(LookupExtensionTest, CallCheckFollowsTheSelectedRow) {
  start();
  form->menuAction(QStringLiteral("Rufzeichen &Check"))->trigger();
  auto* tracker = window<LogTracker>(WindowId::LogTracker);
  ASSERT_NE(tracker, nullptr);
  QTableView* view = form->gridView();
  // The expected cells are chosen by the call of the current record, not by row number, so the
  // test holds whatever order the grid shows. Cell rows are 40 m, 80 m and 30 m; the columns are
  // SSB and CW in the morning, then SSB and CW in the afternoon.
  for (int row = 0; row < 3; ++row) {
    view->selectRow(row);
    settle(tracker);
    const int record = form->host().currentRecord();
    ASSERT_GE(record, 0);
    const QString call = s.store.Records[size_t(record)].Call;
    EXPECT_EQ(tracker->windowTitle(), QStringLiteral("Check   ") + call);
    CallCheckCells expected{};
    if (call == QLatin1String("OE3KLM")) {
      expected[1][1] = true; // 80m CW morning
      expected[0][0] = true; // 40m SSB morning
    } else {
      expected[1][3] = true; // 80m CW afternoon
    }
    EXPECT_EQ(tracker->shownCells(), expected) << call.toStdString();
  }
  EXPECT_TRUE(keyboardInCallField());
  tracker->close();
}
