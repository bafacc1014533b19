#include "exchange/adifimport.h"

#include "core/codepage.h"
#include "core/contest.h"
#include "core/logstore.h"
#include "core/numbers.h"
#include "core/vkerror.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace vk {

// --- reading --------------------------------------------------------------------

AdifDocument ReadAdif(QStringView text) {
  AdifDocument doc;
  if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
    doc.problem = AdifDocument::NoLineBreak;
    return doc;
  }
  bool inHeader = true;
  AdifFields current;
  const qsizetype size = text.size();
  qsizetype pos = 0;
  while (pos < size) {
    const qsizetype open = text.indexOf(QLatin1Char('<'), pos);
    if (open < 0)
      break;
    // The tag ends at the next ">"; a "<" before it starts the tag anew.
    qsizetype close = open + 1;
    while (close < size && text[close] != QLatin1Char('>') && text[close] != QLatin1Char('<'))
      ++close;
    if (close >= size)
      break;
    if (text[close] == QLatin1Char('<')) {
      pos = close;
      continue;
    }
    const QStringView tag = text.mid(open + 1, close - open - 1);
    pos = close + 1;
    const qsizetype colon = tag.indexOf(QLatin1Char(':'));
    if (colon < 0) {
      const QStringView word = tag.trimmed();
      if (inHeader && word.compare(QLatin1String("EOH"), Qt::CaseInsensitive) == 0) {
        inHeader = false;
        current.clear();
      } else if (!inHeader && word.compare(QLatin1String("EOR"), Qt::CaseInsensitive) == 0) {
        doc.records.push_back(std::move(current));
        current.clear();
      }
      continue;
    }
    // "<NAME:LENGTH>" or "<NAME:LENGTH:TYPE>"
    const QString name = tag.left(colon).trimmed().toString().toUpper();
    QStringView lengthText = tag.mid(colon + 1);
    if (const qsizetype typeColon = lengthText.indexOf(QLatin1Char(':')); typeColon >= 0)
      lengthText = lengthText.left(typeColon);
    bool numeric = false;
    const qlonglong length = lengthText.trimmed().toLongLong(&numeric);
    QString value;
    if (numeric && length >= 0) {
      const qsizetype n = qsizetype(std::min<qlonglong>(length, size - pos));
      value = text.mid(pos, n).toString();
      pos += n;
    } else {
      const qsizetype next = text.indexOf(QLatin1Char('<'), pos);
      const qsizetype end = next < 0 ? size : next;
      value = text.mid(pos, end - pos).toString();
      pos = end;
    }
    if (!inHeader && !name.isEmpty())
      current.push_back({name, value});
  }
  if (inHeader)
    doc.problem = AdifDocument::NoHeader;
  return doc;
}

AdifDocument ReadAdifBytes(QByteArrayView bytes) { return ReadAdif(FromCp1252(bytes)); }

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

QStringList FirstRecordNames(const AdifDocument& doc) {
  QStringList names;
  if (!doc.records.empty())
    for (const AdifItem& f : doc.records.front())
      names << f.name;
  return names;
}

void Preselect(AdifMapping& mapping, const QStringList& names) {
  for (int i = 0; i < kAdifMappingCount; ++i) {
    const QString pre = AdifPreselection(i);
    if (!pre.isEmpty() && names.contains(pre))
      mapping[size_t(i)] = pre;
  }
}

AdifMapping PreselectedMapping(const AdifDocument& doc) {
  AdifMapping m;
  Preselect(m, FirstRecordNames(doc));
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
constexpr std::array<int, 11> kCheckOrder = {kMapCall,   kMapBand, kMapDatum,  kMapBezirk,   kMapZeit,    kMapRstGeg,
                                             kMapRstErh, kMapMode, kMapOpCall, kMapFrequenz, kMapMyBezirk};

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
  default:
    return {};
  }
}

