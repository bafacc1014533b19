#pragma once

// What sends the keyer's texts. An engine never waits on the caller's thread:
// it queues and answers later through its signals.

#include <QObject>
#include <QString>

namespace vk {

class KeyerEngine : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~KeyerEngine() override = default;

  // Sends a filled CW text.
  virtual void send(const QString& text) = 0;
  // Stops sending at once; texts not yet sent are dropped.
  virtual void abort() = 0;
  // The speed for the next texts (WPM).
  virtual void setSpeed(int wpm) = 0;

signals:
  // The engine took a text.
  void sent(const QString& text);
  // The engine refused a text or a command, or cannot be reached; the German
  // text for the status line.
  void refused(const QString& text);
};

} // namespace vk
