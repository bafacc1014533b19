/*
 * Tests the ADIF reader, the mapping of ADIF fields to log fields and its saved templates, the
 * conversion of one ADIF record into a log record, and the import into an open log. Helpers build
 * ADIF text from name and value pairs (Rec, Doc and Full, changed with Without, With and Plus) or
 * from raw bytes (Field, RawRec), so a case can carry wrong declared lengths or bytes of either
 * code page. ReadAdif and ReadAdifBytes turn that text into an AdifDocument. PlanAdifImport sorts
 * its records into taken, refused, already present and cut. ImportAdifIntoLog and
 * AppendAdifRecords then ask and write. The LogImportTest fixture starts from a saved two-QSO log
 * whose tally is a recount, and it checks after an import that the file rereads into the same
 * tallies.
 */
#include "core/codepage.h"
#include "core/logfile.h"
#include "core/textfile.h"
#include "exchange/adif.h"
#include "exchange/adifimport.h"
#include "exchange/adiflogimport.h"
#include "exchange/exportrows.h"
#include "session/session.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/goldencase.h"
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace vk;
using namespace vk::test;

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Writes the pairs in order as ADIF fields, each with its declared length. A pair with an empty
// name writes its value as it stands, which lets Plus slip in a raw tag of the wrong size. Every
// record ends with <EOR> and CR LF.
QString Rec(const Pairs& fields) {
  QString s;
  for (const auto& [name, value] : fields)
    s += name.isEmpty() ? value : AdifField(name, value);
  return s + QStringLiteral("<EOR>\r\n");
}

// A header made of a comment line, a version field and <EOH>, each on its own line, followed by
// the records with nothing between them.
QString Doc(const QStringList& records) {
  return QStringLiteral("; test\r\n<ADIF_VER:5>2.2.7\r\n<EOH>\r\n") + records.join(QString());
}

// A complete record as another logger might write it.
Pairs Full(const QString& call, const QString& band = QStringLiteral("80M"),
           const QString& state = QStringLiteral("AA"), const QString& time = QStringLiteral("0615"),
           const QString& mode = QStringLiteral("CW")) {
  // A frequency in the record's band.
  const QString freq = band.startsWith(QLatin1String("40"))   ? QStringLiteral("7.012")
                       : band.startsWith(QLatin1String("30")) ? QStringLiteral("10.112")
                                                              : QStringLiteral("3.512");
  // Every field a complete record needs, in this order, with the frequency in the record's band: a
  // band starting with 40 gets 7.012, one starting with 30 gets 10.112, and any other (80M, or 20m
  // in a failing case) gets 3.512.
  return {{"QSO_DATE", "20260501"}, {"TIME_ON", time},      {"CALL", call},   {"RST_SENT", "599"},
          {"RST_RCVD", "579"},      {"STATE", state},       {"FREQ", freq},   {"MODE", mode},
          {"BAND", band},           {"OPERATOR", "OE0AAA"}, {"QSL_SENT", "Y"}};
}

// Drops every field of that name.
Pairs Without(Pairs p, const QString& name) {
  std::erase_if(p, [&](const auto& f) { return f.first == name; });
  return p;
}

// A raw tag written as it stands (its declared length may be wrong); Rec
// writes a field with an empty name as its value alone.
Pairs Plus(Pairs p, const QString& raw) {
  p.push_back({QString(), raw});
  return p;
}

// Changes the value of every field of that name. A name the record lacks is not added, so a test
// that needs a new field pushes it back itself.
Pairs With(Pairs p, const QString& name, const QString& value) {
  for (auto& [n, v] : p)
    if (n == name)
      v = value;
  return p;
}

// Two districts, AA in state 1 and BB in state 2; finish is called after the last add.
DistrictTable TwoDistricts() {
  DistrictTable t;
  DistrictEntry a;
  a.Code = QStringLiteral("AA");
  a.State = 1;
  t.add(a);
  DistrictEntry b;
  b.Code = QStringLiteral("BB");
  b.State = 2;
  t.add(b);
  t.finish();
  return t;
}

// Sets every mapping slot to the ADIF field name preselected for it.
AdifMapping Standard() {
  AdifMapping m;
  for (int i = 0; i < kAdifMappingCount; ++i)
    m[size_t(i)] = AdifPreselection(i);
  return m;
}

} // namespace

// --- reader -------------------------------------------------------------------

TEST(AdifReader, ReadsValuesByDeclaredLengthAndTagsInAnyCase) {
  // Each case holds ADIF text and the fields of its first record; a third value of true marks a
  // field whose declared length did not fit its value.
  const struct {
    const char* what;
    QString text;
    AdifFields first;
  } cases[] = {
      {"lower-case tags and names",
       QStringLiteral("x\r\n<eoh>\n<call:6>OE1ABC<Band:3>80m<eor>\n"),
       {{"CALL", "OE1ABC"}, {"BAND", "80m"}}},
      {"a value holding <",
       QStringLiteral("<EOH>\r\n<NOTES:5>a<b>c<CALL:4>OE1A<EOR>\r\n"),
       {{"NOTES", "a<b>c"}, {"CALL", "OE1A"}}},
      {"a record spread over lines",
       QStringLiteral("<EOH>\r\n<CALL:6>OE1ABC\r\n<BAND:3>80m\r\n  <MODE:2>CW\r\n<EOR>"),
       {{"CALL", "OE1ABC"}, {"BAND", "80m"}, {"MODE", "CW"}}},
      {"a type after the length", QStringLiteral("<EOH>\n<QSO_DATE:8:d>20260501<EOR>"), {{"QSO_DATE", "20260501"}}},
      {"a length beyond the end takes the text up to the next tag and is marked",
       QStringLiteral("<EOH>\n<CALL:99>OE1<EOR>"),
       {{"CALL", "OE1", true}}},
      {"a length that is no number takes the text up to the next tag and is marked",
       QStringLiteral("<EOH>\n<CALL:x>OE1ABC<EOR>"),
       {{"CALL", "OE1ABC", true}}},
      {"an empty length is marked", QStringLiteral("<EOH>\n<NOTES:>x<EOR>"), {{"NOTES", "x", true}}},
      {"a length beyond 64 bits is marked",
       QStringLiteral("<EOH>\n<NOTES:18446744073709551617>x<EOR>"),
       {{"NOTES", "x", true}}},
      {"no header: the file starts with its first record",
       QStringLiteral("\r\n<CALL:6>OE1ABC<BAND:3>80m<EOR>\n<CALL:4>OE1B<EOR>\n"),
       {{"CALL", "OE1ABC"}, {"BAND", "80m"}}},
      {"a stray < before a tag", QStringLiteral("<EOH>\n a < b <CALL:4>OE1A<EOR>"), {{"CALL", "OE1A"}}},
  };
  for (const auto& c : cases) {
    // No case is a problem for the document as a whole; a bad length shows only as the mark on its
    // field.
    const AdifDocument d = ReadAdif(c.text);
    EXPECT_EQ(d.problem, AdifDocument::None) << c.what;
    if (c.first.empty()) {
      EXPECT_TRUE(d.records.empty()) << c.what;
      continue;
    }
    ASSERT_GE(d.records.size(), 1u) << c.what;
    EXPECT_EQ(d.records[0], c.first) << c.what;
  }
}

