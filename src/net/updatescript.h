#pragma once

#include <QString>

namespace vk {

// The script that replaces the program file by a new build once the running
// program has ended: it waits for the process to end, copies the new build over
// the program file (keeping it executable), deletes the new build, starts the
// program again and deletes itself. Missing new build: it only starts the program.
struct ReplacementScript {
  QString newBuild; // <data folder>VelkaKDRZ.BIN
  QString program;  // <data folder>VelkaKDRZ
  QString script;   // <data folder>VelkaKDRZ.bin.sh
  qint64 waitForPid = 0;

  // For the program `name` in the data folder, with the new build under `newBuildName`.
  static ReplacementScript For(const QString& dataFolder, const QString& name, const QString& newBuildName, qint64 pid);

  QByteArray text() const;
  // Writes the script (executable). False when it cannot be written.
  bool write() const;
  // Starts the written script with /bin/sh, detached from this process.
  bool start() const;
};

// A text in single quotes for the shell.
QString ShellQuoted(const QString& text);

} // namespace vk
