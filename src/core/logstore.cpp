/*
 * Holds the open log in memory. Append grows the records, the call index string and the
 * Windows-1252 file bytes together, and UndoAppend cuts all three back to sizes taken before the
 * Append. FindCallFrom and DecodeIndexEntry convert between 1-based index positions and entries.
 * QsoLine and FormatSingle build the file line that Append adds.
 */
#include "core/logstore.h"

#include "core/codepage.h"
#include "core/numbers.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>

namespace vk {

QString LogStore::LogText() const { return FromCp1252(m_logBytes); }

void LogStore::ResetHeader(const DateTimeSeparators& seps) {
  Header = StationHeader{};
  Header.ExamDate = seps.EmptyExamDate();
}

void LogStore::Clear(const DateTimeSeparators& seps) {
  ResetHeader(seps);
  Records.clear();
  CallIndex = QString(kIndexSep);
  m_logBytes.clear();
  FilePath.clear();
  Disk = {};
  SkippedLines.clear();
}

// The clamp and the shift keep positions 1-based: for the index "¶AB×0¶CD×1¶", the call "CD" is
// found at 0-based 5 and gives 6. A miss gives 0.
qsizetype LogStore::FindCallFrom(QStringView call, qsizetype start) const {
  if (start < 1)
    start = 1;
  // Build "¶" + call + "×" without a heap allocation for ordinary calls.
  QVarLengthArray<QChar, 32> key;
  key.append(kIndexSep);
  key.append(call.data(), call.size());
  key.append(kIndexMark);
  const qsizetype pos = QStringView(CallIndex).indexOf(QStringView(key.data(), key.size()), start - 1);
  return pos < 0 ? 0 : pos + 1;
}

// Searches back from position-1 for the nearest "¶" and forward for the next one, then splits the
// text between them at "×". For "¶AB×0¶CD×1¶", position 6 encloses "CD×1" and gives {"CD", 1}. A
// number that is missing or unreadable gives index 0.
IndexEntry LogStore::DecodeIndexEntry(qsizetype position) const {
  if (position < 1 || position > CallIndex.size())
    return {};
  const QStringView idx(CallIndex);
  const qsizetype open = idx.lastIndexOf(kIndexSep, position - 1);
  if (open < 0)
    return {};
  const qsizetype close = idx.indexOf(kIndexSep, open + 1);
  if (close < 0)
    return {};
  const QStringView inner = idx.mid(open + 1, close - open - 1);
  const qsizetype mark = inner.indexOf(kIndexMark);
  if (mark < 0)
    return {inner.toString(), 0};
  bool ok = false;
  const qint32 n = inner.mid(mark + 1).toInt(&ok);
  return {inner.left(mark).toString(), ok ? n : 0};
}

int LogStore::IndexOfSeqNo(int seq) const {
  if (seq < 0)
    return -1;
  // A record's number is normally its index; searched when it is not.
  if (size_t(seq) < Records.size() && int(Records[size_t(seq)].SeqNo) == seq)
    return seq;
  for (size_t i = 0; i < Records.size(); ++i)
    if (int(Records[i].SeqNo) == seq)
      return int(i);
  return -1;
}

// An empty store gives 0. Otherwise the result is the maximum plus one, even when the numbers
// below it have gaps.
float LogStore::NextSeqNo() const {
  // The last record normally holds the highest number; a shared log keeps its
  // records in time order, where a QSO that came in late may stand before it.
  float most = -1.0f;
  for (const QsoRecord& r : Records)
    most = std::max(most, r.SeqNo);
  return Records.empty() ? 0.0f : most + 1.0f;
}

// The line is built before the record is moved into Records. n is the new record's position and
// goes into the index after indexCall, which need not equal record.Call.
int LogStore::Append(QsoRecord record, QStringView indexCall) {
  const int n = int(Records.size());
  const QString line = QsoLine(record);
  Records.push_back(std::move(record));
  CallIndex += indexCall;
  CallIndex += kIndexMark;
  CallIndex += QString::number(n);
  CallIndex += kIndexSep;
  m_logBytes += ToCp1252(line);
  return n;
}

// Erases from index to the end, so it also drops any records appended after that one. indexSize
// and textSize are expected to be CallIndex.size() and LogBytes().size() from before the Append.
void LogStore::UndoAppend(int index, qsizetype indexSize, qsizetype textSize) {
  if (index >= 0 && index < int(Records.size()))
    Records.erase(Records.begin() + index, Records.end());
  CallIndex.truncate(indexSize);
  m_logBytes.truncate(textSize);
}

// The round trip turns what Windows-1252 cannot hold into "?". "¶" and "×" exist in that code page
// and survive the trip, so they are replaced afterwards.
QString StorableText(const QString& text) {
  QString out = FromCp1252(ToCp1252(text));
  for (QChar& c : out)
    if (c == kIndexSep || c == kIndexMark)
      c = QLatin1Char(' ');
  return out;
}

QString FormatSingle(float value) {
  // Shortest digits that read back as the same value, never in exponent form
  // (the reader takes "1e+05" as 1).
  char buf[64];
  // 64 bytes hold any float in fixed form. The longest case, the smallest subnormal, needs under
  // 50.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return QString::fromLatin1(buf, res.ptr - buf);
}

QString QsoLine(const QsoRecord& r) {
  const QChar s = kIndexSep;
  QString line;
  line.reserve(96);
  line += r.Call + s + QString::number(r.Band) + s + r.District + s + r.QsoDate + s + r.QsoTime + s + r.RstSent +
          s + r.RstRcvd + s + QString::number(r.Qsl) + s + r.Mode + s + r.Mode2 + s + QString::number(r.Status) +
          s + r.OpCall + s + r.Note + s + r.Reserved13 + s + FormatSingle(r.FreqKhz) + s +
          FormatSingle(r.Reserved15) + s + r.Extra16 + s + r.Extra17 + s + r.Extra18 + s;
  line += QStringLiteral("\r\n");
  return line;
}

} // namespace vk