TEST(AdifReader, CountsDeclaredLengthsInCharactersOfTheCodePage) {
  // "Grüße" is five bytes in Windows-1252; the next field follows at once.
  const QByteArray bytes = ToCp1252(QStringLiteral("<EOH>\r\n<NOTES:5>Grüße<CALL:6>OE1ABC<EOR>\r\n"));
  // ReadAdifBytes gets the bytes, not a string. The length of five takes the whole word, and CALL
  // follows.
  const AdifDocument d = ReadAdifBytes(bytes);
  ASSERT_EQ(d.records.size(), 1u);
  EXPECT_EQ(d.records[0], (AdifFields{{"NOTES", QStringLiteral("Grüße")}, {"CALL", "OE1ABC"}}));
}

TEST(AdifReader, OurOwnExportReadsAsWritten) {
  // The export in the first golden case folder, with eight records.
  const QString path = GoldenCaseFolders().value(0) + QStringLiteral("adif.ADI");
  const AdifDocument d = ReadAdifFile(path);
  ASSERT_EQ(d.problem, AdifDocument::None);
  ASSERT_EQ(d.records.size(), 8u);
  EXPECT_EQ(d.records[1][2], (AdifItem{"CALL", "OEXAB"}));
  EXPECT_EQ(d.records[1].back(), (AdifItem{"NOTES", "Staatsfunk"}));
  EXPECT_EQ(d.records[7].back(), (AdifItem{"OPERATOR", ""}));
  // RecordFieldNames lists each name once, in the order the names first appear across all records.
  EXPECT_EQ(RecordFieldNames(d).join(','),
            "QSO_DATE,TIME_ON,CALL,RST_SENT,RST_RCVD,MY_STATE,STATE,FREQ,MODE,QSL_SENT,BAND,OPERATOR,NOTES,"
            "STATION_CALLSIGN");
}

TEST(AdifReader, RefusesFilesWithoutLineBreaksHeaderOrRecords) {
  // The general refusal; the other refusal texts are in the cases.
  const QString noAdif = QStringLiteral("Datei kann nicht importiert werden.\n\nKeine gültige ADIF-Datei.");
  const struct {
    QString text;
    bool loading;
    QString refusal;
  } cases[] = {
      {QStringLiteral("<EOH><CALL:4>OE1A<EOR>"), true,
       QStringLiteral("Datei kann nicht importiert werden.\n\nIn der Datei sind keine Zeilenumbrüche.")},
      // Text before the first tag needs a header; a file that starts with a
      // tag starts with its first record.
      {QStringLiteral("Logbuch\r\n<CALL:4>OE1A<EOR>\r\n"), true, noAdif},
      {QStringLiteral("Logbuch\r\n<CALL:4>OE1A<EOR>\r\n"), false, noAdif},
      {QStringLiteral("<CALL:4>OE1A<EOR>\r\n"), true, QString()},
      {QStringLiteral("<EOH>\r\n<CALL:4>OE1A"), true, noAdif},
      // The import itself needs the header only; the record without "<EOR>" is none.
      {QStringLiteral("<EOH>\r\n<CALL:4>OE1A"), false, QString()},
      {QStringLiteral("<eoh>\r\n<CALL:4>OE1A<eor>"), true, QString()},
  };
  // An empty text means the file is accepted. With loading false, a file lacking <EOR> passes, as
  // the cases show.
  for (const auto& c : cases)
    EXPECT_EQ(AdifRefusalText(ReadAdif(c.text), c.loading), c.refusal) << c.text.toStdString();
}

// --- mapping and templates ----------------------------------------------------------

