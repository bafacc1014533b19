/*
 * Checks the Cabrillo export: the header's category lines, fixed lines and claimed score, the
 * conversion of stored exam dates, the fixed-column QSO line, the OPERATORS line, the SOAPBOX
 * lines, and the error raised for an unreadable date or time. Whole logs come from CabrilloLines
 * through the Lines helper, which pins the program info and the creation date so expected text can
 * be compared exactly. Single rows go straight to CabrilloQsoLine. Records and headers come from
 * the fixture helpers Header and Qso.
 */
#include "core/vkerror.h"
#include "exchange/cabrillo.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Lines joined with "|", readable in a failure message.
std::string Joined(const QStringList& lines) { return lines.join(QLatin1Char('|')).toStdString(); }

// The three numbers come out as the version in CREATED-BY, "v2.3.4".
const ProgramInfo kProgram{QStringLiteral("VelkaKDRZ"), 2, 3, 4};

// CabrilloLines takes pointers, so each pointer aims at an element of the caller's vector and is
// only valid during this call. The fixed date sets the year in the CREATED-BY line.
QStringList Lines(const StationHeader& h, const std::vector<QsoRecord>& records, double score = 0) {
  std::vector<const QsoRecord*> rows;
  for (const QsoRecord& r : records)
    rows.push_back(&r);
  return CabrilloLines(h, rows, score, kProgram, QDate(2027, 1, 2));
}

// Keeps the lines that begin with the prefix, in their original order.
QStringList Starting(const QStringList& lines, const QString& prefix) {
  QStringList found;
  for (const QString& l : lines)
    if (l.startsWith(prefix))
      found << l;
  return found;
}

} // namespace

// The class lines are compared as one joined string, so an extra, missing or reordered line all
// fail the case.
TEST(Cabrillo, HeaderLinesFollowTheClasses) {
  struct Case {
    // These are stored in std::int16_t fields, so negative and past-the-end values are cast in and
    // test the out-of-range branches.
    int opClass, omYl, power, entry;
    QStringList expected; // the class lines between CALLSIGN and CLAIMED-SCORE
  };
  const Case cases[] = {
      {0,
       0,
       0,
       0,
       {"CATEGORY-OPERATOR: SINGLE-OP", "CATEGORY-OVERLAY: OM", "CATEGORY-STATION: 0", "CATEGORY-POWER: LOW",
        "CATEGORY: LOW-POWER SSB"}},
      {1,
       1,
       1,
       1,
       {"CATEGORY-OPERATOR: MULTI-OP", "CATEGORY-OVERLAY: YL", "CATEGORY-STATION: 0", "CATEGORY-POWER: HIGH",
        "CATEGORY: HIGH-POWER MIX"}},
      {2,
       0,
       0,
       2,
       {"CATEGORY-OPERATOR: CHECKLOG", "CATEGORY-OVERLAY: OM", "CATEGORY-STATION: 0", "CATEGORY-POWER: LOW",
        "CATEGORY: LOW-POWER CW"}},
      {0,
       0,
       1,
       3,
       {"CATEGORY-OPERATOR: SINGLE-OP", "CATEGORY-OVERLAY: OM", "CATEGORY-STATION: 0", "CATEGORY-POWER: HIGH",
        "CATEGORY: HIGH-POWER NEWCOMER", "LICENSE-DATE: 2024-03-05"}},
      {0,
       0,
       0,
       4,
       {"CATEGORY-OPERATOR: SINGLE-OP", "CATEGORY-OVERLAY: OM", "CATEGORY-STATION: 0", "CATEGORY-POWER: LOW",
        "CATEGORY: STAATSFUNKSTELLEN"}},
      // Values outside the lists write no line; the station line is always there.
      {3, 2, 2, 3, {"CATEGORY-STATION: 0"}},
      {-1, -1, 1, 5, {"CATEGORY-STATION: 0", "CATEGORY-POWER: HIGH"}},
      {0,
       0,
       2,
       4,
       {"CATEGORY-OPERATOR: SINGLE-OP", "CATEGORY-OVERLAY: OM", "CATEGORY-STATION: 0", "CATEGORY: STAATSFUNKSTELLEN"}},
  };
  // Every case uses the same exam date. Only entry class 3 with a valid power (the fourth case)
  // expects a LICENSE-DATE line. The case with power 2 and entry 3 expects neither a CATEGORY line
  // nor a date. Entry 4 keeps its CATEGORY line even with power 2.
  for (const Case& c : cases) {
    StationHeader h = Header(QStringLiteral("OE3NWC"));
    h.OpClass = std::int16_t(c.opClass);
    h.OmYl = std::int16_t(c.omYl);
    h.PowerClass = std::int16_t(c.power);
    h.EntryClass = std::int16_t(c.entry);
    h.ExamDate = QStringLiteral("5.3.2024");
    const QStringList lines = Lines(h, {});
    // If CALLSIGN is missing, indexOf gives -1 and from becomes 0. The ASSERT_GT then still
    // requires CLAIMED-SCORE to be found after it, and every case expects at least the station
    // line.
    const qsizetype from = lines.indexOf(QStringLiteral("CALLSIGN: OE3NWC")) + 1;
    const qsizetype to = lines.indexOf(QStringLiteral("CLAIMED-SCORE: 0"));
    ASSERT_GT(to, from);
    EXPECT_EQ(Joined(lines.mid(from, to - from)), Joined(c.expected))
        << "op " << c.opClass << " omyl " << c.omYl << " power " << c.power << " entry " << c.entry;
  }
}

