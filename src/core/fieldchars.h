#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vk {

// What a field does with one character of its text: the text to keep for it
// (the character itself, or a mapped one such as an upper-case letter), or
// nullopt to drop it.
using CharRule = std::function<std::optional<QString>(QChar)>;

// The text with every character run through `rule`. `cursor`, when given, is a
// position in `text` and is moved to the same place in the result; `dropped`,
// when given, is set when the rule refused a character.
QString ApplyCharRule(QStringView text, const CharRule& rule, int* cursor = nullptr, bool* dropped = nullptr);

// Whether a character may go into a field that ends up in the log file: the
// file's code page (Windows-1252) must hold it, and it must be neither the
// field separator "¶" nor the call index mark "×". Fields refuse every other
// character, so what the screen shows is what the file holds.
bool IsStorableChar(QChar ch);

// The text with accents typed as separate marks composed ("o" + U+0301 gives
// "ó") and every character IsStorableChar refuses dropped.
QString WithoutUnstorable(const QString& text);

} // namespace vk