TEST(AdifMapping, PreselectsFromEveryRecordAndNamesTheFirstMissingField) {
  // The first record has no note and no QSL flag; later ones have.
  const AdifDocument d = ReadAdif(Doc(
      {Rec({{"call", "OE1ABC"}, {"BAND", "80m"}}), Rec({{"NOTES", "x"}}), Rec({{"QSL_SENT", "Y"}, {"CALL", "OE1B"}})}));
  // Names are upper-cased and listed once each, in order of first appearance, so CALL comes from
  // the first record and QSL_SENT from the third.
  EXPECT_EQ(RecordFieldNames(d), QStringList({"CALL", "BAND", "NOTES", "QSL_SENT"}));
  AdifMapping m;
  // A text already in the dupe slot survives Preselect.
  m[kMapDupe] = QStringLiteral("KEPT");
  Preselect(m, RecordFieldNames(d));
  EXPECT_EQ(m[kMapCall], "CALL");
  EXPECT_EQ(m[kMapBand], "BAND");
  EXPECT_EQ(m[kMapNotiz], "NOTES");
  EXPECT_EQ(m[kMapQsl], "QSL_SENT");
  // There is no STATE, SRX_STRING or SRX among the names, so the district slot stays empty and is
  // the first missing one.
  EXPECT_EQ(m[kMapBezirk], "");
  EXPECT_EQ(m[kMapDupe], "KEPT");
  EXPECT_EQ(MissingMapping(m), kMapBezirk);

  // Without STATE the district is the received exchange.
  const struct {
    QStringList names;
    const char* district;
  } exchanges[] = {{{"STATE", "SRX_STRING", "SRX"}, "STATE"},
                   {{"SRX", "SRX_STRING"}, "SRX_STRING"},
                   {{"SRX"}, "SRX"},
                   {{"CALL"}, ""}};
  AdifMapping station;
  // STATION_CALLSIGN serves as operator when there is no OPERATOR. A second Preselect on the same
  // mapping, with OPERATOR present, replaces it.
  Preselect(station, {"CALL", "STATION_CALLSIGN"});
  EXPECT_EQ(station[kMapOpCall], "STATION_CALLSIGN");
  Preselect(station, {"OPERATOR", "STATION_CALLSIGN"});
  EXPECT_EQ(station[kMapOpCall], "OPERATOR");
  // Each exchange case starts from an empty mapping. STATE wins over SRX_STRING and SRX,
  // SRX_STRING wins over SRX, and with none of them the district stays empty.
  for (const auto& c : exchanges) {
    AdifMapping e;
    Preselect(e, c.names);
    EXPECT_EQ(e[kMapBezirk], QString::fromUtf8(c.district)) << c.names.join(',').toStdString();
  }
  EXPECT_EQ(MissingMappingText(kMapBezirk), "Weise das ADIF-Feld für Bezirk: zu.");
  // The standard mapping leaves no needed slot empty.
  EXPECT_EQ(MissingMapping(Standard()), -1);
}

TEST(AdifMapping, TemplateSavedAndLoadedRestoresAllFourteenTexts) {
  ScriptedPrompter prompter;
  TempFolder dir;
  SettingsFile settings(dir.path(QStringLiteral("VelkaKDRZ.INI")), prompter);
  AdifMapping saved;
  // Every slot gets a text with blanks around it, except the dupe slot, which stays empty.
  for (int i = 0; i < kAdifMappingCount; ++i)
    saved[size_t(i)] = i == kMapDupe ? QString() : QStringLiteral(" f%1 ").arg(i);
  SaveAdifTemplate(settings, 2, saved);
  SaveAdifTemplate(settings, 2, saved); // the section is replaced, not doubled
  const QStringList lines = settings.ReadSection(QStringLiteral("ADIF2"));
  // One line per slot, plus one more.
  EXPECT_EQ(lines.size(), kAdifMappingCount + 1);
  // The first and the eleventh line of the section hold these texts.
  EXPECT_EQ(lines.value(0), "00F0");
  EXPECT_EQ(lines.value(10), "10");
  EXPECT_TRUE(ReadBytes(settings.path()).contains("[ADIF2]"));

  AdifMapping loaded;
  loaded.fill(QStringLiteral("OLD"));
  // Loading overwrites every slot, all filled with OLD, with the saved text in its normalised
  // form.
  ASSERT_TRUE(LoadAdifTemplate(settings, 2, loaded));
  for (int i = 0; i < kAdifMappingCount; ++i)
    EXPECT_EQ(loaded[size_t(i)], NormaliseMappingText(saved[size_t(i)])) << i;

  AdifMapping untouched = Standard();
  // A template number that was never saved gives false and leaves the mapping as it was.
  EXPECT_FALSE(LoadAdifTemplate(settings, 3, untouched));
  EXPECT_EQ(untouched, Standard());
}

// --- checks and conversion ----------------------------------------------------------

TEST(AdifConvert, EachCheckFailsWithItsText) {
  // The mapping takes the own district from MY_STATE. The good record lacks that field, so it is
  // checked only when a case adds it.
  const DistrictTable districts = TwoDistricts();
  AdifMapping m = Standard();
  m[kMapMyBezirk] = QStringLiteral("MY_STATE");
  const Pairs ok = With(Full("OE1ABC"), "OPERATOR", "OE0AAA");
  // Each case changes one field of a good record and expects one error text. Failing changes
  // include blanks around a bare prefix as call, a band outside the three, an impossible day of
  // the month, a date written with dashes, an unknown or malformed district, an hour past 23 or a
  // one-digit time, reports that are too short or too long, an unknown mode, a bare prefix as
  // operator, and a frequency that is no number.
  const struct {
    Pairs fields;
    const char* error;
  } cases[] = {
      {With(ok, "CALL", " OE "), "Call ungürlig"},
      {With(ok, "BAND", "20m"), "Band ungürlig"},
      {With(ok, "QSO_DATE", "20260231"), "Datum ungürlig"},
      {With(ok, "QSO_DATE", "2026-05-01"), "Datum ungürlig"},
      {With(ok, "STATE", "ZZ"), "Bezirk ungürlig"},
      {With(ok, "STATE", "A;"), "Bezirk ungürlig"},
      {With(ok, "STATE", "A"), "Bezirk ungürlig"},
      {With(ok, "TIME_ON", "2500"), "Zeit ungürlig"},
      {With(ok, "TIME_ON", "6"), "Zeit ungürlig"},
      {With(ok, "RST_SENT", "5"), "RSTgeg ungürlig"},
      {With(ok, "RST_RCVD", "5999"), "RSTerh ungürlig"},
      {With(ok, "MODE", "FM"), "Mode ungürlig"},
      {With(ok, "OPERATOR", "OE"), "OpCall ungürlig"},
      {With(ok, "FREQ", "3,5x"), "Freq. ungürlig"},
      {[&] {
         // With cannot add a field, so MY_STATE is pushed onto a copy.
         auto p = ok;
         p.push_back({"MY_STATE", "QQ"});
         return p;
       }(),
       "MyBezirk ungürlig"},
      // The first failing field in record order decides: the date comes first.
      {With(With(ok, "QSO_DATE", "x"), "CALL", "O"), "Datum ungürlig"},
      // A field the record needs is missing (or empty).
      {Without(Without(ok, "BAND"), "FREQ"), "Feld BAND fehlt"},
      {Without(With(ok, "FREQ", "14.025"), "BAND"), "Feld BAND fehlt"},
      {Without(ok, "CALL"), "Feld CALL fehlt"},
      {Without(ok, "QSO_DATE"), "Feld QSO_DATE fehlt"},
      {Without(ok, "TIME_ON"), "Feld TIME_ON fehlt"},
      // A wrong declared length, of any field.
      {Plus(ok, "<NOTES:abc>Gruß"), "Feldlänge von NOTES passt nicht zum Wert"},
      {Plus(ok, "<APP_X_INFO:>Text"), "Feldlänge von APP_X_INFO passt nicht zum Wert"},
  };
  for (const auto& c : cases) {
    // Each case is written as a one-record document, read back and converted with the mapping, the
    // districts and a default-constructed last argument.
    const AdifConversion r = ConvertAdifRecord(ReadAdif(Doc({Rec(c.fields)})).records.at(0), m, districts, {});
    EXPECT_FALSE(r.ok) << c.error;
    EXPECT_EQ(r.error, QString::fromUtf8(c.error));
    // A refused record is left without a band.
    EXPECT_EQ(r.record.Band, 0) << c.error;
  }
  // The unchanged record converts, so each case fails by its own change alone.
  EXPECT_TRUE(ConvertAdifRecord(ReadAdif(Doc({Rec(ok)})).records.at(0), m, districts, {}).ok);
}

