#pragma once

#include "core/textfile.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vk {

class Session;

// The about window: the program's name and version above the text of the data
// folder's "Info.txt", and a button that writes a mail to the author.
class Info final : public QDialog {
  Q_OBJECT
public:
  Info(Session& session, QString mailAuthor, OpenFileFn openUrl, QWidget* parent = nullptr);

  // Reads "Info.txt" under the common error box. False when it could not be
  // read and the operator cancelled: the window is not shown then.
  bool load();

  QLabel* heading() const { return m_heading; }
  QPlainTextEdit* text() const { return m_text; }
  QPushButton* mailButton() const { return m_mail; }

private:
  Session& m_s;
  QString m_mailAuthor;
  OpenFileFn m_openUrl;
  QLabel* m_heading;
  QPlainTextEdit* m_text;
  QPushButton* m_mail;
};

} // namespace vk
