#pragma once

#include "core/datafolder.h"
#include "core/prompter.h"
#include "core/settingsfile.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vk {

// Where the starter finds and puts things. Every folder ends with "/".
struct StarterPaths {
  QString programFolder; // the starter's own folder: archive and file list
  QString starterName;   // the starter's file name without extension
  QString BenutzerPath;  // <data home>/VelkaKDRZ/
  QString mainProgram() const { return BenutzerPath + QStringLiteral("VelkaKDRZ"); }
  // The program's own settings file, so both programs write the same file.
  QString settingsFile() const { return BenutzerPath + QStringLiteral("VelkaKDRZ.INI"); }
  QString archive() const { return programFolder + QStringLiteral("VelkaKDRZ.cab"); }
  QString fileList() const { return programFolder + QStringLiteral("FileList.txt"); }

  static StarterPaths For(const QString& starterPath, const QString& dataHome);
};

inline constexpr int kStarterPasses = 4;

QString StarterFailedText();

// Extracts the archive's entries named in `line` (names separated by ":",
// compared without regard to case) into `folder`. Entries that would land
// outside the folder (absolute paths, "..", links) are refused. Files named in
// `keepIfPresent` (the settings file, data files updated beyond the package)
// are kept when they exist. Returns the number of files written; their names
// are added to `written` when given.
int ExtractFromCabinet(const QString& archive, const QString& folder, const QString& line,
                       const QStringList& keepIfPresent = {}, QStringList* written = nullptr);

// The version of the program copy in the per-user folder: the newer of what
// the program recorded when it last ran ("VELKAKDRZ.EXE" "Version") and what
// the starter extracted there ("STARTER" "Version"); 0 when neither is known.
int UserCopyVersion(const SettingsFile& settings);

// The files of the per-user folder that an extraction keeps: the settings file
// when it exists, and every file whose update recorded a version newer than
// the package's.
QStringList FilesToKeep(const SettingsFile& settings, int packageVersion);

// The starter's work: makes sure the main program is in the per-user folder
// (extracting the archive, up to four passes) and is not older than the
// package (`packageVersion`: the starter and its archive are built together),
// records the folders in the settings file and starts the program. Every data
// file it extracts is recorded with the package's version (section: its name
// in upper case, key "Version"), so an update offers only a newer one. Returns
// the exit code (0: started).
int RunStarter(const StarterPaths& paths, Prompter& prompter,
               const std::function<bool(const QString& program, const QString& folder)>& startProgram,
               int packageVersion = ProgramVersionNumber());

} // namespace vk