TEST(AdifConvert, ConvertsIntoALogRecord) {
  const DistrictTable districts = TwoDistricts();
  // A call with blanks and lower case, band 80m, district BB, a time with seconds and a lower-case
  // mode.
  Pairs p = Full(" oe1abc ", "80m", "BB", "063015", "cw");
  p = With(p, "FREQ", "3.650");
  p = With(p, "RST_SENT", "59");
  p.push_back({"NOTES", QStringLiteral(" Grüße aus Wien ")});
  const AdifConversion c = ConvertAdifRecord(ReadAdif(Doc({Rec(p)})).records.at(0), Standard(), districts, {});
  ASSERT_TRUE(c.ok) << c.error.toStdString();
  const QsoRecord& r = c.record;
  EXPECT_EQ(r.Call, "OE1ABC");
  EXPECT_EQ(r.Band, 80);
  EXPECT_EQ(r.District, "BB");
  // The ADIF date, YYYYMMDD, becomes DD.MM.YYYY.
  EXPECT_EQ(r.QsoDate, "01.05.2026");
  EXPECT_EQ(r.QsoTime, "06:30:00"); // the seconds are dropped
  EXPECT_EQ(r.RstSent, "59");
  EXPECT_EQ(r.RstRcvd, "579");
  EXPECT_EQ(r.Mode, "CW");
  EXPECT_EQ(r.Mode2, "CW");
  EXPECT_EQ(r.OpCall, "OE0AAA");
  // QSL_SENT Y gives 1.
  EXPECT_EQ(r.Qsl, 1);
  // 3.650 MHz becomes 3650 kHz.
  EXPECT_EQ(r.FreqKhz, 3650.0f);
  EXPECT_EQ(r.Note, QStringLiteral("Grüße aus Wien"));
  EXPECT_EQ(r.Status, 0);

  // What contest loggers write: the sideband as mode, the district in the
  // received exchange, no band but a frequency.
  AdifMapping contest = Standard();
  contest[kMapBezirk] = QStringLiteral("SRX_STRING");
  const struct {
    Pairs fields;
    const char* mode;
    const char* district;
    int band;
  } foreign[] = {
      {With(With(p, "MODE", "USB"), "STATE", "599 BB"), "SSB", "BB", 80},
      {With(With(p, "MODE", "lsb"), "STATE", "bb"), "SSB", "BB", 80},
      {Plus(With(With(p, "MODE", "SSB"), "STATE", "59 AA"), "<SUBMODE:3>USB"), "SSB", "AA", 80},
      {Without(With(With(p, "FREQ", "7.031"), "STATE", " 599  aa "), "BAND"), "CW", "AA", 40},
  };
  // Each case's STATE field is renamed SRX_STRING, where the contest mapping reads the district. A
  // report in front of the code is dropped and the code upper-cased, USB and LSB become SSB, and
  // without BAND the band follows from the frequency (7.031 gives 40).
  for (const auto& f : foreign) {
    Pairs fields = f.fields;
    for (auto& [name, value] : fields)
      if (name == "STATE")
        name = QStringLiteral("SRX_STRING");
    const AdifConversion c2 = ConvertAdifRecord(ReadAdif(Doc({Rec(fields)})).records.at(0), contest, districts, {});
    ASSERT_TRUE(c2.ok) << c2.error.toStdString();
    EXPECT_EQ(c2.record.Mode, QString::fromUtf8(f.mode));
    EXPECT_EQ(c2.record.Mode2, QString::fromUtf8(f.mode));
    EXPECT_EQ(c2.record.District, QString::fromUtf8(f.district));
    EXPECT_EQ(c2.record.Band, f.band);
  }

  // A frequency of 0 becomes the lower edge of the record's own band.
  const std::pair<const char*, float> edges[] = {{"30m", 10100.0f}, {"40m", 7000.0f}, {"80m", 3500.0f}};
  // A frequency of zero gives 10100, 7000 or 3500 kHz for 30, 40 and 80 m.
  for (const auto& [band, khz] : edges) {
    const AdifConversion z = ConvertAdifRecord(
        ReadAdif(Doc({Rec(With(With(p, "FREQ", "0"), "BAND", band))})).records.at(0), Standard(), districts, {});
    EXPECT_EQ(z.record.FreqKhz, khz) << band;
  }
}

// --- taking the records into the log -------------------------------------------------

namespace {

struct LogImportTest : ::testing::Test {
  ScriptedPrompter prompter;
  FakeClock clock;
  TempFolder dir;
  Session s{prompter, clock};