bool AllDigits(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// yyyymmdd
std::optional<QDate> AdifDate(QStringView v) {
  if (v.size() != 8 || !AllDigits(v))
    return std::nullopt;
  const QDate d(v.left(4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt());
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// hhmm, seconds after it are dropped
std::optional<QTime> AdifTime(QStringView v) {
  if (v.size() < 4 || !AllDigits(v.left(4)))
    return std::nullopt;
  const QTime t(v.left(2).toInt(), v.mid(2, 2).toInt());
  return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

bool IsDistrict(QStringView v, const DistrictTable& districts) {
  if (v.size() != 2)
    return false;
  const int i = districts.DistrictIndex(v);
  return i != 0 && districts[i].Code == v;
}

bool Passes(int index, const QString& raw, const DistrictTable& districts) {
  const QString v = raw.trimmed();
  switch (index) {
  case kMapCall:
    return v.size() >= 3;
  case kMapOpCall:
    // The log allows a QSO without operator, and the export writes it with
    // the length 0: such a record must come back in.
    return v.isEmpty() || v.size() >= 3;
  case kMapBand: {
    const QString b = v.toUpper();
    return b == QLatin1String("40M") || b == QLatin1String("80M") || b == QLatin1String("30M");
  }
  case kMapDatum:
    return AdifDate(v).has_value();
  case kMapBezirk:
  case kMapMyBezirk:
    return IsDistrict(v, districts);
  case kMapZeit:
    return AdifTime(v).has_value();
  case kMapRstGeg:
  case kMapRstErh:
    return v.size() == 2 || v.size() == 3;
  case kMapMode: {
    const QString m = v.toUpper();
    return m == QLatin1String("SSB") || m == QLatin1String("CW");
  }
  case kMapFrequenz:
    return IsNumeric(v);
  default:
    return true;
  }
}

// A text as it may stand in a log line: line breaks and other control
// characters, and the log's own separators, become blanks.
QString LogText(const QString& value) {
  QString out = value;
  for (QChar& c : out)
    if (c.unicode() < 0x20 || c == kIndexSep || c == kIndexMark)
      c = QLatin1Char(' ');
  return out.trimmed();
}

} // namespace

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
  for (const AdifItem& f : fields)
    for (int index : kCheckOrder)
      if (!names[size_t(index)].isEmpty() && f.name == names[size_t(index)] && !Passes(index, f.value, districts)) {
        out.error = CheckError(index);
        return out;
      }

  QsoRecord& r = out.record;
  r.Reserved13 = QStringLiteral("0");
  bool freqSet = false;
  double freqMhz = 0;
  for (const AdifItem& f : fields) {
    const QString v = f.value.trimmed();
    for (int index = 0; index < kAdifMappingCount; ++index) {
      if (names[size_t(index)].isEmpty() || f.name != names[size_t(index)])
        continue;
      switch (index) {
      case kMapCall:
        r.Call = LogText(v).toUpper().left(13);
        break;
      case kMapBand:
        r.Band = std::int16_t(LeadingNumber(v));
        break;
      case kMapBezirk:
        r.District = FitDistrict(LogText(v));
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
        r.RstSent = LogText(v).toUpper();
        break;
      case kMapRstErh:
        r.RstRcvd = LogText(v).toUpper();
        break;
      case kMapFrequenz:
        freqMhz = LeadingNumber(v);
        freqSet = true;
        break;
      case kMapMode:
        // Stored in upper case: the tallies and the dupe check read "SSB" and "CW".
        r.Mode = LogText(v).toUpper().left(5);
        r.Mode2 = r.Mode;
        break;
      case kMapOpCall:
        r.OpCall = LogText(v).left(13);
        break;
      case kMapNotiz:
        r.Note = LogText(v);
        break;
      case kMapQsl:
        r.Qsl = v.toUpper() == QLatin1String("Y") ? 1 : 0;
        break;
      default:
        break;
      }
    }
  }
  r.FreqKhz = freqSet ? float(freqMhz * 1000.0) : 0.0f;
  if (r.FreqKhz == 0.0f && BandListIndex(r.Band) >= 0)
    r.FreqKhz = DefaultFrequencyKhz(r.Band);
  r.Reserved15 = 0;
  out.ok = true;
  return out;
}

} // namespace vk
