#include "exchange/adifimport.h"

#include "core/codepage.h"
#include "core/contest.h"
#include "core/fieldchars.h"
#include "core/logstore.h"
#include "core/numbers.h"
#include "core/vkerror.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace vk {

// --- reading --------------------------------------------------------------------

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether a value ending at `end` is followed by the next tag or the end of the file.
bool EndsAtTag(QByteArrayView bytes, qsizetype end) {
  while (end < bytes.size() && IsBlankByte(bytes[end]))
    ++end;
  return end >= bytes.size() || bytes[end] == '<';
}

// A value must not swallow the end of its record.
bool HoldsEor(QByteArrayView value) {
  for (qsizetype at = value.indexOf('<'); at >= 0 && at + 5 <= value.size(); at = value.indexOf('<', at + 1))
    if (value.sliced(at, 5).compare("<EOR>", Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// UTF-8 when the bytes are valid UTF-8 (other loggers write it), else Windows-1252.
QString DecodeValue(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError())
    return text;
  return FromCp1252(bytes);
}

} // namespace

namespace {

// Reads the records; `inHeader`: the file starts with a header (up to "<EOH>").
AdifDocument ScanAdif(QByteArrayView bytes, bool inHeader) {
  AdifDocument doc;
  AdifFields current;
  const qsizetype size = bytes.size();
  qsizetype pos = 0;
  while (pos < size) {
    const qsizetype open = bytes.indexOf('<', pos);
    if (open < 0)
      break;
    // The tag ends at the next ">"; a "<" before it starts the tag anew.
    qsizetype close = open + 1;
    while (close < size && bytes[close] != '>' && bytes[close] != '<')
      ++close;
    if (close >= size)
      break;
    if (bytes[close] == '<') {
      pos = close;
      continue;
    }
    const QByteArrayView tag = bytes.sliced(open + 1, close - open - 1);
    pos = close + 1;
    const qsizetype colon = tag.indexOf(':');
    if (colon < 0) {
      const QByteArrayView word = tag.trimmed();
      if (inHeader && word.compare("EOH", Qt::CaseInsensitive) == 0) {
        inHeader = false;
        current.clear();
      } else if (!inHeader && word.compare("EOR", Qt::CaseInsensitive) == 0) {
        doc.records.push_back(std::move(current));
        current.clear();
      }
      continue;
    }
    // "<NAME:LENGTH>" or "<NAME:LENGTH:TYPE>"
    const QString name = FromCp1252(tag.first(colon).trimmed()).toUpper();
    QByteArrayView lengthText = tag.sliced(colon + 1);
    if (const qsizetype typeColon = lengthText.indexOf(':'); typeColon >= 0)
      lengthText = lengthText.first(typeColon);
    bool numeric = false;
    const qlonglong length = lengthText.trimmed().toLongLong(&numeric);
    AdifItem item{name, QString(), false};
    if (numeric && length >= 0 && length <= size - pos && EndsAtTag(bytes, pos + qsizetype(length)) &&
        !HoldsEor(bytes.sliced(pos, qsizetype(length)))) {
      item.value = DecodeValue(bytes.sliced(pos, qsizetype(length)));
      pos += qsizetype(length);
    } else {
      // A wrong length, none, or one that is no number (or beyond 64 bits):
      // the value is a guess, and the field says so.
      const qsizetype next = bytes.indexOf('<', pos);
      const qsizetype end = next < 0 ? size : next;
      item.value = DecodeValue(bytes.sliced(pos, end - pos));
      item.badLength = true;
      pos = end;
    }
    if (!inHeader && !name.isEmpty())
      current.push_back(std::move(item));
  }
  if (inHeader)
    doc.problem = AdifDocument::NoHeader;
  else
    doc.unterminated = std::move(current);
  return doc;
}

} // namespace

AdifDocument ReadAdifBytes(QByteArrayView bytes) {
  if (!bytes.contains('\n') && !bytes.contains('\r')) {
    AdifDocument doc;
    doc.problem = AdifDocument::NoLineBreak;
    return doc;
  }
  AdifDocument doc = ScanAdif(bytes, true);
  // Without "<EOH>", a file whose first character is a tag starts with its
  // first record (text before the first tag needs a header).
  if (doc.problem == AdifDocument::NoHeader) {
    qsizetype first = 0;
    while (first < bytes.size() && IsBlankByte(bytes[first]))
      ++first;
    if (first < bytes.size() && bytes[first] == '<')
      doc = ScanAdif(bytes, false);
  }
  return doc;
}

AdifDocument ReadAdif(QStringView text) { return ReadAdifBytes(ToCp1252(text)); }

AdifDocument ReadAdifFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw VkError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError)
    throw VkError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
  return ReadAdifBytes(bytes);
}