  // A log of two QSOs on 80 m, OE1OLD at 06:15 in AA and OE2TWO at 05:10 in BB, with the two
  // districts.
  void SetUp() override {
    s.districts = TwoDistricts();
    // The store is cleared with the session's separators before the header and the records are
    // set.
    s.store.Clear(s.seps);
    s.store.Header = Header();
    s.store.Records = {Qso("OE1OLD", 80, "AA", "06:15:00"), Qso("OE2TWO", 80, "BB", "05:10:00")};
    s.store.FilePath = dir.path(QStringLiteral("t.VKDRZ"));
    BuildLogText(s.store, true, 2026);
    // The log is saved in the temporary folder and the tally recounted from the store, so every
    // import starts from a file and a score that agree.
    ASSERT_TRUE(SaveLog(s.store, prompter));
    ASSERT_TRUE(Recount(s.store, s.tally, s.districts, prompter));
  }

  // One record of each kind.
  AdifDocument Mixed() const {
    return ReadAdif(Doc({
        Rec(Full("OE3NEW", "80m", "BB", "0700")),       // taken
        Rec(Full("OE1OLD", "80m", "AA", "0615")),       // already in the log
        Rec(Full("OE2TWO", "80m", "AA", "0730")),       // same half-day: dupe
        Rec(Full("OEXAB", "40m", "AA", "0700", "SSB")), // state station on 40 m
        Rec(Full("OE5BAD", "80m", "ZZ")),               // no district
        Rec(Full("OE3NEW", "80m", "BB", "0700")),       // again in the same file
        Rec(Full("OEOE3X", "80m", "AA")),               // refused by the entry rules
    }));
  }

  // Reads the file into a new store and recounts it with fresh districts. The import must leave
  // the file equal to the store's bytes, and every tally and per-district count equal to that
  // recount. District indexes run from 1 to count.
  void ExpectTalliesAreARecount() {
    LogStore reread;
    ASSERT_EQ(ReadLogFile(reread, s.store.FilePath, prompter, s.seps), ReadResult::Loaded);
    EXPECT_EQ(reread.Records.size(), s.store.Records.size());
    EXPECT_EQ(ReadBytes(s.store.FilePath), s.store.LogBytes());
    DistrictTable d = TwoDistricts();
    ScoreTally t;
    ASSERT_TRUE(Recount(reread, t, d, prompter));
    EXPECT_EQ(t.ValidQsoCount, s.tally.ValidQsoCount);
    EXPECT_EQ(t.DupeCount, s.tally.DupeCount);
    EXPECT_EQ(t.StateCounts, s.tally.StateCounts);
    EXPECT_EQ(t.ModeBandCounts, s.tally.ModeBandCounts);
    EXPECT_EQ(t.PeriodCounts, s.tally.PeriodCounts);
    EXPECT_EQ(t.StationPrefixes.size(), s.tally.StationPrefixes.size());
    for (int i = 1; i <= d.count(); ++i) {
      EXPECT_EQ(d[i].QsoCount, s.districts[i].QsoCount);
      EXPECT_EQ(d[i].Count80, s.districts[i].Count80);
    }
  }
};

} // namespace

TEST_F(LogImportTest, PlanSortsTheRecordsAndAskingTakesThemIntoTheLogOnce) {
  const AdifDocument doc = Mixed();
  // Planning converts and sorts the mixed records without touching the log.
  const AdifImportPlan plan = PlanAdifImport(doc, Standard(), s.store, s.districts, s.seps);
  // Taken: OE3NEW as normal and OE2TWO marked as dupe.
  ASSERT_EQ(plan.records.size(), 2u);
  EXPECT_EQ(plan.records[0].Call, "OE3NEW");
  EXPECT_EQ(plan.records[0].Status, kStatusNormal);
  EXPECT_EQ(plan.records[1].Call, "OE2TWO");
  EXPECT_EQ(plan.records[1].Status, kStatusDupe);
  EXPECT_EQ(plan.dupes, 1);
  // Present: OE1OLD, already in the log, and the file's second OE3NEW.
  EXPECT_EQ(plan.present, 2);
  // Refused in file order: the state station on 40 m, the unknown district, and the call the entry
  // rules refuse.
  ASSERT_EQ(plan.refused.size(), 3u);
  EXPECT_EQ(plan.refused[0].error, "Staatsfunkstellen dürfen nur auf 80/30m gearbeitet werden!");
  EXPECT_EQ(plan.refused[0].call, "OEXAB");
  EXPECT_EQ(plan.refused[1].error, "Bezirk ungürlig");
  EXPECT_EQ(plan.refused[2].error, "Ungültiges Rufzeichen");
  EXPECT_EQ(s.store.Records.size(), 2u); // planning changes nothing

  // An import that takes QSOs clears the flag that period 1 was submitted.
  s.SubmittedPeriod1 = true;
  prompter.expect("QSOs zum Übernehmen: 2, davon als DUPE markiert: 1\nFehlerhafte Datensätze: 3\nBereits im Log: 2\n\n"
                  "Sollen die QSOs in das Log übernommen werden?",
                  Answer::Yes, Icon::Question, Buttons::YesNo);
  prompter.expect("2 QSOs wurden in das Log übernommen, davon 1 als DUPE.\n\nFehlerhafte Datensätze: 3\n"
                  "Bereits im Log: 2",
                  Answer::Ok, Icon::Information);
  // The plan is seen before the question, so the refused records can be shown first.
  size_t refusedBeforeAnyBox = 0;
  // The callback gets the plan before any box is shown.
  const AdifImportOutcome out = ImportAdifIntoLog(s, doc, Standard(), [&](const AdifImportPlan& p) {
    EXPECT_TRUE(prompter.shown.empty());
    refusedBeforeAnyBox = p.refused.size();
  });
  EXPECT_EQ(refusedBeforeAnyBox, 3u);
  EXPECT_TRUE(out.taken);
  ASSERT_EQ(s.store.Records.size(), 4u);
  // The new records carry the sequence numbers that follow the last old one.
  EXPECT_EQ(s.store.Records[2].SeqNo, s.store.Records[1].SeqNo + 1);
  EXPECT_EQ(s.store.Records[3].SeqNo, s.store.Records[1].SeqNo + 2);
  EXPECT_NE(s.store.FindCall(u"OE3NEW"), 0);
  EXPECT_FALSE(s.SubmittedPeriod1);
  ExpectTalliesAreARecount();
  EXPECT_EQ(s.tally.DupeCount, 1);
  // The two old QSOs and the new normal one count as valid; the dupe counts only as a dupe.
  EXPECT_EQ(s.tally.ValidQsoCount, 3.0f);

  // The same file again adds nothing, and says so.
  prompter.expect("Keine neuen QSOs zum Übernehmen.\n\nFehlerhafte Datensätze: 3\nBereits im Log: 4", Answer::Ok,
                  Icon::Information);
  // All four records of the file that are not refused are now in the log, so nothing is written.
  const QByteArray before = ReadBytes(s.store.FilePath);
  EXPECT_FALSE(ImportAdifIntoLog(s, doc, Standard()).taken);
  EXPECT_EQ(ReadBytes(s.store.FilePath), before);
  EXPECT_EQ(s.store.Records.size(), 4u);
}

