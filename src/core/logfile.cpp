#include "core/logfile.h"

#include "core/codepage.h"
#include "core/errorbox.h"
#include "core/numbers.h"
#include "core/vkerror.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

// Part of a byte view, clamped to its bounds.
QByteArrayView Mid(QByteArrayView v, qsizetype pos, qsizetype n = -1) {
  if (pos < 0)
    pos = 0;
  if (pos >= v.size())
    return {};
  if (n < 0 || pos + n > v.size())
    n = v.size() - pos;
  return v.sliced(pos, n);
}

constexpr char kSep = char(0xB6);      // "¶" in Windows-1252
constexpr char kMarkByte = char(0xD7); // "×", the call index mark
const QByteArray kEndHead = QByteArrayLiteral("[ENDHEAD:]\r\n");

enum class Kind { Text, District, Int };

struct TagField {
  const char* tag;
  Kind kind;
  QString StationHeader::*text = nullptr;
  std::int16_t StationHeader::*number = nullptr;
};

const std::array<TagField, 17>& Fields() {
  static const std::array<TagField, 17> fields = {{
      {"[MYCALL:", Kind::Text, &StationHeader::MyCall},
      {"[MYLOCATOR:", Kind::Text, &StationHeader::MyLocator},
      {"[MYBZ:", Kind::District, &StationHeader::MyBz},
      {"[MYOMYL:", Kind::Int, nullptr, &StationHeader::OmYl},
      {"[MYOPCALL:", Kind::Text, &StationHeader::OpCall},
      {"[MYOPNAME:", Kind::Text, &StationHeader::OpName},
      {"[MYADRESS:", Kind::Text, &StationHeader::Address},
      {"[MYPLZ:", Kind::Text, &StationHeader::Plz},
      {"[MYCITY:", Kind::Text, &StationHeader::City},
      {"[MYEMAIL:", Kind::Text, &StationHeader::Email},
      {"[MYWERTUNGSST:", Kind::Int, nullptr, &StationHeader::EntryClass},
      {"[MYPWR:", Kind::Int, nullptr, &StationHeader::PowerClass},
      {"[MYSTATION:", Kind::Text, &StationHeader::Station},
      {"[MYKOMMENT:", Kind::Text, &StationHeader::Comment},
      {"[MYEXAMDAT:", Kind::Text, &StationHeader::ExamDate},
      {"[MYOPKLASS:", Kind::Int, nullptr, &StationHeader::OpClass},
      {"[MYNPOWER:", Kind::Int, nullptr, &StationHeader::EmergencyPower},
  }};
  return fields;
}

// The order in which the reader looks the tags up.
constexpr std::array<int, 17> kReadOrder = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 7, 8, 16};
constexpr int kNPower = 16;

// The length counts the bytes the value becomes in the file (a character
// outside the code page's plane is one "?" but two UTF-16 units), so the reader
// takes exactly the value and not its CR.
QString TagLine(const char* tag, const QString& value) {
  return QLatin1String(tag) + QString::number(ToCp1252(value).size()) + QLatin1Char(']') + value +
         QStringLiteral("\r\n");
}

// Where a tag's length text and value stand in the file.
struct TagSpot {
  qsizetype lengthStart = -1; // first character after the tag
  qsizetype close = -1;       // position of "]", -1 when missing
};

