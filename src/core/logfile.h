#pragma once

#include "core/logstore.h"
#include "core/prompter.h"
#include "core/separators.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace vk {

// The first line of a log file (ignored by the reader).
QString CreatorLine(int year);

// Builds the complete file text from header and records, skipping records
// marked for deletion; with rebuildIndex the call index is rebuilt on the way.
// Stores the text in the store and returns it.
QString BuildLogText(LogStore& store, bool rebuildIndex, int year = QDate::currentDate().year());

enum class ReadResult { Loaded, Refused, Cancelled };

// The refusal message for a file that is no log.
QString RefusedLogText(const QString& path);

// Replaces the store with the contents of the log file. A refused file shows
// the refusal message; a read or conversion error the common error box (Cancel
// gives Cancelled without further message). On anything but Loaded the header is
// at its defaults and the index "¶".
ReadResult ReadLogFile(LogStore& store, const QString& path, Prompter& prompter, const DateTimeSeparators& seps);

// Same, from bytes already read (no file access; refusal without message).
// `path` only names the file in error messages.
ReadResult ParseLogBytes(LogStore& store, QByteArray bytes, Prompter& prompter, const DateTimeSeparators& seps,
                         const QString& path = {});

// An error description with the file and the line it was found in.
QString ErrorInLine(const QString& description, const QString& path, int line);

// The line number (from 1) of the file line the reader takes the record with
// the given index from; 0 when there is none.
int FileLineOfRecord(const QByteArray& bytes, int index);

// Writes the bytes as the whole content of the file: a temporary file in the same
// folder (the file's name and a dot and six letters or digits), written out to
// the disk and renamed over the old one only when every write succeeded, so the
// old file stays whole when anything fails (a full disk included). Returns the
// reason (German, for a message) when it failed.
std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The same; throws VkError naming the file and the reason.
void SaveFileAtomically(const QString& path, const QByteArray& bytes);

// The whole content of a file; throws VkError naming the file and the reason
// when it cannot be opened or read.
QByteArray ReadFileBytes(const QString& path);

// The suffix of the temporary files the atomic write makes, as a regular
// expression, for removing those a killed program left behind.
QString TempFileSuffixPattern();

// Removes the temporary files of `path` that a save interrupted between writing
// and renaming left behind (the open log's, when it is opened). Returns how many.
int RemoveLeftoverTempFiles(const QString& path);

// The German description of a system error number ("Der Datenträger ist voll"
// for a full disk).
QString FileErrorReason(int errnum);

// Write-through save of the store's text to its file under the common error box.
// Returns false when the user cancelled.
bool SaveLog(const LogStore& store, Prompter& prompter);

} // namespace vk