TEST_F(LogImportTest, AnsweringNoOrCancellingTheWriteChangesNothing) {
  const QByteArray before = ReadBytes(s.store.FilePath);
  const ScoreTally tallyBefore = s.tally;
  // No to the question: nothing is taken.
  prompter.expectContaining("Sollen die QSOs", Answer::No);
  EXPECT_FALSE(ImportAdifIntoLog(s, Mixed(), Standard()).taken);

  // The log's folder vanished: the error box, Cancel.
  s.store.FilePath = dir.path(QStringLiteral("gone/t.VKDRZ"));
  // Yes, then the write fails in the missing folder, and the error box is answered Cancel.
  prompter.expectContaining("Sollen die QSOs", Answer::Yes);
  prompter.expectErrorBox(Answer::Cancel);
  EXPECT_FALSE(ImportAdifIntoLog(s, Mixed(), Standard()).taken);
  // The store, its bytes, its call index and the tally are as before the import, and the file at
  // the old path is untouched.
  EXPECT_EQ(s.store.Records.size(), 2u);
  EXPECT_EQ(s.store.LogBytes(), before);
  EXPECT_EQ(s.store.CallIndex, QStringLiteral("¶OE1OLD×0¶OE2TWO×1¶"));
  EXPECT_EQ(s.tally.ValidQsoCount, tallyBefore.ValidQsoCount);
  EXPECT_EQ(s.tally.DupeCount, tallyBefore.DupeCount);
  EXPECT_EQ(ReadBytes(dir.path(QStringLiteral("t.VKDRZ"))), before);
}

TEST_F(LogImportTest, AmateurOn30mOnlyInAStateStationLog) {
  // An amateur call on 30 m is refused in an ordinary log and taken once the log's entry class is
  // that of a state station.
  const AdifDocument doc = ReadAdif(Doc({Rec(Full("OE3AMA", "30m", "AA"))}));
  EXPECT_EQ(PlanAdifImport(doc, Standard(), s.store, s.districts, s.seps).refused.at(0).error,
            "Amateurfunk-Stationen dürfen nur auf 80/40m gearbeitet werden!");
  s.store.Header.EntryClass = kEntryClassStateStation;
  EXPECT_EQ(PlanAdifImport(doc, Standard(), s.store, s.districts, s.seps).records.size(), 1u);
}

namespace {

// Writes one tag with the value's byte count as its length, so the bytes decide which code page
// that length fits.
QByteArray Field(const char* name, const QByteArray& value) {
  return '<' + QByteArray(name) + ':' + QByteArray::number(value.size()) + '>' + value;
}

// The usual fields of a record after its callsign field, `extra` before its end.
QByteArray RawRec(const QByteArray& callField, const QByteArray& time, const QByteArray& extra = {}) {
  return callField + Field("QSO_DATE", "20260501") + Field("TIME_ON", time) + Field("RST_SENT", "599") +
         Field("RST_RCVD", "579") + Field("STATE", "BB") + Field("FREQ", "3.512") + Field("MODE", "CW") +
         Field("BAND", "80m") + Field("OPERATOR", "OE0AAA") + extra + "<EOR>\r\n";
}

// A middle record at 07:00 with its own call and extra fields. MidCall swaps the call field for a
// given raw one, and MidCallText writes a call encoded as UTF-8 with its byte length.
QByteArray Mid(const QByteArray& extra) { return RawRec(Field("CALL", "OE3MID"), "0700", extra); }
QByteArray MidCall(const QByteArray& callField) { return RawRec(callField, "0700"); }
QByteArray MidCallText(const QString& call) { return MidCall(Field("CALL", call.toUtf8())); }

} // namespace