bool AllDigits(QByteArrayView v) {
  if (v.isEmpty())
    return false;
  for (char c : v)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// Reads the header as the writer lays it out: line 1, then tag lines one after
// the other, each "[TAG:" length "]" value CR LF, up to "[ENDHEAD:]" CR LF.
// Values are taken by their length, so a description or comment that contains
// a tag's text cannot shadow the real tag. Returns nullopt when the file does
// not have that shape; the reader then searches each tag in the whole text, as
// it also does for a tag the header lacks.
struct SequentialHeader {
  std::array<TagSpot, 17> spots;
  qsizetype endHead = -1;
};

std::optional<SequentialHeader> ReadSequentialHeader(const QByteArray& bytes) {
  SequentialHeader h;
  qsizetype p = bytes.indexOf("\r\n");
  if (p < 0)
    return std::nullopt;
  p += 2;
  const auto& fields = Fields();
  for (;;) {
    if (Mid(bytes, p).startsWith(kEndHead)) {
      h.endHead = p;
      return h;
    }
    int which = -1;
    for (int i = 0; i < 17; ++i)
      if (Mid(bytes, p).startsWith(QByteArrayView(fields[i].tag))) {
        which = i;
        break;
      }
    if (which < 0 || h.spots[which].lengthStart >= 0)
      return std::nullopt;
    const qsizetype lengthStart = p + qsizetype(qstrlen(fields[which].tag));
    const qsizetype close = bytes.indexOf(']', lengthStart);
    if (close < 0)
      return std::nullopt;
    const QByteArrayView lengthText = Mid(bytes, lengthStart, close - lengthStart);
    if (!AllDigits(lengthText) || lengthText.size() > 9)
      return std::nullopt;
    const qsizetype length = lengthText.toLongLong();
    const qsizetype end = close + 1 + length;
    if (end + 2 > bytes.size() || bytes[end] != '\r' || bytes[end + 1] != '\n')
      return std::nullopt;
    h.spots[which] = {lengthStart, close};
    p = end + 2;
  }
}

// Converts a header value to a 16-bit integer like the program's integer
// conversion: the text must be a number.
std::int16_t HeaderInt(const QString& value) {
  if (!IsNumeric(value))
    throw VkError(TypeMismatchText());
  return ToInt16(LeadingNumber(QStringView(value).trimmed()));
}

bool IsBlank(char c) { return c == ' '; }

// The position of the next CR LF at or after pos, or end when there is none
// before end.
qsizetype FindLineEnd(const char* data, qsizetype pos, qsizetype end) {
  while (pos < end) {
    const void* hit = std::memchr(data + pos, '\r', size_t(end - pos));
    if (!hit)
      return end;
    const qsizetype cr = static_cast<const char*>(hit) - data;
    if (cr + 1 < end && data[cr + 1] == '\n')
      return cr;
    pos = cr + 1;
  }
  return end;
}

// Appends the decimal digits of a non-negative number without a temporary string.
void AppendDecimal(QString& text, int n) {
  char16_t digits[12];
  int count = 0;
  do {
    digits[count++] = char16_t(u'0' + n % 10);
    n /= 10;
  } while (n > 0 && count < 12);
  std::reverse(digits, digits + count);
  text.append(reinterpret_cast<const QChar*>(digits), count);
}

} // namespace

QString CreatorLine(int year) {
  return QStringLiteral("%1 v%2.%3.%4 Logdatei, %5 %6 by QZ9VLK")
      .arg(QLatin1String(kProductName))
      .arg(kVersionMajor)
      .arg(kVersionMinor)
      .arg(kVersionRevision)
      .arg(QChar(0xA9))
      .arg(year);
}

QString BuildLogText(LogStore& store, bool rebuildIndex, int year) {
  if (rebuildIndex)
    store.CallIndex = QString(kIndexSep);
  const StationHeader& h = store.Header;
  QString text = CreatorLine(year) + QStringLiteral("\r\n");
  for (const TagField& f : Fields()) {
    QString value;
    switch (f.kind) {
    case Kind::Text:
      value = h.*(f.text);
      break;
    case Kind::District:
      value = FitDistrict(h.*(f.text));
      break;
    case Kind::Int:
      value = QString::number(h.*(f.number));
      break;
    }
    text += TagLine(f.tag, value);
  }
  text += QStringLiteral("[ENDHEAD:]\r\n");
  for (size_t i = 0; i < store.Records.size(); ++i) {
    const QsoRecord& r = store.Records[i];
    if (r.Status == kStatusDeleted)
      continue;
    if (rebuildIndex) {
      store.CallIndex += r.Call;
      store.CallIndex += kIndexMark;
      store.CallIndex += QString::number(i);
      store.CallIndex += kIndexSep;
    }
    text += QsoLine(r);
  }
  store.SetLogBytes(ToCp1252(text));
  return text;
}

