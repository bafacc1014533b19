// The way subsystems plug into the main window: commands bound by caption,
// secondary windows toggled, reopened and closed by the frame.
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A subsystem with one command, one checkable command, "&Bearbeiten" and the
// call-check window.
struct TestExtension : MainWindowExtension {
  // runs and edits count how often the two plain commands ran; created counts how often the window
  // was built.
  int runs = 0;
  int edits = 0;
  bool flag = false;
  int created = 0;
  QStringList calls;
  MainWindowHost* host = nullptr;

  void attach(MainWindowHost& h) override {
    host = &h;
    h.addCommand({QStringLiteral("&Regeln"), [this] { ++runs; }, {}, {}, {}, {}});
    h.addCommand(
        {QStringLiteral("Eingesendete Logs Anzeigen"), [this] { flag = !flag; }, {}, {}, [this] { return flag; }, {}});
    h.addCommand({QStringLiteral("&Bearbeiten"), [this] { ++edits; }, {}, {}, {}, {}});
    SecondaryWindow window;
    window.id = WindowId::LogTracker;
    // create runs each time the window is opened, not once per start.
    window.create = [this] {
      ++created;
      auto* w = new QWidget;
      w->setWindowTitle(QStringLiteral("Check"));
      return w;
    };
    h.addWindow(window);
    // Every change of the call text is recorded, as the form reports it.
    QObject::connect(&h, &MainWindowHost::callTextChanged, &h, [this](const QString& t) { calls << t; });
  }
};

struct ExtensionTest : MainWindowFixture {
  TestExtension ext;

  ExtensionTest() { writeLog({Qso("OE1ABC", 80, "WI", "05:10:00")}); }
  void start() { startWith({&ext}); }
};

} // namespace

// Commands are bound to menu entries by caption, and entries with no bound command stay disabled.
TEST_F(ExtensionTest, BoundCommandsRunAndUnboundEntriesStayDisabled) {
  start();
  QAction* rules = form->menuAction(QStringLiteral("&Regeln"));
  ASSERT_TRUE(rules && rules->isEnabled());
  rules->trigger();
  EXPECT_EQ(ext.runs, 1);
  EXPECT_FALSE(form->menuAction(QStringLiteral("&Info"))->isEnabled());
  EXPECT_FALSE(form->menuAction(QStringLiteral("Multiplikatoren &Tabelle"))->isEnabled());

  // A double click on a row runs "&Bearbeiten".
  QTableView* view = form->gridView();
  // Double-clicking any cell of a row runs the command bound to "&Bearbeiten".
  emit view->doubleClicked(view->model()->index(0, 3));
  EXPECT_EQ(ext.edits, 1);
}

TEST_F(ExtensionTest, ACheckedCommandShowsItsState) {
  start();
  QAction* countdown = form->menuAction(QStringLiteral("Eingesendete Logs Anzeigen"));
  countdown->trigger();
  EXPECT_TRUE(ext.flag);
  EXPECT_TRUE(countdown->isChecked());
  countdown->trigger();
  EXPECT_FALSE(countdown->isChecked());
}

TEST_F(ExtensionTest, WindowToggleKeepsTheFocusAndIsReopenedAtStart) {
  start();
  // The frame adds the toggle "Rufzeichen &Check" on F9 for the LogTracker window. Opening it
  // leaves the focus in the call field.
  QAction* toggle = form->menuAction(QStringLiteral("Rufzeichen &Check"));
  ASSERT_TRUE(toggle->isEnabled());
  EXPECT_EQ(toggle->shortcut(), QKeySequence(Qt::Key_F9));
  toggle->trigger();
  ASSERT_NE(form->secondaryWindow(WindowId::LogTracker), nullptr);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_TRUE(form->field(EntryField::Call)->hasFocus());

  // Closed by the user: the mark goes.
  form->secondaryWindow(WindowId::LogTracker)->close();
  // Processing events lets the close be handled before the checks.
  QApplication::processEvents();
  EXPECT_EQ(form->secondaryWindow(WindowId::LogTracker), nullptr);
  EXPECT_FALSE(toggle->isChecked());

  // Open at exit: written as -1 and shown again at the next start.
  toggle->trigger();
  form->close();
  // A window open at exit is saved as -1 under "Einstellungen"; the other window's key, not open,
  // reads 0.
  EXPECT_EQ(s.settings.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("LogTracker")), -1);
  EXPECT_EQ(s.settings.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("DBLog")), 0);
  // Destroying the form before the restart lets the next start read the saved state afresh.
  form.reset();
  start();
  EXPECT_NE(form->secondaryWindow(WindowId::LogTracker), nullptr);
  // Three builds: the first toggle, the toggle before exit, and the reopening at start.
  EXPECT_EQ(ext.created, 3);
}

TEST_F(ExtensionTest, TypingReachesTheExtensions) {
  start();
  auto* call = qobject_cast<QLineEdit*>(form->field(EntryField::Call));
  call->clear();
  call->setFocus();
  QTest::keyClicks(call, QStringLiteral("oe1"));
  // Lower-case keys reach the extension upper-cased.
  EXPECT_EQ(ext.calls.last(), QStringLiteral("OE1"));
  // The host writes into the form's entry field on behalf of the extension.
  ext.host->setEntryText(EntryField::District, QStringLiteral("WI"));
  EXPECT_EQ(form->fieldText(EntryField::District), QStringLiteral("WI"));
}

// F1 opens the manual with the desktop's PDF viewer; without one it says where
// the manual lies instead of doing nothing visible.
TEST_F(ExtensionTest, F1OpensTheManualOrSaysWhereItIsWithoutAViewer) {
  // The manual is written into the test home so helpFile() points at an existing file.
  home.write(QStringLiteral("VelkaKDRZ/VKDRZHilfe.pdf"), "%PDF-1.4\n%%EOF\n");
  QStringList opened;
  bool viewer = true;
  services.openUrl = [&](const QString& path) { opened << path; };
  services.hasPdfViewer = [&] { return viewer; };
  startWith({});
  QAction* help = form->menuAction(QStringLiteral("&Anleitung als pdf"));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
  help->trigger();
  EXPECT_EQ(opened, QStringList{s.folders.helpFile()});

  viewer = false;
  prompter.expect(QStringLiteral("Die Anleitung kann nicht angezeigt werden: Es ist kein Programm zum Anzeigen von "
                                 "PDF-Dateien eingerichtet.\n\nDie Anleitung liegt in:\n") +
                      s.folders.helpFile(),
                  Answer::Ok, Icon::Information, Buttons::Ok);
  // With no viewer, a message box with the manual's path is shown and openUrl is not called again.
  help->trigger();
  EXPECT_TRUE(prompter.allShown());
  EXPECT_EQ(opened.size(), 1);
}
