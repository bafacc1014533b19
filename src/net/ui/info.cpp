/*
 * Builds the modal about window and fills it on demand. The constructor lays out a large bold
 * heading with the program name and version, a read-only text view, and an OK button next to a
 * mail button. load() then reads the info file into the view. Callers show the window only when
 * load() returns true.
 */
#include "net/ui/info.h"

#include "core/errorbox.h"
#include "net/infotext.h"
#include "session/session.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

Info::Info(Session& session, QString mailAuthor, OpenFileFn openUrl, QWidget* parent)
    : QDialog(parent), m_s(session), m_mailAuthor(std::move(mailAuthor)), m_openUrl(std::move(openUrl)) {
  setObjectName(QStringLiteral("Info"));
  setWindowTitle(QStringLiteral("Info"));
  setModal(true);

  m_heading = new QLabel(InfoHeading(ProgramInfo::Current()), this);
  QFont big = m_heading->font();
  // The heading is four points larger than the label's default font, so 9 pt becomes 13 pt.
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  m_heading->setFont(big);

  m_text = new QPlainTextEdit(this);
  m_text->setReadOnly(true);
  m_text->setMinimumSize(520, 300);

  m_mail = new QPushButton(QStringLiteral("eMail an QZ9VLK"), this);
  // The mail button passes a mailto address with the author's address, the fixed subject and no
  // body to the URL opener given at construction.
  connect(m_mail, &QPushButton::clicked, this, [this] { m_openUrl(MailToAddress(m_mailAuthor, AuthorMailSubject())); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->addButton(m_mail, QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_heading);
  layout->addWidget(m_text, 1);
  layout->addWidget(buttons);
}

bool Info::load() {
  QString text;
  // RunStep shows a read error in the common error box. On false the text view stays empty and the
  // caller skips exec().
  if (!RunStep(*m_s.prompter, [&] { text = ReadInfoText(m_s.folders.infoFile()); }))
    return false;
  m_text->setPlainText(text);
  return true;
}

} // namespace vk
