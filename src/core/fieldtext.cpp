/*
 * Interns short Windows-1252 field texts in an open-addressing table with linear probing, so that
 * equal texts share one FieldText block. Hashes and texts sit in parallel vectors of power-of-two
 * size, and a zero hash marks a free slot. fromCp1252 probes with slotOf, fills a free slot and
 * grows the table past two thirds full; get goes through it only when Windows-1252 holds every
 * character.
 */
#include "core/fieldtext.h"

#include "core/codepage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vk {

namespace {

constexpr size_t kSmallest = 1024;

// A hash of up to 16 bytes, never 0 (an unused slot): the bytes as two words,
// multiplied and folded.
std::uint32_t HashBytes(QByteArrayView bytes) {
  std::uint64_t w[2] = {0, 0};
  // fromCp1252 passes at most kLongest (16) bytes, so they fit the two zeroed words; the length is
  // folded in because trailing zero bytes would otherwise not count.
  std::memcpy(w, bytes.data(), size_t(bytes.size()));
  std::uint64_t h = (w[0] ^ 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ w[1] ^ std::uint64_t(bytes.size())) * 0x94D049BB133111EBull;
  const auto hash = std::uint32_t(h >> 32);
  return hash != 0 ? hash : 1;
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

} // namespace

FieldTextPool::FieldTextPool(size_t expected) {
  // At most two thirds full.
  const size_t size = std::bit_ceil(std::max(kSmallest, expected + expected / 2));
  m_hashes.resize(size);
  m_texts.resize(size);
}

// A probe reads only the dense hash table; a text is compared only when its
// hash matches.
size_t FieldTextPool::slotOf(std::uint32_t hash, QByteArrayView bytes) const {
  const size_t mask = m_hashes.size() - 1;
  size_t i = hash & mask;
  while (m_hashes[i] != 0 && (m_hashes[i] != hash || !EqualsCp1252(m_texts[i].str(), bytes)))
    i = (i + 1) & mask;
  return i;
}

void FieldTextPool::grow() {
  std::vector<std::uint32_t> hashes(m_hashes.size() * 2);
  std::vector<FieldText> texts(hashes.size());
  std::swap(hashes, m_hashes);
  std::swap(texts, m_texts);
  const size_t mask = m_hashes.size() - 1;
  for (size_t k = 0; k < hashes.size(); ++k) {
    if (hashes[k] == 0)
      continue;
    size_t i = hashes[k] & mask;
    while (m_hashes[i] != 0)
      i = (i + 1) & mask;
    m_hashes[i] = hashes[k];
    m_texts[i] = std::move(texts[k]);
  }
}

FieldText FieldTextPool::fromCp1252(QByteArrayView bytes) {
  if (bytes.isEmpty())
    return {};
  if (bytes.size() > kLongest)
    return FieldText(FromCp1252(bytes));
  const std::uint32_t hash = HashBytes(bytes);
  const size_t i = slotOf(hash, bytes);
  if (m_hashes[i] != 0)
    return m_texts[i];
  FieldText t(FromCp1252(bytes));
  m_hashes[i] = hash;
  m_texts[i] = t;
  // The table doubles once used slots pass two thirds, for example at the 683rd text in 1024
  // slots; t is returned by value, so growing does not touch it.
  if (++m_used * 3 > m_hashes.size() * 2)
    grow();
  return t;
}

FieldText FieldTextPool::get(const QString& text) {
  for (QChar c : text)
    if (!IsCp1252Representable(c))
      return FieldText(text);
  return fromCp1252(ToCp1252(text));
}

} // namespace vk
