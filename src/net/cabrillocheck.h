#pragma once

#include <QString>

namespace vk {

// Checks the form of a Cabrillo file before it is uploaded. `text` is the
// file's text (any case; the check works on upper case). Returns an empty text
// when the file passes, else the message for the operator: "Die Datei ist kein
// gültiges Cabrillo-Log!", the detail, "Hochladen abgebrochen!". The first
// failing check decides; of the QSO lines the first 20 are checked.
QString CabrilloCheck(const QString& text);

} // namespace vk
