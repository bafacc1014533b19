#pragma once

#include "core/prompter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace vk {

// Opens a written file with the desktop's program for it (the window side
// passes the shell; tests pass a recorder).
using OpenFileFn = std::function<void(const QString& path)>;

// Lines of a text file as its bytes: Windows-1252, every line ended by CR LF.
QByteArray TextFileBytes(const QStringList& lines);

// Whether a chosen file name ends in `extension` (".log"), compared without
// regard to case; if not, the name with `appended` (".LOG") added.
QString WithExtension(const QString& chosen, const QString& extension, const QString& appended);

// Appends `call` to `calls` unless it is empty or already listed.
void AddDistinctCall(QStringList& calls, const QString& call);

// "Datei gespeichert unter", the path, an empty line, the question to open it.
QString SavedFileQuestion(const QString& path);

// Writes the lines as a text file under the common error box and asks whether
// to open it. A path that names an open log is refused with a message. Returns
// false when nothing was written.
bool WriteTextAndOffer(Prompter& prompter, const QString& path, const std::function<QStringList()>& build,
                       const OpenFileFn& open);

} // namespace vk
