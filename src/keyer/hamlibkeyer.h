#pragma once

#include "keyer/keyerengine.h"
#include "rig/rigengine.h"

#include <functional>

namespace vk {

// The rig's own keyer and voice memories, through the rig engine's connection
// to the rig (its worker thread sends; nothing here waits for the rig).
class HamlibKeyer final : public KeyerEngine {
  Q_OBJECT
public:
  // `rigNumber` says which of the engine's rigs (1 or 2) to use, asked at
  // every send.
  HamlibKeyer(RigEngine& engine, std::function<int()> rigNumber, QObject* parent = nullptr);

  void send(const QString& text) override;
  // Stops the rig's keyer, also while the rig is away (a text held for its
  // return is dropped).
  void abort() override;
  void setSpeed(int wpm) override;

  // Plays voice memory 1-8. False (and nothing sent) when the rig has none
  // (also once it refused one as a function it does not have).
  bool playVoice(int memory);
  // Why the rig cannot send now (not set up, not answering), or empty.
  QString unavailable() const;
  // The rig's mode constant as last read (0: unknown).
  int rigMode() const;

private:
  Rig* rig() const;
  void post(RigWriteKind kind, long long value, const QString& text = {});

  RigEngine& m_engine;
  std::function<int()> m_rigNumber;
  void sendSpeed();

  int m_wpm = 0;
  int m_wpmSent = 0; // the speed last handed to the rig
  bool m_noVoice = false;
};

} // namespace vk