QString AdifRefusalText(const AdifDocument& doc, bool loading) {
  const QString head = QStringLiteral("Datei kann nicht importiert werden.\n\n");
  if (doc.problem == AdifDocument::NoLineBreak)
    return head + QStringLiteral("In der Datei sind keine Zeilenumbrüche.");
  if (doc.problem == AdifDocument::NoHeader || (loading && doc.records.empty()))
    return head + QStringLiteral("Keine gültige ADIF-Datei.");
  return {};
}

// --- mapping --------------------------------------------------------------------

namespace {

struct MappingInfo {
  const char16_t* label;
  const char16_t* preselection;
};

constexpr std::array<MappingInfo, kAdifMappingCount> kMappings = {{
    {u"Call:", u"CALL"},
    {u"Band:", u"BAND"},
    {u"Bezirk:", u"STATE"},
    {u"Datum:", u"QSO_DATE"},
    {u"Zeit:", u"TIME_ON"},
    {u"RSTgeg:", u"RST_SENT"},
    {u"RSTerh:", u"RST_RCVD"},
    {u"Frequenz:", u"FREQ"},
    {u"Mode:", u"MODE"},
    {u"OPCall:", u"OPERATOR"},
    {u"Dupe:", u""},
    {u"Notiz:", u"NOTES"},
    {u"QSL:", u"QSL_SENT"},
    {u"MyBezirk:", u""},
}};

} // namespace

QString AdifMappingLabel(int index) {
  return index >= 0 && index < kAdifMappingCount ? QString::fromUtf16(kMappings[size_t(index)].label) : QString();
}

QString AdifPreselection(int index) {
  return index >= 0 && index < kAdifMappingCount ? QString::fromUtf16(kMappings[size_t(index)].preselection)
                                                 : QString();
}

QStringList RecordFieldNames(const AdifDocument& doc) {
  QStringList names;
  QSet<QString> seen;
  for (const AdifFields& record : doc.records)
    for (const AdifItem& f : record)
      if (!seen.contains(f.name)) {
        seen.insert(f.name);
        names << f.name;
      }
  return names;
}

void Preselect(AdifMapping& mapping, const QStringList& names) {
  for (int i = 0; i < kAdifMappingCount; ++i) {
    const QString pre = AdifPreselection(i);
    if (!pre.isEmpty() && names.contains(pre))
      mapping[size_t(i)] = pre;
  }
  // Contest loggers send the district as the received exchange, and a
  // single operator's file may name the station only.
  if (!names.contains(AdifPreselection(kMapBezirk)))
    for (const char* exchange : {"SRX_STRING", "SRX"})
      if (names.contains(QLatin1String(exchange))) {
        mapping[kMapBezirk] = QLatin1String(exchange);
        break;
      }
  if (!names.contains(AdifPreselection(kMapOpCall)) && names.contains(QLatin1String("STATION_CALLSIGN")))
    mapping[kMapOpCall] = QStringLiteral("STATION_CALLSIGN");
}

AdifMapping PreselectedMapping(const AdifDocument& doc) {
  AdifMapping m;
  Preselect(m, RecordFieldNames(doc));
  return m;
}

int MissingMapping(const AdifMapping& mapping) {
  for (int i = 0; i < kAdifRequiredCount; ++i)
    if (mapping[size_t(i)].trimmed().isEmpty())
      return i;
  return -1;
}

QString MissingMappingText(int index) {
  return QStringLiteral("Weise das ADIF-Feld für ") + AdifMappingLabel(index) + QStringLiteral(" zu.");
}

QString NormaliseMappingText(const QString& text) { return text.trimmed().toUpper(); }

