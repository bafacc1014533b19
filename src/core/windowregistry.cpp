/*
 * Gives each secondary window its settings key and keeps a slot per window, indexed by the enum's
 * value. The slot holds the window's open flag and the refresh callback it registered. A refresh
 * request reaches only a window that is open and has a callback.
 */
#include "core/windowregistry.h"

namespace vk {

// A value outside the enum gives an empty key.
QString WindowSettingsKey(WindowId id) {
  switch (id) {
  case WindowId::BZKarte: return QStringLiteral("BZKarte");
  case WindowId::GridKarte: return QStringLiteral("GridKarte");
  case WindowId::FrequenzForm: return QStringLiteral("FrequenzForm");
  case WindowId::StatistikForm: return QStringLiteral("StatistikForm");
  case WindowId::TransceiverForm: return QStringLiteral("TransceiverForm");
  case WindowId::LogTracker: return QStringLiteral("LogTracker");
  case WindowId::DBLog: return QStringLiteral("DBLog");
  case WindowId::Netzwerk: return QStringLiteral("Netzwerk");
  }
  return {};
}

void WindowRegistry::setOpen(WindowId id, bool open, std::function<void()> refresh) {
  Slot& s = m_slots[size_t(id)];
  s.open = open;
  // Closing drops the callback, so a closed window's refresh is never called, even if it is later
  // marked open without one.
  s.refresh = open ? std::move(refresh) : std::function<void()>();
}

void WindowRegistry::requestRefresh(WindowId id) const {
  const Slot& s = m_slots[size_t(id)];
  if (s.open && s.refresh)
    s.refresh();
}

} // namespace vk
