#pragma once

// An entry line as an operator types it: a CW QSO of 1 May 2026 with the
// usual reports and operator, for tests that feed the acceptance.

#include "entry/acceptance.h"

#include <QString>

namespace vk::test {

inline EntryValues TypedEntry(const QString& call, const QString& band = QStringLiteral("80m"),
                              const QString& district = QStringLiteral("AA"),
                              const QString& time = QStringLiteral("06:15")) {
  EntryValues e;
  e.date = QStringLiteral("01.05.2026");
  e.time = time;
  e.bandText = band;
  e.bandIndex = band == QLatin1String("40m") ? 0 : band == QLatin1String("80m") ? 1 : 2;
  e.modeText = QStringLiteral("CW");
  e.call = call;
  e.rstSent = QStringLiteral("599");
  e.rstRcvd = QStringLiteral("579");
  e.district = district;
  e.opCall = QStringLiteral("OE0AAA");
  return e;
}

} // namespace vk::test
