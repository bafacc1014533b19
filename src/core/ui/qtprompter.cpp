/*
 * Shows the program's questions and pickers as Qt dialogs. Message boxes get fixed German button
 * captions, and the clicked button is mapped back to an Answer. Every dialog is parented to the
 * active window. The busy depth that setBusy counts is shared with message, which lifts the wait
 * cursor while a box is open. QtFileFilter turns the pipe-separated filters of openFile and
 * saveFile into Qt's ";;" form.
 */
#include "core/ui/qtprompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace vk {

namespace {

// Icon::None, and any value the switch does not name, gives a box without an icon.
QMessageBox::Icon ToQt(Icon icon) {
  switch (icon) {
  case Icon::Information:
    return QMessageBox::Information;
  case Icon::Question:
    return QMessageBox::Question;
  case Icon::Warning:
    return QMessageBox::Warning;
  case Icon::Critical:
    return QMessageBox::Critical;
  case Icon::None:
    break;
  }
  return QMessageBox::NoIcon;
}

} // namespace

// QApplication::activeWindow() is null while no window of the application is active, so dialogs
// then open without a parent.
QWidget* QtPrompter::parent() const { return QApplication::activeWindow(); }

Answer QtPrompter::message(const QString& text, Icon icon, Buttons buttons, DefaultButton defaultButton,
                           const QString& title) {
  QMessageBox box(ToQt(icon), title.isEmpty() ? m_title : title, text, QMessageBox::NoButton, parent());
  struct B {
    QString caption;
    Answer answer;
    QMessageBox::ButtonRole role;
  };
  // Index i of this list matches index i of pushButtons, so the clicked button maps back to its
  // answer. The last entry is both the escape button and the fallback answer.
  QList<B> set;
  switch (buttons) {
  case Buttons::Ok:
    set = {{QStringLiteral("OK"), Answer::Ok, QMessageBox::AcceptRole}};
    break;
  case Buttons::OkCancel:
    set = {{QStringLiteral("OK"), Answer::Ok, QMessageBox::AcceptRole},
           {QStringLiteral("Abbrechen"), Answer::Cancel, QMessageBox::RejectRole}};
    break;
  case Buttons::YesNo:
    set = {{QStringLiteral("&Ja"), Answer::Yes, QMessageBox::YesRole},
           {QStringLiteral("&Nein"), Answer::No, QMessageBox::NoRole}};
    break;
  case Buttons::YesNoCancel:
    set = {{QStringLiteral("&Ja"), Answer::Yes, QMessageBox::YesRole},
           {QStringLiteral("&Nein"), Answer::No, QMessageBox::NoRole},
           {QStringLiteral("Abbrechen"), Answer::Cancel, QMessageBox::RejectRole}};
    break;
  case Buttons::RetryCancel:
    set = {{QStringLiteral("&Wiederholen"), Answer::Retry, QMessageBox::AcceptRole},
           {QStringLiteral("Abbrechen"), Answer::Cancel, QMessageBox::RejectRole}};
    break;
  }
  QList<QPushButton*> pushButtons;
  for (const B& b : set)
    pushButtons << box.addButton(b.caption, b.role);
  // First gives 0, Second gives 1, and anything else gives 2. An index past the buttons shown,
  // such as 2 with OkCancel, leaves Qt's own default in place.
  const int def = defaultButton == DefaultButton::First ? 0 : defaultButton == DefaultButton::Second ? 1 : 2;
  if (def < pushButtons.size())
    box.setDefaultButton(pushButtons[def]);
  // Escape answers with the last button (Cancel or No), or OK alone.
  box.setEscapeButton(pushButtons.back());
  // The wait cursor is lifted so the operator sees a normal pointer over the box. m_busyDepth
  // stays unchanged, so the cursor comes back exactly when the box closes.
  const bool wasBusy = m_busyDepth > 0;
  if (wasBusy)
    QApplication::restoreOverrideCursor();
  box.exec();
  if (wasBusy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  for (qsizetype i = 0; i < pushButtons.size(); ++i)
    if (box.clickedButton() == pushButtons[i])
      return set[i].answer;
  // If no listed button was clicked, the answer is the one of the last entry.
  return set.back().answer;
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& title, const QString& defaultText) {
  QInputDialog dlg(parent());
  dlg.setWindowTitle(title.isEmpty() ? m_title : title);
  dlg.setLabelText(prompt);
  dlg.setTextValue(defaultText);
  dlg.setOkButtonText(QStringLiteral("OK"));
  dlg.setCancelButtonText(QStringLiteral("Abbrechen"));
  if (dlg.exec() != QDialog::Accepted)
    return std::nullopt;
  return dlg.textValue();
}

// initial is an RGB value, and a negative one starts the dialog on white. The result drops the
// alpha byte, so a pure red comes back as 0xFF0000, and a cancel returns -1.
int QtPrompter::chooseColour(int initial, bool) {
  // Qt's colour dialog always shows its custom-colour part.
  const QColor c = QColorDialog::getColor(initial >= 0 ? QColor::fromRgb(QRgb(initial)) : QColor(Qt::white), parent());
  if (!c.isValid())
    return -1;
  return int(c.rgb() & 0xFFFFFF);
}

QString QtPrompter::browseFolder(const QString& title, const QString& startFolder) {
  return QFileDialog::getExistingDirectory(parent(), title, startFolder);
}

// Takes pairs of description and pattern. For example, "Textdateien (*.txt)|*.txt;*.log" gives the
// pattern "*.txt *.log". Its description loses the "*.txt" it names and then its parentheses,
// which leaves "Textdateien (*.txt *.log)".
QString QtFileFilter(const QString& pipeFilter) {
  const QStringList parts = pipeFilter.split(QLatin1Char('|'));
  QStringList filters;
  // A trailing description without a pattern is ignored.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    pattern = pattern.simplified();
    // A description that already names its pattern ("*.txt (Textdateien)",
    // "Alle Dateien(*.*)") keeps only its words; the dialog adds the pattern.
    QString description = parts[i];
    bool named = false;
    for (const QString& p : pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (description.contains(p, Qt::CaseInsensitive)) {
        description.remove(p, Qt::CaseInsensitive);
        named = true;
      }
    if (named)
      description.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    description = description.simplified();
    // A description that was nothing but its pattern becomes the bare pattern.
    filters << (description.isEmpty() ? pattern : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

QString QtPrompter::openFile(const QString& filter, const QString& initialFolder, const QString& title) {
  return QFileDialog::getOpenFileName(parent(), title, initialFolder, QtFileFilter(filter));
}

QString QtPrompter::saveFile(const QString& filter, const QString& initialFolder, const QString& title,
                             const QString& defaultName) {
  // With a default name, the dialog starts on that file inside the folder.
  const QString start = defaultName.isEmpty() ? initialFolder : initialFolder + QLatin1Char('/') + defaultName;
  return QFileDialog::getSaveFileName(parent(), title, start, QtFileFilter(filter));
}

void QtPrompter::beep() { QApplication::beep(); }

// Calls nest: only the first "on" sets the wait cursor and only the matching last "off" removes
// it. An "off" at depth zero is ignored, so the cursor stack never underflows.
void QtPrompter::setBusy(bool on) {
  if (on) {
    if (m_busyDepth++ == 0)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (m_busyDepth > 0) {
    if (--m_busyDepth == 0)
      QApplication::restoreOverrideCursor();
  }
}

void InstallGermanTranslation() {
  // The translator is static because installTranslator keeps only its address. If loading fails,
  // nothing is installed.
  static QTranslator translator;
  if (translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&translator);
}

} // namespace vk
