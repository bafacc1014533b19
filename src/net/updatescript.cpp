/*
 * Builds, writes and starts the shell script that puts a new program build in place once the
 * running process has ended. For() derives the new build's, the program's and the script's paths
 * from the data folder and keeps the pid to wait for. text() renders these, shell-quoted, into the
 * script, write() saves it and makes it executable, and start() runs it detached. write() must
 * succeed before start(), which only names the script file.
 */
#include "net/updatescript.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>

namespace vk {

// Each single quote inside becomes '\'' (close, escaped quote, reopen) and the whole is wrapped in
// single quotes, so the shell takes every character literally; e.g. it's becomes 'it'\''s'.
QString ShellQuoted(const QString& text) {
  QString q = text;
  q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + q + QLatin1Char('\'');
}

ReplacementScript ReplacementScript::For(const QString& dataFolder, const QString& name, const QString& newBuildName,
                                         qint64 pid) {
  ReplacementScript s;
  s.newBuild = dataFolder + newBuildName;
  s.program = dataFolder + name;
  s.script = dataFolder + name + QStringLiteral(".bin.sh");
  s.waitForPid = pid;
  return s;
}

// The 30 s are 300 turns of 0.1 s. The new build is copied to "$old.neu" first and moved over the
// program only after the copy and chmod succeed, so a failed step leaves the old program whole.
// The new build is deleted only on success, and the program is started either way.
QByteArray ReplacementScript::text() const {
  // The wait is capped: a program file can be replaced on Linux while it still
  // runs, so after 30 s the script goes on rather than waiting for ever.
  const QString t = QStringLiteral("#!/bin/sh\n"
                                   "# Replaces the program by its new build once the running program has ended.\n"
                                   "new=%1\n"
                                   "old=%2\n"
                                   "self=%3\n"
                                   "pid=%4\n"
                                   "if [ -f \"$new\" ]; then\n"
                                   "  n=0\n"
                                   "  while kill -0 \"$pid\" 2>/dev/null && [ \"$n\" -lt 300 ]; do\n"
                                   "    sleep 0.1\n"
                                   "    n=$((n + 1))\n"
                                   "  done\n"
                                   "  if cp -f \"$new\" \"$old.neu\" && chmod 755 \"$old.neu\" && mv -f \"$old.neu\" "
                                   "\"$old\"; then\n"
                                   "    rm -f \"$new\"\n"
                                   "  else\n"
                                   "    rm -f \"$old.neu\"\n"
                                   "  fi\n"
                                   "fi\n"
                                   "\"$old\" </dev/null >/dev/null 2>&1 &\n"
                                   "rm -f \"$self\"\n")
                        .arg(ShellQuoted(newBuild), ShellQuoted(program), ShellQuoted(script))
                        .arg(waitForPid);
  // The three paths fill %1 to %3 in one arg call; the pid then fills %4, the lowest marker left.
  return t.toUtf8();
}

// QSaveFile writes to a temporary file and replaces the script only on commit, so no half-written
// script is left behind. Mode 755 is set afterwards, and a failure at any step gives false.
bool ReplacementScript::write() const {
  QSaveFile f(script);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  f.write(text());
  if (!f.commit())
    return false;
  return QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
}

// The script is handed to /bin/sh as an argument, so it runs even without its execute bit. Its
// streams go to the null device, and startDetached lets it outlive this process, which it must,
// since it waits for this process's pid to end.
bool ReplacementScript::start() const {
  QProcess p;
  p.setProgram(QStringLiteral("/bin/sh"));
  p.setArguments({script});
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  return p.startDetached();
}

} // namespace vk
