/*
 * Filters field text one character at a time: ApplyCharRule maps or drops each character under a
 * rule, and WithoutUnstorable composes accents before dropping what IsStorableChar refuses.
 */
#include "core/fieldchars.h"

#include "core/codepage.h"
#include "core/logstore.h"

namespace vk {

bool IsStorableChar(QChar ch) { return ch != kIndexSep && ch != kIndexMark && IsCp1252Representable(ch); }

QString ApplyCharRule(QStringView text, const CharRule& rule, int* cursor, bool* dropped) {
  QString out;
  out.reserve(text.size());
  int outCursor = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const std::optional<QString> kept = rule(text[i]);
    if (!kept) {
      if (dropped)
        *dropped = true;
      continue;
    }
    out += *kept;
    // Only characters before the cursor count, at their mapped length: "aß" with cursor 2 and ß
    // kept as "SS" gives 3.
    if (cursor && i < *cursor)
      outCursor += int(kept->size());
  }
  if (cursor)
    *cursor = outCursor;
  return out;
}

QString WithoutUnstorable(const QString& text) {
  const QString composed = text.normalized(QString::NormalizationForm_C);
  QString out;
  out.reserve(composed.size());
  for (QChar c : composed)
    if (IsStorableChar(c))
      out += c;
  return out;
}

} // namespace vk
