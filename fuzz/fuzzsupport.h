#pragma once
// Shared pieces of the fuzz targets.

#include "core/prompter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace vk::fuzz {

// Answers every box with Cancel (No for questions), so no retry loop runs
// forever, and never shows anything.
class QuietPrompter final : public HeadlessPrompter {
public:
  Answer message(const QString&, Icon, Buttons buttons, DefaultButton, const QString&) override {
    switch (buttons) {
    case Buttons::Ok:
      return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return Answer::No;
    default:
      return Answer::Cancel;
    }
  }
};

// The input as bytes (no copy).
inline QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A folder of this process under the temporary folder, made on first use and
// removed at exit.
inline const QString& ScratchFolder() {
  static const QString folder = [] {
    const QString path = QDir::tempPath() + QStringLiteral("/vkfuzz-") + QString::number(::getpid());
    QDir().mkpath(path);
    std::atexit(
        [] { QDir(QDir::tempPath() + QStringLiteral("/vkfuzz-") + QString::number(::getpid())).removeRecursively(); });
    return path;
  }();
  return folder;
}

// Writes the input as the file `name` in the scratch folder; returns its path.
inline QString InputFile(const QString& name, const std::uint8_t* data, std::size_t size) {
  const QString path = ScratchFolder() + QLatin1Char('/') + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !f.flush())
    std::abort();
  return path;
}

} // namespace vk::fuzz
