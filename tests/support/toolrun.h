#pragma once

// Runs the command-line tool vkdrz (the build's own, VKDRZ_PATH) and keeps its
// exit code and what it printed. Header-only, for the test programs that
// define VKDRZ_PATH.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vk::test {

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QString err;
  QString outText() const { return QString::fromUtf8(out); }
};

// A non-empty `dataHome` becomes vkdrz's XDG_DATA_HOME (its data folder is
// "<dataHome>/VelkaKDRZ"); the variables in `unset` are taken from its
// environment.
inline ToolRun RunVkdrz(const QStringList& args, const QString& dataHome = {}, const QStringList& unset = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!dataHome.isEmpty())
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
  for (const QString& name : unset)
    env.remove(name);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VKDRZ_PATH), args);
  EXPECT_TRUE(p.waitForFinished(60000)) << args.join(QLatin1Char(' ')).toStdString();
  return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace vk::test
