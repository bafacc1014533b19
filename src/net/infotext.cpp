/*
 * Builds the texts of the about window: a heading made of the program name and version, the info
 * file decoded from Windows-1252 with CR LF turned into LF, and a mailto address. A missing or
 * unopenable file raises a VkError with its own reason.
 */
#include "net/infotext.h"

#include "core/codepage.h"
#include "core/vkerror.h"

#include <QFile>

namespace vk {

QString InfoHeading(const ProgramInfo& program) { return program.name + QStringLiteral(" v") + program.version(); }

QString ReadInfoText(const QString& path) {
  QFile f(path);
  // Existence is tested before opening, so a missing file and a refused one give different
  // messages.
  if (!f.exists())
    throw VkError(QStringLiteral("Datei nicht gefunden"));
  if (!f.open(QIODevice::ReadOnly))
    throw VkError(QStringLiteral("Zugriff verweigert"));
  return FromCp1252(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString MailToAddress(const QString& address, const QString& subject, const QString& body) {
  // Address, subject and body are appended as they are.
  QString url = QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject;
  if (!body.isEmpty())
    url += QStringLiteral("&body=") + body;
  return url;
}

} // namespace vk