QString ErrorInLine(const QString& description, const QString& path, int line) {
  if (path.isEmpty())
    return QStringLiteral("%1\nin Zeile %2").arg(description).arg(line);
  return QStringLiteral("%1\nin der Datei %2, Zeile %3").arg(description, path).arg(line);
}

int FileLineOfRecord(const QByteArray& bytes, int index) {
  const std::optional<SequentialHeader> seq = ReadSequentialHeader(bytes);
  const qsizetype endHead = seq ? seq->endHead : bytes.indexOf(kEndHead);
  if (endHead < 0 || index < 0)
    return 0;
  const char* data = bytes.constData();
  qsizetype pos = endHead + kEndHead.size();
  const qsizetype end = bytes.size();
  while (pos < end && IsBlank(data[pos]))
    ++pos;
  int lineNo = 1 + int(std::count(data, data + pos, '\n'));
  int record = 0;
  while (pos < end) {
    qsizetype cr = bytes.indexOf("\r\n", pos);
    if (cr < 0)
      cr = end;
    const QByteArrayView line = Mid(bytes, pos, cr - pos);
    pos = cr + 2;
    const int thisLine = lineNo;
    lineNo += 1 + int(std::count(line.begin(), line.end(), '\n'));
    if (line.size() <= 15 || line.first(line.size() - 1).count(kSep) < 15)
      continue;
    if (record++ == index)
      return thisLine;
  }
  return 0;
}

QString RefusedLogText(const QString& path) {
  return QStringLiteral("Die Datei\r\n") + path +
         QStringLiteral("\r\nist fehlerhaft oder keine gültige VelkaKDRW Logdatei!");
}

