#include "core/fieldtext.h"

#include "core/codepage.h"

namespace vk {

namespace {

// FNV-1a over the UTF-16 units of the text, the same for the bytes of a file
// and for the text they become.
constexpr size_t kFnvBasis = 14695981039346656037ull;
constexpr size_t kFnvPrime = 1099511628211ull;

size_t HashUnit(size_t h, char16_t u) {
  h = (h ^ (u & 0xFF)) * kFnvPrime;
  return (h ^ (u >> 8)) * kFnvPrime;
}

size_t HashText(QStringView text) {
  size_t h = kFnvBasis;
  for (QChar c : text)
    h = HashUnit(h, c.unicode());
  return h;
}

size_t HashCp1252(QByteArrayView bytes) {
  size_t h = kFnvBasis;
  for (char b : bytes)
    h = HashUnit(h, Cp1252ToChar(static_cast<unsigned char>(b)).unicode());
  return h;
}

bool EqualsCp1252(const QString& text, QByteArrayView bytes) {
  if (text.size() != bytes.size())
    return false;
  const QChar* t = text.constData();
  for (qsizetype i = 0; i < bytes.size(); ++i)
    if (t[i] != Cp1252ToChar(static_cast<unsigned char>(bytes[i])))
      return false;
  return true;
}

constexpr size_t kFirstSize = 1024;

} // namespace

template <typename Equal> size_t FieldTextPool::slotOf(size_t hash, Equal&& equal) const {
  const size_t mask = m_slots.size() - 1;
  size_t i = hash & mask;
  while (!m_slots[i].isEmpty() && !equal(m_slots[i].str()))
    i = (i + 1) & mask;
  return i;
}

void FieldTextPool::grow() {
  std::vector<FieldText> old(m_slots.size() * 2);
  std::swap(old, m_slots);
  for (FieldText& t : old)
    if (!t.isEmpty())
      m_slots[slotOf(HashText(t.str()), [](const QString&) { return false; })] = std::move(t);
}

FieldText FieldTextPool::fromCp1252(QByteArrayView bytes) {
  if (bytes.isEmpty())
    return {};
  if (bytes.size() > kLongest)
    return FieldText(FromCp1252(bytes));
  if (m_slots.empty())
    m_slots.resize(kFirstSize);
  const size_t i = slotOf(HashCp1252(bytes), [&](const QString& s) { return EqualsCp1252(s, bytes); });
  if (!m_slots[i].isEmpty())
    return m_slots[i];
  FieldText t(FromCp1252(bytes));
  m_slots[i] = t;
  if (++m_used * 2 > m_slots.size())
    grow();
  return t;
}

FieldText FieldTextPool::get(const QString& text) {
  if (text.isEmpty())
    return {};
  if (text.size() > kLongest)
    return FieldText(text);
  if (m_slots.empty())
    m_slots.resize(kFirstSize);
  const size_t i = slotOf(HashText(text), [&](const QString& s) { return s == text; });
  if (!m_slots[i].isEmpty())
    return m_slots[i];
  FieldText t(text);
  m_slots[i] = t;
  if (++m_used * 2 > m_slots.size())
    grow();
  return t;
}

} // namespace vk