QStringList AdifTemplateLines(const AdifMapping& mapping) {
  QStringList lines;
  for (int i = 0; i < kAdifMappingCount; ++i)
    lines << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + NormaliseMappingText(mapping[size_t(i)]);
  return lines;
}

namespace {

QString TemplateSection(int n) { return QStringLiteral("ADIF") + QString::number(n); }

} // namespace

void SaveAdifTemplate(const SettingsFile& settings, int n, const AdifMapping& mapping) {
  settings.DeleteSection(TemplateSection(n));
  settings.WriteSection(TemplateSection(n), AdifTemplateLines(mapping));
}

bool ApplyAdifTemplateLines(const QStringList& lines, AdifMapping& mapping) {
  QStringList used;
  for (const QString& l : lines)
    if (!l.isEmpty())
      used << l;
  if (used.isEmpty())
    return false;
  for (qsizetype k = 0; k < used.size() && k < kAdifMappingCount; ++k) {
    const QString& line = used[k];
    bool ok = false;
    const int index = line.left(2).toInt(&ok);
    if (ok && index >= 0 && index < kAdifMappingCount)
      mapping[size_t(index)] = line.mid(2);
  }
  return true;
}

bool LoadAdifTemplate(const SettingsFile& settings, int n, AdifMapping& mapping) {
  if (!settings.exists())
    return false;
  return ApplyAdifTemplateLines(settings.ReadSection(TemplateSection(n)), mapping);
}

// --- checks and conversion --------------------------------------------------------

