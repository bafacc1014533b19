/*
 * Applies the QSO rules to a set of field texts. It either refuses with a message and a field to
 * focus, or returns the band number, time and date read from the texts.
 */
#include "session/qsochecks.h"

#include "core/contest.h"
#include "core/numbers.h"
#include "core/separators.h"
#include "core/stationheader.h"

namespace vk {

namespace {

// Builds a refusal shown in the status line; ok stays false.
QsoCheck Refuse(const QString& status, EntryField focus) {
  QsoCheck c;
  c.status = status;
  c.focus = focus;
  return c;
}

} // namespace

QsoCheck CheckQsoFields(const QsoFields& f, const DistrictTable& districts, bool ownStateStation) {
  const QString call = f.call.trimmed();
  const QString district = f.district.trimmed();

  if (call.size() < 3 || call.startsWith(QLatin1String("OEOE")))
    return Refuse(QStringLiteral("Ungültiges Rufzeichen"), EntryField::Call);
  if (f.bandText.trimmed().size() < 2)
    return Refuse(QStringLiteral("BAND ungültig"), EntryField::Band);
  if (f.modeText.trimmed().size() < 2)
    return Refuse(QStringLiteral("MODE ungültig"), EntryField::Mode);
  if (f.rstSent.trimmed().size() < 2)
    return Refuse(QStringLiteral("RSTs ungültig"), EntryField::RstSent);
  if (f.rstRcvd.trimmed().size() < 2)
    return Refuse(QStringLiteral("RSTe ungültig"), EntryField::RstRcvd);
  // The code must be one of the table's codes, not just any two characters of
  // the code text (such as "A;").
  const int districtIndex = district.size() == 2 ? districts.DistrictIndex(district) : 0;
  // Index 0 counts as no district, and any text of other than two characters gets index 0.
  if (districtIndex == 0 || districts[districtIndex].Code != district)
    return Refuse(QStringLiteral("BEZIRK ungültig"), EntryField::District);
  const int band = int(LeadingNumber(f.bandText));
  // A band-rule refusal goes into boxText instead of status, so it is shown as a message box.
  if (auto violation = BandRuleViolation(call, band, ownStateStation ? kEntryClassStateStation : 0)) {
    QsoCheck c;
    c.boxText = *violation;
    c.focus = EntryField::Band;
    return c;
  }
  // Time and date are read only after all text rules pass, so a bad time is reported only when
  // everything before it is valid.
  const auto time = ParseTimeOfDay(f.time.trimmed());
  if (!time)
    return Refuse(QStringLiteral("Zeit Ungültige"), EntryField::Time);
  const auto date = ParseDate(f.date.trimmed());
  if (!date)
    return Refuse(QStringLiteral("Datum Ungültige"), EntryField::Date);

  QsoCheck c;
  c.ok = true;
  c.band = band;
  c.time = *time;
  c.date = *date;
  return c;
}

} // namespace vk