ReadResult ParseLogBytes(LogStore& store, QByteArray bytes, Prompter& prompter, const DateTimeSeparators& seps,
                         const QString& path) {
  store.ResetHeader(seps);
  store.CallIndex = QString(kIndexSep);
  store.Records.clear();
  store.SkippedLines.clear();

  auto fail = [&](ReadResult r) {
    store.ResetHeader(seps);
    store.Records.clear();
    store.CallIndex = QString(kIndexSep);
    return r;
  };

  const auto& fields = Fields();
  const std::optional<SequentialHeader> seq = ReadSequentialHeader(bytes);

  for (int fi : kReadOrder) {
    const TagField& f = fields[fi];
    TagSpot spot;
    if (seq && seq->spots[fi].lengthStart >= 0) {
      spot = seq->spots[fi];
    } else {
      const qsizetype at = bytes.indexOf(f.tag);
      if (at < 0)
        continue;
      spot.lengthStart = at + qsizetype(qstrlen(f.tag));
      spot.close = bytes.indexOf(']', spot.lengthStart);
    }
    const QString lengthText =
        spot.close < 0 ? QString() : FromCp1252(Mid(bytes, spot.lengthStart, spot.close - spot.lengthStart));
    if (spot.close < 0 || !IsNumeric(lengthText)) {
      if (fi == kNPower) {
        store.Header.EmergencyPower = 0;
        continue;
      }
      return fail(ReadResult::Refused);
    }
    const double length = RoundHalfEven(LeadingNumber(lengthText));
    if (length < 1)
      continue;
    const qsizetype take = length > double(bytes.size()) ? bytes.size() : qsizetype(length);
    const QString value = FromCp1252(Mid(bytes, spot.close + 1, take));
    switch (f.kind) {
    case Kind::Text:
      store.Header.*(f.text) = value;
      break;
    case Kind::District:
      store.Header.*(f.text) = FitDistrict(value);
      break;
    case Kind::Int:
      if (fi == kNPower) {
        store.Header.EmergencyPower = IsNumeric(value) ? ToInt16(LeadingNumber(QStringView(value).trimmed())) : 0;
        break;
      }
      if (!RunStep(prompter, [&] { store.Header.*(f.number) = HeaderInt(value); }))
        return fail(ReadResult::Cancelled);
      break;
    }
  }

  if (store.Header.MyCall.isEmpty() || store.Header.OpCall.isEmpty())
    return fail(ReadResult::Refused);

  const qsizetype endHead = seq ? seq->endHead : bytes.indexOf(kEndHead);
  if (endHead < 0)
    return fail(ReadResult::Refused);

  // The QSO part, without blanks around it.
  const char* data = bytes.constData();
  qsizetype begin = endHead + kEndHead.size();
  qsizetype end = bytes.size();
  while (begin < end && IsBlank(data[begin]))
    ++begin;
  while (end > begin && IsBlank(data[end - 1]))
    --end;

  if (end - begin >= 15) {
    // Lines too short to hold a QSO, or with too few fields, are skipped; no
    // line after them is lost. A last line without CR LF is read as well.
    const qsizetype lines = std::count(data + begin, data + end, '\n');
    store.Records.reserve(size_t(lines + 1));
    // "OE1ABC" "×" "12345" "¶": about 16 characters a QSO; reserving enough
    // keeps the index from being copied while it grows.
    store.CallIndex.reserve(lines * 16 + 16);

    // Equal field texts share one copy: most fields hold one of a few values.
    // The table starts small and grows with the distinct texts: a table sized
    // for every line is mostly empty and each look-up misses the cache.
    FieldTextPool pool(size_t(lines / 8));
    // A field that equals the same field of the line before takes its text
    // without a look-up (dates, modes, operators mostly do).
    QByteArrayView lastParts[19];
    FieldText lastTexts[19];
    QByteArrayView parts[20];
    qsizetype pos = begin;
    // Line number of the line at pos, for messages.
    int lineNo = 1 + int(std::count(data, data + begin, '\n'));
    while (pos < end) {
      const qsizetype cr = FindLineEnd(data, pos, end);
      const qsizetype lineLength = cr - pos;
      const QByteArrayView line = Mid(bytes, pos, lineLength);
      const int thisLine = lineNo;
      lineNo += 1 + int(std::count(line.begin(), line.end(), '\n'));
      pos = cr + 2;
      // A line that holds something but no QSO is named when the log is opened.
      auto skip = [&] {
        if (!line.trimmed().isEmpty())
          store.SkippedLines.push_back(thisLine);
      };
      if (lineLength <= 15) {
        skip();
        continue;
      }
      const QByteArrayView body = line.first(line.size() - 1);
      // Fields are a few bytes long: one pass over the line finds them
      // faster than a search call per field.
      int count = 0;
      const char* bytesOfLine = body.data();
      const qsizetype bodySize = body.size();
      qsizetype start = 0;
      for (qsizetype k = 0; k < bodySize; ++k) {
        if (bytesOfLine[k] != kSep)
          continue;
        if (count < 20)
          parts[count] = QByteArrayView(bytesOfLine + start, k - start);
        ++count;
        start = k + 1;
      }
      if (count < 20)
        parts[count] = QByteArrayView(bytesOfLine + start, bodySize - start);
      ++count;
      if (count < 16) {
        skip();
        continue;
      }
      const int n = int(store.Records.size());
      QsoRecord r;
      auto part = [&](int k) { return k < count && k < 20 ? parts[k] : QByteArrayView(); };
      auto text = [&](int k) {
        const QByteArrayView b = part(k);
        if (b != lastParts[k]) {
          lastParts[k] = b;
          lastTexts[k] = pool.fromCp1252(b);
        }
        return lastTexts[k];
      };
      bool ok = RunStep(prompter, [&] {
        try {
          // The call index marks the end of a callsign with "×": a callsign
          // holding one would make a search find another call.
          if (part(0).contains(kMarkByte))
            throw VkError(QStringLiteral("Ungültiges Rufzeichen ") + FromCp1252(part(0)));
          r.Call = text(0);
          r.Band = ToInt16(LeadingNumber(part(1)));
          r.District = part(2).size() == 2 ? text(2) : pool.get(FitDistrict(FromCp1252(part(2))));
          r.QsoDate = text(3);
          r.QsoTime = text(4);
          r.RstSent = text(5);
          r.RstRcvd = text(6);
          r.Qsl = ToInt16(LeadingNumber(part(7)));
          r.Mode = text(8);
          r.Mode2 = text(9);
          r.Status = ToInt16(LeadingNumber(part(10)));
          r.OpCall = text(11);
          r.Note = text(12);
          r.Reserved13 = text(13);
          r.FreqKhz = ToSingle(LeadingNumber(part(14)));
          r.Reserved15 = ToSingle(LeadingNumber(part(15)));
          r.Extra16 = text(16);
          r.Extra17 = text(17);
          r.Extra18 = text(18);
          r.SeqNo = float(n);
        } catch (const VkError& e) {
          throw VkError(ErrorInLine(e.description(), path, thisLine));
        }
      });
      if (!ok)
        return fail(ReadResult::Cancelled);
      store.CallIndex += r.Call;
      store.CallIndex += kIndexMark;
      AppendDecimal(store.CallIndex, n);
      store.CallIndex += kIndexSep;
      store.Records.push_back(std::move(r));
    }
  }
  // A last line without its CR LF (a write cut short, an edited file) gets one,
  // so a QSO appended later starts a line of its own and reads back; a cut
  // fragment stays a line of its own that the reader skips.
  if (bytes.size() > endHead + kEndHead.size() && !bytes.endsWith("\r\n"))
    bytes += "\r\n";
  store.SetLogBytes(std::move(bytes));
  return ReadResult::Loaded;
}