namespace {

// The checks in the order they are tried for a field that feeds several log fields.
constexpr std::array<int, 12> kCheckOrder = {kMapCall,   kMapBand, kMapDatum,  kMapBezirk,   kMapZeit,     kMapRstGeg,
                                             kMapRstErh, kMapMode, kMapOpCall, kMapFrequenz, kMapMyBezirk, kMapNotiz};

// The longest texts the entry line takes.
constexpr qsizetype kCallLength = kMaxCallLength;
constexpr qsizetype kReportLength = 3;
constexpr qsizetype kNoteLength = kMaxNoteLength;

QString CheckError(int index) {
  switch (index) {
  case kMapCall:
    return QStringLiteral("Call ungürlig");
  case kMapBand:
    return QStringLiteral("Band ungürlig");
  case kMapDatum:
    return QStringLiteral("Datum ungürlig");
  case kMapBezirk:
    return QStringLiteral("Bezirk ungürlig");
  case kMapZeit:
    return QStringLiteral("Zeit ungürlig");
  case kMapRstGeg:
    return QStringLiteral("RSTgeg ungürlig");
  case kMapRstErh:
    return QStringLiteral("RSTerh ungürlig");
  case kMapMode:
    return QStringLiteral("Mode ungürlig");
  case kMapOpCall:
    return QStringLiteral("OpCall ungürlig");
  case kMapFrequenz:
    return QStringLiteral("Freq. ungürlig");
  case kMapMyBezirk:
    return QStringLiteral("MyBezirk ungürlig");
  case kMapNotiz:
    return QStringLiteral("Notiz ungültig");
  default:
    return {};
  }
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool AllDigits(QStringView s) { return std::all_of(s.begin(), s.end(), IsDigit); }

// yyyymmdd
std::optional<QDate> AdifDate(QStringView v) {
  if (v.size() != 8 || !AllDigits(v))
    return std::nullopt;
  const QDate d(v.left(4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt());
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// hhmm or hhmmss; the seconds are dropped
std::optional<QTime> AdifTime(QStringView v) {
  if ((v.size() != 4 && v.size() != 6) || !AllDigits(v))
    return std::nullopt;
  const int seconds = v.size() == 6 ? v.mid(4, 2).toInt() : 0;
  const QTime t(v.left(2).toInt(), v.mid(2, 2).toInt(), seconds);
  return t.isValid() ? std::optional<QTime>(QTime(t.hour(), t.minute())) : std::nullopt;
}

// A frequency in MHz ("3.650", "3.6505", "7") as whole kHz, read from its
// digits (no binary rounding): parts of a kHz are dropped, as the band window
// drops them. nullopt for anything but digits with at most one ".".
std::optional<int> AdifKhz(QStringView v) {
  const qsizetype dot = v.indexOf(QLatin1Char('.'));
  const QStringView whole = dot < 0 ? v : v.left(dot);
  const QStringView fraction = dot < 0 ? QStringView() : v.mid(dot + 1);
  if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > 5 || !AllDigits(whole) || !AllDigits(fraction))
    return std::nullopt;
  const QString khzDigits = fraction.left(3).toString().leftJustified(3, QLatin1Char('0'));
  return whole.toInt() * 1000 + khzDigits.toInt();
}

// The frequencies the entry line can log on a band: the band's MHz and three kHz digits.
bool InBand(int khz, int band) {
  if (BandListIndex(band) < 0)
    return false;
  const int low = FrequencyPieces(band).first.toInt() * 1000;
  return khz >= low && khz <= low + 999;
}

// The district of an exchange as contest loggers send it ("599 ES", "es"):
// its last word, in upper case.
QString ExchangeDistrict(const QString& v) {
  const QString trimmed = v.trimmed();
  return trimmed.mid(trimmed.lastIndexOf(QLatin1Char(' ')) + 1).toUpper();
}

// SSB as other loggers name it: by its sideband.
QString LogMode(const QString& v) {
  const QString m = v.trimmed().toUpper();
  return m == QLatin1String("USB") || m == QLatin1String("LSB") ? QStringLiteral("SSB") : m;
}

// The band of a frequency the entry line could log; 0 for none.
int BandOfKhz(int khz) {
  for (int band : {40, 80, 30})
    if (InBand(khz, band))
      return band;
  return 0;
}

bool IsDistrict(QStringView v, const DistrictTable& districts) {
  if (v.size() != 2)
    return false;
  const int i = districts.DistrictIndex(v);
  return i != 0 && districts[i].Code == v;
}

// Letters, digits and "/", as the callsign fields take them.
bool IsCallText(QStringView v) {
  return std::all_of(v.begin(), v.end(), [](QChar c) {
    return IsDigit(c) || c == QLatin1Char('/') || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
  });
}

// Printable characters the log file holds as they are: no control character,
// no separator of the log line.
bool IsLogText(QStringView v) {
  return std::all_of(v.begin(), v.end(), [](QChar c) { return c.isPrint() && IsStorableChar(c); });
}

bool Passes(int index, const QString& raw, const DistrictTable& districts) {
  const QString v = raw.trimmed();
  switch (index) {
  case kMapCall: {
    const QString call = v.toUpper();
    return call.size() >= 3 && call.size() <= kCallLength && IsCallText(call);
  }
  case kMapOpCall: {
    // The log allows a QSO without operator, and the export writes it with
    // the length 0: such a record must come back in.
    const QString op = v.toUpper();
    return op.isEmpty() || (op.size() >= 3 && op.size() <= kCallLength && IsLogText(op));
  }
  case kMapBand: {
    const QString b = v.toUpper();
    return b == QLatin1String("40M") || b == QLatin1String("80M") || b == QLatin1String("30M");
  }
  case kMapDatum:
    return AdifDate(v).has_value();
  case kMapBezirk:
  case kMapMyBezirk:
    return IsDistrict(ExchangeDistrict(v), districts);
  case kMapZeit:
    return AdifTime(v).has_value();
  case kMapRstGeg:
  case kMapRstErh:
    return (v.size() == 2 || v.size() == kReportLength) && AllDigits(v);
  case kMapMode: {
    const QString m = LogMode(v);
    return m == QLatin1String("SSB") || m == QLatin1String("CW");
  }
  case kMapFrequenz:
    return AdifKhz(v).has_value();
  case kMapNotiz:
    return IsLogText(v);
  default:
    return true;
  }
}

} // namespace

QString BadLengthText(const QString& fieldName) {
  return QStringLiteral("Feldlänge von %1 passt nicht zum Wert").arg(fieldName);
}

QString NoteCutText() { return QStringLiteral("Notiz gekürzt"); }

QString UnterminatedRecordText() { return QStringLiteral("Datensatz ohne <EOR>"); }

QString MissingFieldText(const QString& fieldName) { return QStringLiteral("Feld %1 fehlt").arg(fieldName); }

QString MappedValue(const AdifFields& fields, const AdifMapping& mapping, int index) {
  const QString name = NormaliseMappingText(mapping[size_t(index)]);
  if (name.isEmpty())
    return {};
  for (const AdifItem& f : fields)
    if (f.name == name)
      return f.value;
  return {};
}

AdifConversion ConvertAdifRecord(const AdifFields& fields, const AdifMapping& mapping, const DistrictTable& districts,
                                 const DateTimeSeparators& seps) {
  AdifMapping names;
  for (int i = 0; i < kAdifMappingCount; ++i)
    names[size_t(i)] = NormaliseMappingText(mapping[size_t(i)]);

  AdifConversion out;
  // A wrong length means the file is not what its writer meant: the record is
  // not taken, whichever field it was.
  for (const AdifItem& f : fields)
    if (f.badLength) {
      out.error = BadLengthText(f.name);
      return out;
    }
  for (const AdifItem& f : fields)
    for (int index : kCheckOrder)
      if (!names[size_t(index)].isEmpty() && f.name == names[size_t(index)] && !Passes(index, f.value, districts)) {
        out.error = CheckError(index);
        return out;
      }

  // A record needs what the entry line needs: a call, a band (its own or the
  // one of its frequency), a date, a time and a mode.
  auto has = [&](int index) {
    for (const AdifItem& f : fields)
      if (f.name == names[size_t(index)] && !f.value.trimmed().isEmpty())
        return true;
    return false;
  };
  for (int index : {kMapCall, kMapBand, kMapDatum, kMapZeit, kMapMode}) {
    if (names[size_t(index)].isEmpty() || has(index))
      continue;
    if (index == kMapBand && !names[kMapFrequenz].isEmpty() && has(kMapFrequenz) &&
        BandOfKhz(AdifKhz(MappedValue(fields, mapping, kMapFrequenz).trimmed()).value_or(0)) != 0)
      continue;
    out.error = MissingFieldText(names[size_t(index)]);
    return out;
  }

  // Every value passed the checks: it goes into the record as it is, only
  // trimmed and, where the entry line does so, in upper case.
  QsoRecord& r = out.record;
  r.Reserved13 = QStringLiteral("0");
  int khz = 0;
  for (const AdifItem& f : fields) {
    const QString v = f.value.trimmed();
    for (int index = 0; index < kAdifMappingCount; ++index) {
      if (names[size_t(index)].isEmpty() || f.name != names[size_t(index)])
        continue;
      switch (index) {
      case kMapCall:
        r.Call = v.toUpper();
        break;
      case kMapBand:
        r.Band = std::int16_t(LeadingNumber(v));
        break;
      case kMapBezirk:
        r.District = FitDistrict(ExchangeDistrict(v));
        break;
      case kMapDatum:
        if (auto d = AdifDate(v))
          r.QsoDate = seps.FormatDate(*d);
        break;
      case kMapZeit:
        if (auto t = AdifTime(v))
          r.QsoTime = seps.FormatTime(*t);
        break;
      case kMapRstGeg:
        r.RstSent = v;
        break;
      case kMapRstErh:
        r.RstRcvd = v;
        break;
      case kMapFrequenz:
        khz = AdifKhz(v).value_or(0);
        break;
      case kMapMode:
        // Stored in upper case: the tallies and the dupe check read "SSB" and "CW".
        r.Mode = LogMode(v);
        r.Mode2 = r.Mode;
        break;
      case kMapOpCall:
        r.OpCall = v.toUpper();
        break;
      case kMapNotiz:
        out.noteCut = v.size() > kNoteLength;
        r.Note = v.left(kNoteLength);
        break;
      case kMapQsl:
        r.Qsl = v.toUpper() == QLatin1String("Y") ? 1 : 0;
        break;
      default:
        break;
      }
    }
  }
  if (r.Band == 0)
    r.Band = std::int16_t(BandOfKhz(khz));
  // A frequency of 0 (or none) is the band's lower edge; any other must lie
  // in the record's band as the entry line would log it.
  if (khz != 0 && !InBand(khz, r.Band)) {
    out.record = {};
    out.noteCut = false;
    out.error = CheckError(kMapFrequenz);
    return out;
  }
  r.FreqKhz = khz != 0 ? float(khz) : (BandListIndex(r.Band) >= 0 ? DefaultFrequencyKhz(r.Band) : 0.0f);
  r.Reserved15 = 0;
  out.ok = true;
  return out;
}

} // namespace vk
