#pragma once

#include "core/programinfo.h"

#include <QString>

namespace vk {

// The about window's contents: "VelkaKDRZ v1.0.0" above the text of "Info.txt".
QString InfoHeading(const ProgramInfo& program);

// The text of the data folder's "Info.txt" (Windows-1252). A missing or
// unreadable file raises the error the common error box shows.
QString ReadInfoText(const QString& path);

// "mailto:" + address + "?subject=" + subject, then "&body=" + body when one is
// given: what the button "eMail an QZ9VLK" hands to the desktop's mail program.
QString MailToAddress(const QString& address, const QString& subject, const QString& body = {});

// The subject of a mail to the author.
inline QString AuthorMailSubject() { return QStringLiteral("Kontodaten Frage Kommentar"); }

} // namespace vk
