/*
 * Turns a contact's stored text fields into the values and texts the exports write. The date and
 * time readers throw VkError naming the contact's call and the unreadable text, so an export stops
 * at the first such contact.
 */
#include "exchange/exportrows.h"

#include "core/codepage.h"
#include "core/numbers.h"
#include "core/separators.h"
#include "core/vkerror.h"

namespace vk {

QDate QsoDateValue(const QsoRecord& r) {
  const auto d = ParseDate(r.QsoDate);
  if (!d)
    throw VkError(QStringLiteral("Das QSO mit %1 hat kein gültiges Datum (\"%2\").").arg(r.Call.str(), r.QsoDate.str()));
  return *d;
}

QTime QsoTimeValue(const QsoRecord& r) {
  const auto t = ParseTimeOfDay(r.QsoTime);
  if (!t)
    throw VkError(QStringLiteral("Das QSO mit %1 hat keine gültige Zeit (\"%2\").").arg(r.Call.str(), r.QsoTime.str()));
  return *t;
}

QString FrequencyKhzText(float khz) { return QString::number(RoundHalfEven(double(khz)), 'f', 0); }

QString BandText(int band) { return QString::number(band) + QLatin1Char('m'); }

} // namespace vk
