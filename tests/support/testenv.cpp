/*
 * Pins each test program's environment. It creates private runtime and data folders under the
 * build tree and points the XDG variables at them. It also sets a fixed UTF-8 C locale, a Qt test
 * function timeout and, unless the caller chose otherwise, the offscreen platform.
 */
#include "support/testenv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <clocale>
#include <cstdlib>

void SetUpTestEnvironment() {
  const QByteArray runtime = QByteArray(VK_BINARY_DIR) + "/test-runtime";
  const QByteArray xdgRuntime = runtime + "/xdg-runtime";
  const QByteArray dataHome = runtime + "/data-home";
  QDir().mkpath(QString::fromLocal8Bit(xdgRuntime));
  QDir().mkpath(QString::fromLocal8Bit(dataHome));
  // Owner-only rights, as expected of an XDG runtime folder.
  QFile::setPermissions(QString::fromLocal8Bit(xdgRuntime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::setenv("XDG_RUNTIME_DIR", xdgRuntime.constData(), 1);
  ::setenv("XDG_DATA_HOME", dataHome.constData(), 1);
  ::setenv("QTEST_FUNCTION_TIMEOUT", "60000", 1);
  // Window tests never need a display; a caller may still ask for one.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // "" takes the locale from the LC_ALL just set, so the C library also runs in C.UTF-8.
  std::setlocale(LC_ALL, "");
}
