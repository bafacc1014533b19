/*
 * Puts the logging program into the per-user folder from a cabinet archive beside the starter,
 * then starts it. RunStarter loops: when the program file is there and no upgrade is due, it
 * starts it. Otherwise it extracts the files the file list names, keeps those the user has in a
 * newer version, records the package version of each written file in the settings file, and checks
 * again.
 */
#include "starter/starter.h"

#include "core/datafolder.h"
#include "core/errorbox.h"
#include "core/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace vk {

// The per-user folder is the data home plus "VelkaKDRZ/" and ends in a slash, which the folder +
// name test in ExtractFromCabinet needs.
StarterPaths StarterPaths::For(const QString& starterPath, const QString& dataHome) {
  StarterPaths p;
  const QFileInfo info(starterPath);
  p.programFolder = WithTrailingSlash(info.absolutePath().trimmed());
  p.starterName = info.completeBaseName();
  p.BenutzerPath = WithTrailingSlash(dataHome) + QStringLiteral("VelkaKDRZ/");
  return p;
}

QString StarterFailedText() {
  return QStringLiteral("VelkaKDRZ kann nicht gestartet werden.\r\n"
                        "Bitte das Programm neu installieren oder den Autor (QZ9VLK) über die Webseite des "
                        "Contests verständigen.");
}

namespace {

struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

// Restores the working folder when extraction is done.
class InFolder {
public:
  // Changes the process-wide working folder. The destructor switches back even when the change
  // failed, and ok() tells whether relative names now resolve against folder.
  explicit InFolder(const QString& folder) : m_old(QDir::currentPath()) { m_ok = QDir::setCurrent(folder); }
  ~InFolder() { QDir::setCurrent(m_old); }
  bool ok() const { return m_ok; }

private:
  QString m_old;
  bool m_ok;
};

// Prefers the UTF-8 name and falls back to the local 8-bit one. Backslashes become slashes, so
// "DATA\A.TXT" matches a list entry "DATA/A.TXT".
QString EntryName(archive_entry* e) {
  const char* utf8 = archive_entry_pathname_utf8(e);
  QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(e));
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return name;
}

