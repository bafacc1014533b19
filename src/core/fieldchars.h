#pragma once

#include <QChar>
#include <QString>

namespace vk {

// Whether a character may go into a field that ends up in the log file: the
// file's code page (Windows-1252) must hold it, and it must be neither the
// field separator "¶" nor the call index mark "×". Fields refuse every other
// character, so what the screen shows is what the file holds.
bool IsStorableChar(QChar ch);

// The text with accents typed as separate marks composed ("o" + U+0301 gives
// "ó") and every character IsStorableChar refuses dropped.
QString WithoutUnstorable(const QString& text);

} // namespace vk