TEST(Cabrillo, FixedLinesScoreAndEmergencyPower) {
  StationHeader h = Header(QStringLiteral("OE3NWC"));
  // With no emergency power set, the station line shows 0. Here it echoes 2.
  h.EmergencyPower = 2;
  const QStringList lines = Lines(h, {}, 1234);
  EXPECT_EQ(lines.first(), QStringLiteral("START-OF-LOG:  3.0"));
  EXPECT_TRUE(lines.contains(QStringLiteral("CATEGORY-STATION: 2")));
  EXPECT_TRUE(lines.contains(QStringLiteral("CLAIMED-SCORE: 1234")));
  EXPECT_TRUE(lines.contains(QStringLiteral("CREATED-BY: VelkaKDRZ v2.3.4, 2027 by QZ9VLK")));
  EXPECT_TRUE(lines.contains(QStringLiteral("LOCATION: WI")));
  EXPECT_EQ(lines.last(), QStringLiteral("END-OF-LOG:"));
}

TEST(Cabrillo, LicenseDateOfTheStoredExamDate) {
  // Day and month come first and may lack a leading zero. Dots and slashes are both accepted;
  // "5.3.2024" becomes "2024-03-05".
  EXPECT_EQ(LicenseDate(QStringLiteral("5.3.2024")), QStringLiteral("2024-03-05"));
  EXPECT_EQ(LicenseDate(QStringLiteral("28/12/2023")), QStringLiteral("2023-12-28"));
  // The empty default is no date: it is written as stored.
  EXPECT_EQ(LicenseDate(QStringLiteral("00.00.2000")), QStringLiteral("00.00.2000"));
}

// The 30 m contact writes no QSO line, and its OpCall does not reach OPERATORS. The line just
// before the last one, END-OF-LOG, is then empty.
TEST(Cabrillo, OnlyThirtyMetreContactsLeaveAnEmptyLineAndNoOperators) {
  StationHeader h = Header(QStringLiteral("OEXAB"));
  QsoRecord r = Qso(QStringLiteral("OEYCD"), 30, QStringLiteral("WI"), QStringLiteral("06:00:00"));
  r.OpCall = QStringLiteral("OE1OP");
  const QStringList lines = Lines(h, {r});
  EXPECT_TRUE(Starting(lines, QStringLiteral("QSO:")).isEmpty());
  EXPECT_TRUE(lines.contains(QStringLiteral("OPERATORS: ")));
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[lines.size() - 2], QString());
}