ReadResult ReadLogFile(LogStore& store, const QString& path, Prompter& prompter, const DateTimeSeparators& seps) {
  BusyPointer busy(prompter);
  QByteArray bytes;
  const bool read = RunStep(prompter, [&] { bytes = ReadFileBytes(path); });
  if (!read) {
    store.ResetHeader(seps);
    store.Records.clear();
    store.CallIndex = QString(kIndexSep);
    return ReadResult::Cancelled;
  }
  const DiskStamp stamp = DiskStamp::Of(path, bytes);
  const ReadResult r = ParseLogBytes(store, std::move(bytes), prompter, seps, path);
  if (r == ReadResult::Refused)
    prompter.message(RefusedLogText(path), Icon::Critical, Buttons::Ok);
  if (r == ReadResult::Loaded) {
    store.FilePath = path;
    store.Disk = stamp;
  }
  return r;
}

QString LogChangedOnDiskText(const QString& path) {
  return QStringLiteral("Die Logdatei\n%1\nwurde außerhalb des Programms geändert.\n\n"
                        "Es wurde nichts geschrieben, damit diese Änderung nicht verloren geht. "
                        "Bitte das Log neu laden (\"Log Öffnen\").")
      .arg(path);
}

bool SaveLog(LogStore& store, Prompter& prompter) {
  if (!store.Disk.stillOnDisk(store.FilePath)) {
    prompter.message(LogChangedOnDiskText(store.FilePath), Icon::Warning, Buttons::Ok);
    return false;
  }
  store.BeforeSave(store);
  return RunStep(prompter, [&] { SaveLogFileAtomically(store.FilePath, store.LogBytes(), &store.Disk); });
}

} // namespace vk
