#pragma once

#include "core/logrows.h"
#include "core/logstore.h"
#include "core/qsorecord.h"
#include "core/textfile.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

namespace vk {


// The contact's stored date and time as values. Throw VkError naming the contact
// when the text is no date or time.
QDate QsoDateValue(const QsoRecord& r);
QTime QsoTimeValue(const QsoRecord& r);

// The frequency as the log grid shows it: whole kilohertz ("3512", "10120", "0").
QString FrequencyKhzText(float khz);
// "40m", "80m", "30m"
QString BandText(int band);


} // namespace vk