// Every expected line is 73 characters. Calls are padded to 13 columns and reports to 3.
TEST(Cabrillo, QsoLineFields) {
  StationHeader h = Header(QStringLiteral("OE3NWC"));
  h.MyBz = QStringLiteral("KR");
  struct Case {
    QsoRecord r;
    const char* expected;
  };
  // The expected frequency is 10100 while Band is 80. Mode "SSB" is written as PH, and the time
  // 16:59:59 drops its seconds to 1659.
  QsoRecord tenMhz =
      Qso(QStringLiteral("OEXAB"), 30, QStringLiteral("WI"), QStringLiteral("16:59:59"), QStringLiteral("SSB"));
  tenMhz.Band = 80; // only the 30 m band is skipped; the frequency field is the test here
  QsoRecord odd = Qso(QStringLiteral("OE1A"), 80, QStringLiteral("W"), QStringLiteral("05:00:00"));
  // 3512.5 is written as " 3512", right-aligned in five columns.
  odd.FreqKhz = 3512.5f; // whole kilohertz, halves to even
  odd.RstSent = QStringLiteral("5");
  QsoRecord vhf = Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("ES"), QStringLiteral("05:00:00"));
  // 145500 does not fit in five columns and is written as "14550".
  vhf.FreqKhz = 145500; // longer than the field: its first five characters
  // "1/5/2026" is read day first and gives 2026-05-01. The time "5/7" gives 0507. The mode's
  // spaces are trimmed to CW.
  QsoRecord foreignDate = Qso(QStringLiteral("OE1ABC"), 40, QStringLiteral("ES"), QStringLiteral("5/7"));
  foreignDate.QsoDate = QStringLiteral("1/5/2026");
  foreignDate.Mode = QStringLiteral(" CW ");
  const Case cases[] = {
      {tenMhz, "QSO: 10100 PH 2026-05-01 1659 2 OE3NWC        59  KR OEXAB         59  WI"},
      {odd, "QSO:  3512 CW 2026-05-01 0500 1 OE3NWC        5   KR OE1A          599 W "},
      {vhf, "QSO: 14550 CW 2026-05-01 0500 1 OE3NWC        599 KR OE1ABC        599 ES"},
      {foreignDate, "QSO:  7000 CW 2026-05-01 0507 1 OE3NWC        599 KR OE1ABC        599 ES"},
  };
  for (const Case& c : cases) {
    const QString line = CabrilloQsoLine(h, c.r);
    EXPECT_EQ(line.toStdString(), c.expected);
    EXPECT_EQ(line.size(), 73);
  }
}

// The 14-character own and other calls overflow the 13-column field and push the rest of the line
// right.
TEST(Cabrillo, CallsLongerThanTheirFieldsAreNotCutReportsKeepTheirThreeColumns) {
  StationHeader h = Header(QStringLiteral("OE3NWC/1234567"));
  QsoRecord r = Qso(QStringLiteral("OE3ABCDEFGHIJK"), 80, QStringLiteral("KR"), QStringLiteral("05:00:00"));
  EXPECT_EQ(CabrilloQsoLine(h, r).toStdString(),
            "QSO:  3500 CW 2026-05-01 0500 1 OE3NWC/1234567 599 WI OE3ABCDEFGHIJK 599 KR");
  // A four-character report (the record allows four) used to widen the line to
  // 75 columns.
  QsoRecord four = Qso(QStringLiteral("OE3ABC"), 80, QStringLiteral("KR"), QStringLiteral("05:00:00"));
  // The reports are cut to their first three characters: "5999" becomes 599 and "5799" becomes
  // 579. The line stays 73 wide.
  four.RstSent = QStringLiteral("5999");
  four.RstRcvd = QStringLiteral("5799");
  const QString line = CabrilloQsoLine(Header(), four);
  EXPECT_EQ(line.size(), 73) << line.toStdString();
  EXPECT_EQ(line.toStdString(), "QSO:  3500 CW 2026-05-01 0500 1 OE0AAA        599 WI OE3ABC        579 KR");
}

