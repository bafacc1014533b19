// "Log Öffnen" on the open log after somebody else changed its file: the log is
// read again, and the QSO in the entry line (refused because of that change)
// is still there to be logged.
#include "core/logfile.h"
#include "logmgmt/ui/logmgmtextension.h"
#include "logmgmt/ui/lognewopen.h"
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Picks `name` in the log dialog as soon as it is up.
void ChooseInLogDialog(const QString& name) {
  // The timer is started before the menu action is triggered. While the log dialog runs modally,
  // the timeout keeps firing every 5 ms until the active modal widget is a LogNewOpen, and only
  // then does it act.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, name] {
    auto* dialog = qobject_cast<LogNewOpen*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    // Stopped and freed on the first tick that finds the dialog, so the file is chosen exactly
    // once; the timer has no parent and is deleted only here.
    timer->stop();
    timer->deleteLater();
    QListWidget* files = dialog->findChild<QListWidget*>(QStringLiteral("File1"));
    // The name must match exactly one list entry.
    const QList<QListWidgetItem*> items = files->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    const QPoint at = files->visualItemRect(items.first()).center();
    // The single click selects the entry, then the double click on the same point picks it.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  });
  timer->start();
}

// The extension passed to startWith is what provides the "Log Öffnen" menu action used below.
struct ReloadTest : MainWindowFixture {
  LogMgmtExtension ext;

  QString text(EntryField f) const { return form->fieldText(f); }
  // Sets the text of a line edit or an editable combo box; any other kind of widget is left
  // untouched.
  void type(EntryField f, const QString& value) {
    QWidget* w = form->field(f);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
      edit->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
      combo->setEditText(value);
  }
};

} // namespace

TEST_F(ReloadTest, TheOpenLogReadAgainKeepsTheEntryLineAnotherLogEmptiesIt) {
  // Start-up opens this log with its one QSO.
  writeLog({Qso("OE1ABC", 80, "WI", "05:10:00")});
  startWith({&ext});
  const QString path = s.currentLogPath();
  // Somebody else adds a QSO, then the operator types one.
  const QByteArray changed = ReadBytes(path) + "OE5OUT\xB6"
                                               "80\xB6WI\xB6"
                                               "01.05.2026\xB6"
                                               "05:20:00\xB6"
                                               "59\xB6"
                                               "59\xB6"
                                               "0\xB6"
                                               "SSB\xB6SSB\xB6"
                                               "0\xB6OE3ABC\xB6\xB6"
                                               "0\xB6"
                                               "3700\xB6"
                                               "0\xB6\xB6\xB6\xB6\r\n";
  // The current file bytes plus one more record are written back under the log's name in the home
  // folder, so the file no longer matches what was loaded.
  home.write(QStringLiteral("VelkaKDRZ/Logs/t.VKDRZ"), changed);
  type(EntryField::Call, QStringLiteral("OE2XYZ"));
  type(EntryField::District, QStringLiteral("WI"));
  type(EntryField::Note, QStringLiteral("Antenne 2"));
  type(EntryField::Operator, QStringLiteral("OE3OPX"));

  ChooseInLogDialog(QStringLiteral("t.VKDRZ"));
  form->menuAction(QStringLiteral("Log &Öffnen"))->trigger();
  // Two records, the one from start-up and the one added on disk, show that the file was read
  // again; the grid shows both.
  EXPECT_EQ(s.store.Records.size(), 2u);
  EXPECT_EQ(form->gridView()->model()->rowCount(), 2);
  // All four fields typed before reopening keep their values.
  EXPECT_EQ(text(EntryField::Call), QStringLiteral("OE2XYZ"));
  EXPECT_EQ(text(EntryField::District), QStringLiteral("WI"));
  EXPECT_EQ(text(EntryField::Note), QStringLiteral("Antenne 2"));
  EXPECT_EQ(text(EntryField::Operator), QStringLiteral("OE3OPX"));

  // Another log starts with an empty entry line.
  LogStore other;
  // A second log with only a header and no QSOs.
  other.Header = Header(QStringLiteral("OE3ABC"));
  home.writeText(QStringLiteral("VelkaKDRZ/Logs/u.VKDRZ"), BuildLogText(other, true));
  ChooseInLogDialog(QStringLiteral("u.VKDRZ"));
  form->menuAction(QStringLiteral("Log &Öffnen"))->trigger();
  // Opening a different log empties the entry line.
  EXPECT_EQ(s.CurrentLogName, QStringLiteral("u.VKDRZ"));
  EXPECT_EQ(text(EntryField::Call), QString());
  EXPECT_EQ(text(EntryField::Note), QString());
}
