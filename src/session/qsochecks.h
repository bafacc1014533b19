#pragma once

#include "core/districts.h"
#include "session/entryfield.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace vk {

// The texts of a finished QSO, as the entry line holds them or as an import
// converted them.
struct QsoFields {
  QString call;
  QString bandText; // "40m", "80m", "30m"
  QString modeText; // "SSB", "CW"
  QString rstSent;
  QString rstRcvd;
  QString district;
  QString time;
  QString date;
};

// The outcome of the QSO rules. A refusal has either a status-line text or, for
// the band rules, the text of a message box, and the field that gets the focus.
struct QsoCheck {
  bool ok = false;
  QString status;
  QString boxText;
  EntryField focus = EntryField::None;
  // When ok: the band's number, the time and the date read from the texts.
  int band = 0;
  QTime time;
  QDate date;

  // The refusal's text, whichever way it is shown.
  const QString& message() const { return boxText.isEmpty() ? status : boxText; }
};

// The rules every logged QSO obeys, in the order the entry line checks them:
// callsign, band, mode, reports, district (one of the table's codes), the band
// rules of state and amateur stations, time, date. The first failing rule ends
// the check. `ownStateStation`: the own station's entry class is "Staatsfunkstelle".
QsoCheck CheckQsoFields(const QsoFields& fields, const DistrictTable& districts, bool ownStateStation);

} // namespace vk