// Rows keep the order passed in (b before a), not sorted by call or time. A dupe-status row is
// still written.
TEST(Cabrillo, RowsInTheGivenOrderAndOperatorsOfExportedRows) {
  StationHeader h = Header(QStringLiteral("OE3NWC"));
  QsoRecord a = Qso(QStringLiteral("OE1BBB"), 80, QStringLiteral("ES"), QStringLiteral("05:00:00"));
  QsoRecord b = Qso(QStringLiteral("OE1AAA"), 40, QStringLiteral("ES"), QStringLiteral("05:10:00"));
  QsoRecord c = Qso(QStringLiteral("OEYAB"), 30, QStringLiteral("ES"), QStringLiteral("05:20:00"));
  QsoRecord d = Qso(QStringLiteral("OE1CCC"), 80, QStringLiteral("ES"), QStringLiteral("05:30:00"),
                    QStringLiteral("CW"), kStatusDupe);
  a.OpCall = QStringLiteral("OE1XYZ");
  b.OpCall = QStringLiteral("OE1XY"); // contained in a call listed before it: still an operator of its own
  c.OpCall = QStringLiteral("OE9THIRTY");
  // An empty OpCall adds nothing to OPERATORS.
  d.OpCall = QString();
  const QStringList lines = Lines(h, {b, a, c, d});
  const QStringList qsos = Starting(lines, QStringLiteral("QSO:"));
  ASSERT_EQ(qsos.size(), 3); // the dupe is exported, the 30 m contact is not
  EXPECT_TRUE(qsos[0].contains(QStringLiteral("OE1AAA")));
  EXPECT_TRUE(qsos[1].contains(QStringLiteral("OE1BBB")));
  EXPECT_TRUE(qsos[2].contains(QStringLiteral("OE1CCC")));
  // Operators appear in row order, each once. The 30 m row's OE9THIRTY is left out because that
  // row is not exported.
  EXPECT_EQ(Joined(Starting(lines, QStringLiteral("OPERATORS:"))), "OPERATORS: OE1XY OE1XYZ");
}

TEST(Cabrillo, SoapboxLinesOfDescriptionAndComment) {
  struct Case {
    QString text;
    QStringList expected;
  };
  // Each line is trimmed. An empty inner line stays as "SOAPBOX: ". A trailing line end adds no
  // extra line, and empty text gives no lines.
  const Case cases[] = {
      {QString(), {}},
      {QStringLiteral("TRX 100 W\r\n  Dipol  \r\n"), {"SOAPBOX: TRX 100 W", "SOAPBOX: Dipol"}},
      {QStringLiteral("eins\r\n\r\nzwei\r\n"), {"SOAPBOX: eins", "SOAPBOX: ", "SOAPBOX: zwei"}},
      // A last line without a line end is written too; bare LF or CR never reach the file.
      {QStringLiteral("eins\r\nzwei"), {"SOAPBOX: eins", "SOAPBOX: zwei"}},
      {QStringLiteral("eins\nzwei\rdrei\n"), {"SOAPBOX: eins", "SOAPBOX: zwei", "SOAPBOX: drei"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Joined(SoapboxLines(c.text)), Joined(c.expected)) << c.text.toStdString();

  // SOAPBOX lines follow the OPERATORS line directly. Station text comes before comment text.
  StationHeader h = Header();
  h.Station = QStringLiteral("Station\r\n");
  h.Comment = QStringLiteral("Kommentar\r\n");
  const QStringList lines = Lines(h, {});
  const qsizetype at = lines.indexOf(QStringLiteral("SOAPBOX: Station"));
  ASSERT_GT(at, 0);
  EXPECT_TRUE(lines[at - 1].startsWith(QStringLiteral("OPERATORS:")));
  EXPECT_EQ(lines[at + 1], QStringLiteral("SOAPBOX: Kommentar"));
}

// Both a bad date and a bad time must throw VkError, and the description must name the contact's
// call. Returning normally hits ADD_FAILURE.
TEST(Cabrillo, AContactWithoutAReadableDateOrTimeFails) {
  QsoRecord badDate = Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("ES"), QStringLiteral("05:00:00"));
  badDate.QsoDate = QStringLiteral("gestern");
  QsoRecord badTime = Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("ES"), QStringLiteral("früh"));
  for (const QsoRecord& r : {badDate, badTime}) {
    try {
      CabrilloQsoLine(Header(), r);
      ADD_FAILURE() << "no error for " << r.QsoDate.toStdString() << " " << r.QsoTime.toStdString();
    } catch (const VkError& e) {
      EXPECT_TRUE(e.description().contains(QStringLiteral("OE1ABC"))) << e.description().toStdString();
    }
  }
}
