#pragma once

#include "core/settingsfile.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vk {

// One used line of the update list "VKDRZUpd.txt": file|version|date|size|md5|info.
struct UpdateListEntry {
  QString fileName; // as in the list (blanks around it are trimmed for use)
  int version = 0;
  QString date;     // "ddmmyyyy"
  int size = 0;     // bytes
  QString checksum; // 32 hex digits, either case
  QString info;

  // The trimmed file name, the name the file is downloaded and installed under.
  QString file() const { return fileName.trimmed(); }
};

// The result of reading the list: the entries in list order, and the lines
// that were refused because they name no plain file.
struct UpdateList {
  std::vector<UpdateListEntry> entries;
  QStringList refusedNames;
};

// The list's name in the temporary folder and on the server.
inline QString UpdateListFileName() { return QStringLiteral("VKDRZUpd.txt"); }

// Whether a line is used: longer than 10 characters after trimming blanks, and
// not starting with ";", ":" or "'" (comment lines).
bool IsUsedUpdateLine(const QString& line);

// True for a plain file name: not empty, no "/" or "\", not "." or "..", no
// control character. Only such a name is used as a path.
bool IsPlainFileName(const QString& name);

// Reads one used line. Fewer than six fields raise VkError ("Index außerhalb des
// gültigen Bereichs"); a version or size that is no number raises "Typen
// unverträglich", a number beyond the 32-bit range "Überlauf". A line whose name
// is not plain comes back as nullopt.
std::optional<UpdateListEntry> ParseUpdateLine(const QString& line);

// Reads the whole list (Windows-1252, lines ended by CR LF or LF). Raises
// VkError at the first bad line.
UpdateList ParseUpdateList(const QByteArray& bytes);

// The message for a refused line.
QString UpdateNameRefusedText(const QString& name);

// "999 Bytes", "1.00 KB", "1.50 MB", with the given decimal separator.
QString UpdateSizeText(qint64 size, QChar decimalSeparator);
// "01022012" -> "01" sep "02" sep "2012".
QString UpdateDateText(const QString& date, QChar dateSeparator);
// The five lines of an offered file's check box, separated by CR LF.
QString UpdateCheckBoxCaption(const UpdateListEntry& e, QChar decimalSeparator, QChar dateSeparator);

// The installed version of a file: section = file name in upper case, key
// "Version"; 0 when missing.
int InstalledVersion(const SettingsFile& settings, const QString& fileName);

// Indices of the entries newer than their installed version, in list order.
std::vector<int> OfferedEntries(const std::vector<UpdateListEntry>& entries, const SettingsFile& settings);

} // namespace vk