// Every case is a file of three records: a good one, the case, a good one. The
// neighbours are always taken with their own values, and every record is
// counted exactly once.
TEST_F(LogImportTest, EachRecordIsTakenWithItsOwnValuesOrListed) {
  // Longer than the 250 characters that a note keeps.
  const QString longNote = QString(300, QLatin1Char('n'));
  // What becomes of the middle record: refused with `error`, or taken.
  struct Want {
    // The defaults describe a taken record: the call, no note, the record's 3.512 MHz as 3512 kHz,
    // and no cut note.
    const char* error = nullptr;
    const char* call = "OE3MID";
    QString note;
    float khz = 3512;
    bool cut = false;
  };
  // A refused middle record, where only the error counts.
  auto refused = [](const char* error) {
    Want w;
    w.error = error;
    return w;
  };
  // A taken middle record with its call, note and kHz, and whether its note was cut.
  auto taken = [](const char* call, const QString& note, float khz, bool cut = false) {
    Want w;
    w.call = call;
    w.note = note;
    w.khz = khz;
    w.cut = cut;
    return w;
  };
  // A declared length that is longer or shorter than the value, negative, past the file's end, or
  // reaching over <EOR> is refused. A length that fits the value's bytes in UTF-8 (7 for Grüße) or
  // in Windows-1252 (5) is taken, as are < inside a value and blanks after it. Calls with
  // characters the entry line cannot produce, or longer than 13, are refused.
  const struct {
    const char* what;
    QByteArray middle;
    Want want;
  } cases[] = {
      // declared lengths
      {"length too long", Mid("<NOTES:200>abc"), refused("Feldlänge von NOTES passt nicht zum Wert")},
      {"length past the end of the file", Mid("<NOTES:999999>abc"),
       refused("Feldlänge von NOTES passt nicht zum Wert")},
      {"length too short", MidCall("<CALL:3>OE1SHORT"), refused("Feldlänge von CALL passt nicht zum Wert")},
      {"negative length", Mid("<NOTES:-1>abc"), refused("Feldlänge von NOTES passt nicht zum Wert")},
      {"a length that ends at a tag but swallows the end of the record", Mid("<NOTES:8>x"),
       refused("Feldlänge von NOTES passt nicht zum Wert")},
      {"UTF-8 byte length",
       Mid("<NOTES:7>Gr\xC3\xBC\xC3\x9F"
           "e"),
       taken("OE3MID", QStringLiteral("Grüße"), 3512)},
      {"Windows-1252 byte length",
       Mid("<NOTES:5>Gr\xFC\xDF"
           "e"),
       taken("OE3MID", QStringLiteral("Grüße"), 3512)},
      {"< inside a value", Mid("<NOTES:8>a<b>c<d>"), taken("OE3MID", QStringLiteral("a<b>c<d>"), 3512)},
      {"blanks and a line break before the next tag", Mid("<NOTES:3>abc \r\n  "),
       taken("OE3MID", QStringLiteral("abc"), 3512)},
      // callsigns the entry line cannot produce
      {"blank in the call", MidCallText("OE1 XY"), refused("Call ungürlig")},
      {"dash in the call", MidCallText("OE1-XY"), refused("Call ungürlig")},
      {"! in the call", MidCallText("OE1XY!"), refused("Call ungürlig")},
      {"umlaut in the call", MidCallText(QStringLiteral("ÖE1XY")), refused("Call ungürlig")},
      {"; in the call", MidCallText("OE1;AB"), refused("Call ungürlig")},
      {"TAB in the call", MidCallText("OE1\tXY"), refused("Call ungürlig")},
      {"index mark in the call", MidCallText(QStringLiteral("OE1×XY")), refused("Call ungürlig")},
      {"separator in the call", MidCallText(QStringLiteral("OE1¶XY")), refused("Call ungürlig")},
      {"call longer than 13", MidCallText("OE1VERYLONGCALLSIGN"), refused("Call ungürlig")},
      {"lower-case call is taken in upper case", MidCallText(" oe3mid/p "), taken("OE3MID/P", QString(), 3512)},
      // reports, frequencies, operator, note
      {"letter in a report", Mid(Field("RST_SENT", "5X")), refused("RSTgeg ungürlig")},
      {"negative frequency", Mid(Field("FREQ", "-3.65")), refused("Freq. ungürlig")},
      {"frequency far outside the band", Mid(Field("FREQ", "99.999")), refused("Freq. ungürlig")},
      {"frequency of another band", Mid(Field("FREQ", "7.050")), refused("Freq. ungürlig")},
      {"parts of a kHz are dropped", Mid(Field("FREQ", "3.6505")), taken("OE3MID", QString(), 3650)},
      {"frequency 0 is the band's edge", Mid(Field("FREQ", "0")), taken("OE3MID", QString(), 3500)},
      {"operator longer than 13", Mid(Field("OPERATOR", "OE0AAAAAAAAAAAA")), refused("OpCall ungürlig")},
      {"TAB in the note", Mid(Field("NOTES", "a\tb")), refused("Notiz ungültig")},
      {"line break inside the note", Mid(Field("NOTES", "a\r\nb")), refused("Notiz ungültig")},
      {"a long note is cut and taken", Mid(Field("NOTES", longNote.toLatin1())),
       taken("OE3MID", QString(250, QLatin1Char('n')), 3512, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each file: a header line and <EOH>, a good record at 06:00, the case, and a good record at
    // 08:00.
    const QByteArray file = "header\r\n<EOH>\r\n" + RawRec(Field("CALL", "OE3AAA"), "0600") + c.middle +
                            RawRec(Field("CALL", "OE3CCC"), "0800");
    const AdifDocument doc = ReadAdifBytes(file);
    // The reader splits every file into three records, however bad the middle one's lengths are.
    ASSERT_EQ(doc.records.size(), 3u);
    const AdifImportPlan plan = PlanAdifImport(doc, Standard(), s.store, s.districts, s.seps);
    // Each record is taken, refused or already present, exactly once.
    EXPECT_EQ(plan.records.size() + plan.refused.size() + size_t(plan.present), 3u);
    ASSERT_GE(plan.records.size(), 2u);
    // The neighbours keep their own calls and times, and the last one gains no note from the
    // middle one.
    EXPECT_EQ(plan.records.front().Call, "OE3AAA");
    EXPECT_EQ(plan.records.front().QsoTime, "06:00:00");
    EXPECT_EQ(plan.records.back().Call, "OE3CCC");
    EXPECT_EQ(plan.records.back().QsoTime, "08:00:00");
    EXPECT_EQ(plan.records.back().Note, QString());
    // A refused middle leaves the two neighbours as the only taken records.
    if (c.want.error) {
      EXPECT_EQ(plan.records.size(), 2u);
      ASSERT_EQ(plan.refused.size(), 1u);
      EXPECT_EQ(plan.refused[0].error, QString::fromUtf8(c.want.error));
      continue;
    }
    ASSERT_EQ(plan.records.size(), 3u);
    const QsoRecord& r = plan.records[1];
    EXPECT_EQ(r.Call, QString::fromUtf8(c.want.call));
    EXPECT_EQ(r.QsoTime, "07:00:00");
    EXPECT_EQ(r.Note, c.want.note);
    EXPECT_EQ(r.FreqKhz, c.want.khz);
    // Only the long-note case lists a cut note.
    EXPECT_EQ(plan.cut.size(), c.want.cut ? 1u : 0u);
  }
}

TEST_F(LogImportTest, FieldsAfterTheLastEndOfRecordAreListedAndCutNotesCounted) {
  // A good record with a 251-character note, then a CALL field with no <EOR> after it.
  const QByteArray file = "<EOH>\r\n" + Mid(Field("NOTES", QByteArray(251, 'n'))) + Field("CALL", "OE3END");
  const AdifImportPlan plan = PlanAdifImport(ReadAdifBytes(file), Standard(), s.store, s.districts, s.seps);
  ASSERT_EQ(plan.records.size(), 1u);
  ASSERT_EQ(plan.refused.size(), 1u);
  // The trailing field is refused as a record without <EOR> and named by its call.
  EXPECT_EQ(plan.refused[0].error, "Datensatz ohne <EOR>");
  EXPECT_EQ(plan.refused[0].call, "OE3END");
  // The note was cut to 250 characters, and the record is listed by its call.
  ASSERT_EQ(plan.cut.size(), 1u);
  EXPECT_EQ(plan.cut[0].call, "OE3MID");
  // The summary adds a line for cut notes after the counts.
  EXPECT_EQ(AdifImportSummary(plan), "1 QSOs wurden in das Log übernommen, davon 0 als DUPE.\n\n"
                                     "Fehlerhafte Datensätze: 1\nBereits im Log: 0\nNotiz auf 250 Zeichen gekürzt: 1");
}

TEST_F(LogImportTest, ACounterAtItsLimitIsNamedAndNothingIsTaken) {
  // Two new CW QSOs on 80 m.
  const AdifDocument doc =
      ReadAdif(Doc({Rec(Full("OE3NEW", "80m", "BB", "0700")), Rec(Full("OE3NXT", "80m", "AA", "0701"))}));
  const AdifImportPlan plan = PlanAdifImport(doc, Standard(), s.store, s.districts, s.seps);
  ASSERT_EQ(plan.records.size(), 2u);
  // The second record finds the CW QSOs on 80 m at the limit of their counter.
  s.tally.ModeBandCounts[kRowCw][size_t(BandColumn(80))] = 32766;
  const QByteArray before = ReadBytes(s.store.FilePath);
  const ScoreTally tallyBefore = s.tally;
  // The overflow box is answered Cancel.
  prompter.expectErrorBox(Answer::Cancel, ImportOverflowText(plan.records[1], 2, "die Zahl der CW-QSOs auf 80m"));
  // Appending is all or nothing: the first record, which fitted, is not kept, the file is
  // unchanged, and the counters are back as before.
  EXPECT_FALSE(AppendAdifRecords(plan, s.store, s.tally, s.districts, prompter));
  prompter.verify();
  EXPECT_TRUE(ImportOverflowText(plan.records[1], 2, "x").contains(QStringLiteral("höchstens 32767")));
  EXPECT_EQ(s.store.Records.size(), 2u);
  EXPECT_EQ(ReadBytes(s.store.FilePath), before);
  EXPECT_EQ(s.tally.ModeBandCounts, tallyBefore.ModeBandCounts);
}

TEST(AdifRoundTrip, OurExportImportedIntoAnEmptyLogGivesTheSameScore) {
  ScriptedPrompter prompter;
  TempFolder dir;
  // The first golden case: its log and districts, loaded and counted, give the score the import
  // must reproduce.
  const QString golden = GoldenCaseFolders().value(0);
  LogStore original;
  DistrictTable districts;
  ScoreTally tally;
  LoadCounted(golden + QStringLiteral("log.VKDRZ"), golden + QStringLiteral("districts.txt"), original, districts,
              tally, prompter);
  const ScoreSummary want = ComputeSummary(tally, districts, original.Header);

  // The export's ADIF lines, in the order the log file holds the records, turned into file bytes
  // and read back.
  const QStringList lines = AdifLines(original.Header, RowsInFileOrder(original), ProgramInfo::Current());
  const AdifDocument doc = ReadAdifBytes(TextFileBytes(lines));
  // The export, read back, passes the loading check.
  ASSERT_EQ(AdifRefusalText(doc, true), QString());

  LogStore fresh;
  fresh.Clear({});
  fresh.Header = original.Header;
  fresh.FilePath = dir.path(QStringLiteral("fresh.VKDRZ"));
  BuildLogText(fresh, true, 2026);
  DistrictTable d2;
  ASSERT_TRUE(LoadDistricts(golden + QStringLiteral("districts.txt"), d2, prompter));
  ScoreTally t2;
  // The mapping is preselected from the document's own field names.
  const AdifImportPlan plan = PlanAdifImport(doc, PreselectedMapping(doc), fresh, d2, {});
  // The message, and with it front(), is built only when the check fails, that is, when the list
  // is not empty.
  EXPECT_TRUE(plan.refused.empty()) << plan.refused.front().error.toStdString();
  // The records go into the fresh log and a fresh tally.
  ASSERT_TRUE(AppendAdifRecords(plan, fresh, t2, d2, prompter));
  const ScoreSummary got = ComputeSummary(t2, d2, fresh.Header);
  EXPECT_EQ(got.final, want.final);
  EXPECT_EQ(got.valid, want.valid);
  EXPECT_EQ(got.multiplier, want.multiplier);
  EXPECT_EQ(got.ratio, want.ratio);
  EXPECT_EQ(got.districtsScored, want.districtsScored);
  EXPECT_EQ(got.prefixes80, want.prefixes80);
  EXPECT_EQ(got.prefixes30, want.prefixes30);
  // The export leaves the dupes out, and the imported log is the same apart from them.
  EXPECT_EQ(fresh.Records.size(), original.Records.size() - size_t(want.dupes));
}
