#include "core/ui/qtprompter.h"
#include "core/ui/textguard.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace vk;

TEST(FileDialogFilter, NamesEachPatternOnce) {
  const struct {
    const char* pipe;
    const char* qt;
  } cases[] = {
      {"*.txt (Textdateien)|*.txt", "Textdateien (*.txt)"},
      {"*.ADI (ADIF-Datei)|*.adi|Alle Dateien(*.*)| *.*", "ADIF-Datei (*.adi);;Alle Dateien (*.*)"},
      {"*.log|*.log", "*.log"},
      {"*.LOG| *.LOG", "*.LOG"},
      {"Logdateien|*.vkdrz;*.alt", "Logdateien (*.vkdrz *.alt)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.pipe)), QString::fromUtf8(c.qt)) << c.pipe;
}

TEST(TextGuard, EveryWayIntoALineEditKeepsToTheRule) {
  QLineEdit edit;
  GuardText(&edit);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setFocus();

  // Typed, one character at a time as an input method delivers them.
  for (const QString& ch : {QStringLiteral("Ł"), QStringLiteral("ó"), QStringLiteral("¶"), QStringLiteral("d"),
                            QStringLiteral("×"), QStringLiteral("ź")})
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, ch, Qt::NoModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("ód"));

  // Pasted into the middle: the cursor stays behind what was kept.
  edit.setCursorPosition(1);
  QGuiApplication::clipboard()->setText(QStringLiteral("Ж1\r\n¶2"));
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("ó12d"));
  EXPECT_EQ(edit.cursorPosition(), 3);

  // An accent typed as a separate mark is composed into the one character the
  // file holds.
  edit.clear();
  edit.insert(QStringLiteral("o\u0301"));
  EXPECT_EQ(edit.text(), QStringLiteral("ó"));

  // Dropped text goes through the same rule.
  edit.clear();
  QMimeData mime;
  mime.setText(QStringLiteral("a¶b😀c"));
  const QPoint at = edit.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&edit, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&edit, &drop);
  EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

TEST(TextGuard, TheLengthLimitCountsWhatTheRuleKept) {
  QLineEdit edit;
  edit.setMaxLength(4);
  GuardText(&edit);
  edit.insert(QStringLiteral("¶¶Ж×ab"));
  EXPECT_EQ(edit.text(), QStringLiteral("ab"));
  // What does not fit is cut from the text just inserted, as the field's own
  // limit does.
  edit.setCursorPosition(1);
  edit.insert(QStringLiteral("123"));
  EXPECT_EQ(edit.text(), QStringLiteral("a12b"));
  EXPECT_EQ(edit.cursorPosition(), 3);
  edit.insert(QStringLiteral("9"));
  EXPECT_EQ(edit.text(), QStringLiteral("a12b"));
}

TEST(TextGuard, ACharacterRuleMapsAndDrops) {
  QComboBox combo;
  combo.setEditable(true);
  GuardText(&combo, [](QChar c) -> std::optional<QString> {
    if (c == QLatin1Char('-') || c == QLatin1Char('/'))
      return QStringLiteral("/");
    if (!c.isLetterOrNumber() || c.unicode() > 0x7F)
      return std::nullopt;
    return QString(c.toUpper());
  });
  combo.lineEdit()->insert(QStringLiteral("oe-1ä b"));
  EXPECT_EQ(combo.currentText(), QStringLiteral("OE/1B"));
}

TEST(TextGuard, AMultiLineBoxKeepsLineBreaksAndDropsTheRest) {
  QPlainTextEdit box;
  GuardText(&box);
  box.setPlainText(QStringLiteral("Zeile 1\nŁódź¶×\tx😀\nZeile 3"));
  EXPECT_EQ(box.toPlainText(), QStringLiteral("Zeile 1\nód\tx\nZeile 3"));
  box.moveCursor(QTextCursor::End);
  box.insertPlainText(QStringLiteral(" Ende€Ω"));
  EXPECT_EQ(box.toPlainText(), QStringLiteral("Zeile 1\nód\tx\nZeile 3 Ende€"));
  // The removal is one step of the undo history, not a state without text.
  EXPECT_TRUE(box.document()->isUndoAvailable());
}