bool Named(const QStringList& wanted, const QString& name) {
  for (const QString& w : wanted) {
    QString n = w.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.compare(name, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

} // namespace

// Returns how many entries were fully written from a ':'-separated line such as "A.TXT:B.TXT". It
// returns 0 when the line names nothing, the archive does not open or the folder cannot be
// entered.
int ExtractFromCabinet(const QString& archivePath, const QString& folder, const QString& line,
                       const QStringList& keepIfPresent, QStringList* writtenNames) {
  const QStringList wanted = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  if (wanted.isEmpty())
    return 0;
  std::unique_ptr<archive, ReadDeleter> in(archive_read_new());
  archive_read_support_format_cab(in.get());
  if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
    return 0;
  // Relative names are resolved against the per-user folder; the secure flags
  // refuse "..", absolute paths and anything reached through a link.
  InFolder inFolder(folder);
  if (!inFolder.ok())
    return 0;
  std::unique_ptr<archive, WriteDeleter> out(archive_write_disk_new());
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_UNLINK);
  int written = 0;
  archive_entry* entry = nullptr;
  while (archive_read_next_header(in.get(), &entry) == ARCHIVE_OK) {
    const QString name = EntryName(entry);
    if (!Named(wanted, name))
      continue;
    if (archive_entry_filetype(entry) != AE_IFREG)
      continue;
    // A kept file is skipped only when it already exists, so a missing one is still extracted.
    // folder must end in a slash here.
    if (Named(keepIfPresent, name) && QFileInfo::exists(folder + name))
      continue;
    const QByteArray local = QFile::encodeName(name);
    archive_entry_set_pathname(entry, local.constData());
    // Every file is written as 0644; RunStarter adds the program's execute bits afterwards.
    archive_entry_set_perm(entry, 0644);
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
      continue;
    const void* buf = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int r = ARCHIVE_OK;
    while ((r = archive_read_data_block(in.get(), &buf, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(out.get(), buf, size, offset) != ARCHIVE_OK) {
        r = ARCHIVE_FATAL;
        break;
      }
    }
    // An entry counts only when its data were read to the end and its write finished; a failed
    // write leaves it uncounted.
    if (archive_write_finish_entry(out.get()) == ARCHIVE_OK && r == ARCHIVE_EOF) {
      ++written;
      if (writtenNames)
        *writtenNames << name;
    }
  }
  return written;
}

namespace {
const QString kStarterSection = QStringLiteral("STARTER");
const QString kVersionKey = QStringLiteral("Version");
} // namespace

// Returns 0 without a settings file; otherwise the larger of the version recorded for the program
// file and the starter's own record.
int UserCopyVersion(const SettingsFile& settings) {
  if (!settings.exists())
    return 0;
  return std::max(settings.ReadNumber(QStringLiteral("VELKAKDRZ.EXE"), kVersionKey),
                  settings.ReadNumber(kStarterSection, kVersionKey));
}

// The settings file is always kept. For example, a data file recorded as version 7 against a
// package version of 5 is kept, while one recorded as 5 or lower is overwritten.
QStringList FilesToKeep(const SettingsFile& settings, int packageVersion) {
  QStringList keep{QFileInfo(settings.path()).fileName()};
  if (!settings.exists())
    return keep;
  const QString folder = QFileInfo(settings.path()).absolutePath();
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    if (name.endsWith(QStringLiteral(".INI"), Qt::CaseInsensitive))
      continue;
    // The program file follows the copy's version as a whole, not its own record.
    if (name.compare(QStringLiteral("VelkaKDRZ"), Qt::CaseInsensitive) == 0)
      continue;
    if (settings.ReadNumber(name.toUpper(), kVersionKey) > packageVersion)
      keep << name;
  }
  return keep;
}

int RunStarter(const StarterPaths& paths, Prompter& prompter,
               const std::function<bool(const QString& program, const QString& folder)>& startProgram,
               int packageVersion) {
  const SettingsFile settings(paths.settingsFile(), prompter);
  int passes = 0;
  // After an upgrade of the package the user's copy is older than the
  // archive beside the starter: it is extracted once more over the copy.
  bool upgrade = QFileInfo(paths.mainProgram()).isFile() && QFileInfo::exists(paths.fileList()) &&
                 QFileInfo::exists(paths.archive()) && UserCopyVersion(settings) < packageVersion;
  for (;;) {
    if (QFileInfo(paths.mainProgram()).isFile() && !upgrade) {
      settings.WriteText(QStringLiteral("STARTER"), QStringLiteral("Path"), paths.BenutzerPath);
      settings.WriteText(QStringLiteral("STARTER"), QStringLiteral("App"), paths.starterName);
      const bool started = RunStep(prompter, [&] {
        if (!startProgram(paths.mainProgram(), paths.BenutzerPath))
          throw VkError(QStringLiteral("Das Programm ") + paths.mainProgram() +
                        QStringLiteral(" kann nicht gestartet werden."));
      });
      return started ? 0 : 1;
    }
    // kStarterPasses caps the extractions, so a package that never yields the program file ends
    // with the error box instead of looping.
    if (!QFileInfo::exists(paths.fileList()) || !QFileInfo::exists(paths.archive()) || passes >= kStarterPasses) {
      prompter.message(StarterFailedText(), Icon::Critical, Buttons::Ok);
      return 1;
    }
    ++passes;
    // Cleared so that the next turn starts the program once it is there, instead of extracting
    // again.
    upgrade = false;
    const QStringList keep = FilesToKeep(settings, packageVersion);
    QStringList written;
    const bool extracted = RunStep(prompter, [&] {
      if (!QFileInfo::exists(paths.BenutzerPath) && !QDir().mkpath(paths.BenutzerPath))
        throw VkError(QStringLiteral("Der Ordner ") + paths.BenutzerPath +
                      QStringLiteral(" kann nicht angelegt werden."));
      QFile list(paths.fileList());
      if (!list.open(QIODevice::ReadOnly))
        throw VkError(QStringLiteral("Die Datei ") + paths.fileList() + QStringLiteral(" kann nicht gelesen werden."));
      const QByteArray bytes = list.readAll();
      if (bytes.isEmpty())
        throw VkError(QStringLiteral("Einlesen hinter Dateiende."));
      // Each line of the list is one extraction group, with a trailing CR removed; the archive is
      // opened again for every line.
      for (QByteArray l : bytes.split('\n')) {
        if (l.endsWith('\r'))
          l.chop(1);
        ExtractFromCabinet(paths.archive(), paths.BenutzerPath, QString::fromLocal8Bit(l), keep, &written);
      }
      // A cabinet keeps no execute permission.
      if (QFileInfo::exists(paths.mainProgram()))
        QFile::setPermissions(paths.mainProgram(), QFile::permissions(paths.mainProgram()) | QFile::ExeOwner |
                                                       QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther);
    });
    // A failed step ends the starter with 1, so versions are only recorded after a successful
    // extraction.
    if (!extracted)
      return 1;
    // The data files are the package's now: an update list offers only newer
    // ones (without a version, last year's district file would count as new).
    for (const QString& name : written) {
      const QString file = QFileInfo(name).fileName();
      if (file.compare(QFileInfo(paths.mainProgram()).fileName(), Qt::CaseInsensitive) == 0 ||
          file.endsWith(QStringLiteral(".INI"), Qt::CaseInsensitive))
        continue;
      // The version is recorded under the upper-cased file name, the section FilesToKeep reads;
      // the program file and .INI files get no record.
      settings.WriteText(file.toUpper(), kVersionKey, VersionDigits(packageVersion));
    }
    // Written only when the program file now exists, so UserCopyVersion then returns
    // packageVersion and no further upgrade is seen.
    if (QFileInfo(paths.mainProgram()).isFile())
      settings.WriteText(kStarterSection, kVersionKey, VersionDigits(packageVersion));
  }
}

} // namespace vk
