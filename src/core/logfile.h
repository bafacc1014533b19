#pragma once

#include "core/filewrite.h"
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

// The message when the log file was changed by somebody else since the program
// read or wrote it.
QString LogChangedOnDiskText(const QString& path);

// Write-through save of the store's text to its file under the common error box.
// Writes nothing when the file on disk is no longer what the store last read or
// wrote (another program changed it): says so and returns false. Returns false
// when the user cancelled too.
bool SaveLog(LogStore& store, Prompter& prompter);

} // namespace vk
