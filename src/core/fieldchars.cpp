#include "core/fieldchars.h"

#include "core/codepage.h"
#include "core/logstore.h"

namespace vk {

bool IsStorableChar(QChar ch) { return ch != kIndexSep && ch != kIndexMark && IsCp1252Representable(ch); }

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
