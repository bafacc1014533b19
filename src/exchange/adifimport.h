#pragma once

#include "core/districts.h"
#include "core/qsorecord.h"
#include "core/separators.h"
#include "core/settingsfile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

namespace vk {

// One field of an ADIF record: its name in upper case and its value.
// `badLength`: the declared length did not end the value at the next tag (or
// the end of the file), so the value was taken up to the next "<" instead.
struct AdifItem {
  QString name;
  QString value;
  bool badLength = false;
  bool operator==(const AdifItem&) const = default;
};
using AdifFields = std::vector<AdifItem>;

// An ADIF file as read: the records after the header, each a list of fields in
// file order.
struct AdifDocument {
  enum Problem {
    None,
    NoLineBreak, // the file holds no line break at all
    NoHeader,    // no "<EOH>"
  };
  Problem problem = None;
  std::vector<AdifFields> records;
  // Fields after the last "<EOR>" (a file cut short): no record, but not
  // silently dropped either.
  AdifFields unterminated;
};

// Reads an ADIF file's bytes. A file without "<EOH>" whose first character is
// a tag has no header: it starts with a record. Tags and field names are read
// without regard to case. A value is taken by its declared length in bytes when what follows it
// is the next tag (blanks and line breaks before it allowed) or the end of the
// file, so it may hold "<"; a value so taken must not hold an "<EOR>" of its
// own. Otherwise the value is the text up to the next "<" and the field is
// marked (`badLength`): a wrong length, an empty one, one that is no number or
// beyond 64 bits. A value is decoded as UTF-8 when it is valid UTF-8, else as
// Windows-1252. Text outside tags is ignored.
AdifDocument ReadAdifBytes(QByteArrayView bytes);
// The same for a text, as its Windows-1252 bytes.
AdifDocument ReadAdif(QStringView text);
// Reads the file; throws VkError when it cannot be read.
AdifDocument ReadAdifFile(const QString& path);

// "Datei kann nicht importiert werden." and the reason, for a file refused as a
// whole; empty when the file can be used. At loading a file also needs a record.
QString AdifRefusalText(const AdifDocument& doc, bool loading);

// --- the mapping of ADIF fields to log fields ------------------------------------

inline constexpr int kAdifMappingCount = 14;
// Index of each mapping (the order of the templates' lines).
enum AdifMap {
  kMapCall = 0,
  kMapBand = 1,
  kMapBezirk = 2,
  kMapDatum = 3,
  kMapZeit = 4,
  kMapRstGeg = 5,
  kMapRstErh = 6,
  kMapFrequenz = 7,
  kMapMode = 8,
  kMapOpCall = 9,
  kMapDupe = 10,
  kMapNotiz = 11,
  kMapQsl = 12,
  kMapMyBezirk = 13,
};
// The first ten mappings must be set before an import.
inline constexpr int kAdifRequiredCount = 10;

// The ADIF field names, by mapping index.
using AdifMapping = std::array<QString, kAdifMappingCount>;

// "Call:", "Band:", ... by mapping index.
QString AdifMappingLabel(int index);
// The ADIF name chosen when the first record has it ("CALL"); empty for none.
QString AdifPreselection(int index);

// The field names of every record, each once, in the order they first appear
// (a field the first record lacks still counts).
QStringList RecordFieldNames(const AdifDocument& doc);
// Sets every mapping whose pre-selected name is among `names`; others keep
// their text. Without STATE the district is the received exchange
// (SRX_STRING, else SRX) when the file has one; without OPERATOR the operator
// is STATION_CALLSIGN.
void Preselect(AdifMapping& mapping, const QStringList& names);
// The mapping as pre-selected from the fields of all records.
AdifMapping PreselectedMapping(const AdifDocument& doc);

// The first required mapping that is empty, or -1.
int MissingMapping(const AdifMapping& mapping);
// "Weise das ADIF-Feld für " + label + " zu."
QString MissingMappingText(int index);

// A mapping text as the combo keeps it: upper case, no surrounding blanks.
QString NormaliseMappingText(const QString& text);

// Templates 1 to 4: section "ADIF" + n, one line per mapping: two digits and the text.
QStringList AdifTemplateLines(const AdifMapping& mapping);
void SaveAdifTemplate(const SettingsFile& settings, int n, const AdifMapping& mapping);
// Applies the template's lines; false (mapping unchanged) when it has none.
bool LoadAdifTemplate(const SettingsFile& settings, int n, AdifMapping& mapping);
// Applies template lines as read from a section.
bool ApplyAdifTemplateLines(const QStringList& lines, AdifMapping& mapping);

// --- checks and conversion -----------------------------------------------------

// The outcome for one record: the error text of the first failing field, or the
// converted record.
struct AdifConversion {
  bool ok = false;
  QString error;
  QsoRecord record;
  bool noteCut = false; // taken, with the note cut to the entry line's 250 characters
};

// Checks the record's mapped fields in record order and converts it. A field
// whose declared length was wrong refuses the record. Every mapped value must
// be one the entry line could have produced (its characters, its lengths,
// digits only in the reports, a frequency in the record's band); trimming and
// upper case aside, a value the entry line would refuse or change refuses the
// record, except a note over 250 characters, which is cut (`noteCut`). A
// record without call, date, time or mode, or without band and a frequency
// that names one, is refused (MissingFieldText). A frequency of 0 (or none)
// becomes the lower edge of the record's own band. The district may be an
// exchange ("599 es" is ES); USB and LSB are SSB.
AdifConversion ConvertAdifRecord(const AdifFields& fields, const AdifMapping& mapping, const DistrictTable& districts,
                                 const DateTimeSeparators& seps);

// "Feldlänge von NAME passt nicht zum Wert": a record with a wrong declared length.
QString BadLengthText(const QString& fieldName);
// "Notiz gekürzt": a record taken with its note cut.
QString NoteCutText();
// "Datensatz ohne <EOR>": fields after the last end of record.
QString UnterminatedRecordText();
// "Feld BAND fehlt": a record without a field it needs.
QString MissingFieldText(const QString& fieldName);

// The value of the field mapped to `index`, or empty.
QString MappedValue(const AdifFields& fields, const AdifMapping& mapping, int index);

} // namespace vk
