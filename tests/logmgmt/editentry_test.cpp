/*
 * Tests single-QSO editing. OpenEdit turns a record into the window's text fields, refusing dupes
 * and resetting a bad frequency. CheckEdit runs the field checks in a fixed order and returns the
 * first refusal with its message, focus field and icon. SaveEdit checks, then writes the record,
 * index, file and tallies, and rolls all of them back when the write is cancelled. The key helpers
 * are tested without a session.
 */
#include "logmgmt/editentry.h"

#include "support/correctionsession.h"

#include <functional>

using namespace vk;
using namespace vk::test;

namespace {

struct EditTest : ::testing::Test, CorrectionSession {
  void SetUp() override {
    // The log holds one counted OE1DUP in the morning and a dupe OE1DUP in the afternoon, plus a
    // state-station call OEXAB in another district.
    open({Qso("OE1ABC", 80, "AA", "06:00:00"), Qso("OE1DUP", 80, "AA", "06:10:00"),
          Qso("OE1DUP", 80, "AA", "13:10:00", "CW", 1), Qso("OEXAB", 80, "BB", "06:20:00")});
  }
  // On failure this records the test failure and returns blank values, so later checks run on
  // empty fields instead of crashing.
  EditValues valuesOf(int index) {
    auto v = OpenEdit(s, index);
    EXPECT_TRUE(v.has_value());
    return v.value_or(EditValues{});
  }
};

} // namespace

// The time is shown without seconds, and 3500 kHz is split into "3" MHz and "500" kHz.
TEST_F(EditTest, OpenFillsTheFieldsAndRefusesDupes) {
  const EditValues v = valuesOf(0);
  EXPECT_EQ(v.time, QStringLiteral("06:00"));
  EXPECT_EQ(v.date, QStringLiteral("01.05.2026"));
  EXPECT_EQ(v.bandText, QStringLiteral("80m"));
  EXPECT_EQ(v.call, QStringLiteral("OE1ABC"));
  EXPECT_EQ(v.mhz, QStringLiteral("3"));
  EXPECT_EQ(v.khz, QStringLiteral("500"));

  t.prompter.expect(QStringLiteral("Als 'Dupe' geloggte QSO können nicht bearbeitet werden!\n\nEs ist nur Löschen "
                                   "möglich."),
                    Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_FALSE(OpenEdit(s, 2).has_value());

  // A stored frequency under four digits opens with the band's default.
  s.store.Records[1].FreqKhz = 0;
  t.prompter.expect(QStringLiteral("ACHTUNG\nFrequenz ist ungültig!\n\nFrequenz wir auf default gesetzt!"), Answer::Ok,
                    Icon::Critical, Buttons::Ok);
  const EditValues d = valuesOf(1);
  EXPECT_EQ(d.mhz, QStringLiteral("3"));
  EXPECT_EQ(d.khz, QStringLiteral("500"));
}

// The order is call, band, mode, RST sent, RST received, district, time, date, kHz, then
// duplicate. Only the kHz and duplicate refusals carry an Information icon. "A;" fails the
// district check just as "A" does.
TEST_F(EditTest, ChecksRunInOrderAndTheFirstFailureWins) {
  // Every field starts wrong; each step mends the field of the message it got.
  EditValues v;
  v.call = QStringLiteral("OE");
  v.rstSent = QStringLiteral("5");
  v.rstRcvd = QStringLiteral(" 5 ");
  v.district = QStringLiteral("A");
  v.time = QStringLiteral("25:00");
  v.date = QStringLiteral("31.02.2026");
  v.mhz = QStringLiteral("3");
  v.khz = QStringLiteral("x");
  const struct {
    const char* message;
    EditField focus;
    std::function<void(EditValues&)> mend;
  } steps[] = {
      {"Ungültiges Rufzeichen", EditField::Call, [](EditValues& e) { e.call = " OE1DUP "; }},
      {"BAND ungültig", EditField::Band, [](EditValues& e) { e.bandText = "80m"; }},
      {"MODE ungültig", EditField::Mode, [](EditValues& e) { e.modeText = "CW"; }},
      {"RSTs ungültig", EditField::RstSent, [](EditValues& e) { e.rstSent = "599"; }},
      {"RSTe ungültig", EditField::RstRcvd, [](EditValues& e) { e.rstRcvd = "599"; }},
      {"BEZIRK ungültig", EditField::District, [](EditValues& e) { e.district = "A;"; }},
      {"BEZIRK ungültig", EditField::District, [](EditValues& e) { e.district = "AA"; }},
      {"Zeit Ungültige", EditField::Time, [](EditValues& e) { e.time = "06:30"; }},
      {"Datum Ungültige", EditField::Date, [](EditValues& e) { e.date = "01.05.2026"; }},
      {"Bei FREQUENZ dürfen nur Zahlen eingegeben werden!", EditField::Khz, [](EditValues& e) { e.khz = " 5"; }},
      {"Speichern nicht möglich. Station bereits geloggt!", EditField::Call, [](EditValues&) {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    // CheckEdit may rewrite v, as the normalised kHz at the end shows.
    const auto refusal = CheckEdit(s, 0, v);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->message, QString::fromUtf8(step.message));
    EXPECT_EQ(refusal->focus, step.focus);
    EXPECT_EQ(refusal->icon, refusal->focus == EditField::Khz || refusal->message.startsWith("Speichern")
                                 ? Icon::Information
                                 : Icon::None);
    // The trimmed call OE1DUP at 06:30 finally meets the counted 06:10 QSO, which gives the last
    // step's duplicate refusal.
    step.mend(v);
  }
  // The kHz part was normalised before the duplicate test.
  EXPECT_EQ(v.khz, QStringLiteral("500"));
}

// Band rules depend on the log's entry class. In a state-station log, 40 m is refused and an
// amateur may also work 30 m. Otherwise amateurs may use only 80/40 m and OEX calls only 80/30 m.
// A duplicate needs the same call, band, mode and half of the day against a counted QSO other than
// the one being edited.
TEST_F(EditTest, BandRulesAndTheDuplicateTest) {
  const struct {
    const char* what;
    int record;
    int entryClass;
    std::function<void(EditValues&)> change;
    const char* message; // empty: passes
  } cases[] = {
      {"own state station on 40 m", 0, kEntryClassStateStation, [](EditValues& e) { e.bandText = "40m"; },
       "Staatsfunkstellen dürfen auf 40m nicht arbeiten!"},
      {"duplicate in the same half of the day", 0, kEntryClassStateStation,
       [](EditValues& e) {
         e.call = "OE1DUP";
         e.bandText = "80m";
       },
       "Speichern nicht möglich. Station bereits geloggt!"},
      {"state station on 40 m", 0, 0,
       [](EditValues& e) {
         e.call = "OEXAB";
         e.bandText = "40m";
       },
       "Staatsfunkstellen dürfen nur auf 80/30m gearbeitet werden!"},
      {"amateur on 30 m", 0, 0, [](EditValues& e) { e.bandText = "30m"; },
       "Amateurfunk-Stationen dürfen nur auf 80/40m gearbeitet werden!"},
      {"amateur on 30 m in a state-station log", 0, kEntryClassStateStation, [](EditValues& e) { e.bandText = "30m"; },
       ""},
      {"state station on 30 m", 3, 0, [](EditValues& e) { e.bandText = "30m"; }, ""},
      {"same call, band and mode in the afternoon", 0, 0,
       [](EditValues& e) {
         e.call = "OE1DUP";
         e.time = "13:00";
       },
       ""},
      {"a dupe-marked QSO is no conflict", 0, 0,
       [](EditValues& e) {
         e.call = "OE1DUP";
         e.time = "14:00";
       },
       ""},
      {"other mode", 0, 0,
       [](EditValues& e) {
         e.call = "OE1DUP";
         e.modeText = "SSB";
       },
       ""},
      {"the QSO itself across 12:00", 1, 0, [](EditValues& e) { e.time = "12:00"; }, ""},
      {"the QSO itself unchanged", 1, 0, [](EditValues&) {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The header is changed on the shared store, so every case sets its entry class again.
    s.store.Header.EntryClass = std::int16_t(c.entryClass);
    EditValues v = valuesOf(c.record);
    c.change(v);
    const auto refusal = CheckEdit(s, c.record, v);
    // An empty message means the case must pass; this tests its first character.
    if (*c.message) {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
      // Duplicate refusals focus the call field, and every band-rule refusal focuses the band
      // field.
      EXPECT_EQ(refusal->focus, refusal->message.startsWith("Speichern") ? EditField::Call : EditField::Band);
    } else {
      EXPECT_FALSE(refusal.has_value()) << refusal->message.toStdString();
    }
  }
}

TEST_F(EditTest, OwnDuplicateRuleFollowsTheEditedTime) {
  // OE1DUP is logged at 06:10 (counted) and 13:10 (dupe). Moving the morning QSO
  // into the afternoon makes it no duplicate of itself; another counted QSO of
  // the afternoon does.
  EditValues v = valuesOf(1);
  v.time = QStringLiteral("13:20");
  EXPECT_FALSE(CheckEdit(s, 1, v).has_value());
  // Once the afternoon QSO counts, it conflicts with the edit at 13:20.
  s.store.Records[2].Status = kStatusNormal;
  EXPECT_TRUE(CheckEdit(s, 1, v).has_value());
  // Back in the morning half, the only same-half match is the record being edited, which is
  // skipped.
  v.time = QStringLiteral("11:59");
  EXPECT_FALSE(CheckEdit(s, 1, v).has_value());
}

// The call is trimmed, kHz "5" is normalised to 500 so 7 MHz gives 7500 kHz, the time keeps its
// seconds, the note keeps its trailing blank and the SeqNo stays 0.
TEST_F(EditTest, SaveChangesRecordIndexFileAndScore) {
  EditValues v = valuesOf(0);
  v.call = QStringLiteral(" OE3NEW ");
  v.bandText = QStringLiteral("40m");
  v.mhz = QStringLiteral("7");
  v.khz = QStringLiteral("5");
  v.qsl = 1;
  v.note = QStringLiteral("Grüße ");
  ASSERT_EQ(SaveEdit(s, 0, v).result, EditSaveResult::Saved);

  const QsoRecord& r = s.store.Records[0];
  EXPECT_EQ(r.Call, QStringLiteral("OE3NEW"));
  EXPECT_EQ(r.Band, 40);
  EXPECT_FLOAT_EQ(r.FreqKhz, 7500);
  EXPECT_EQ(r.QsoTime, QStringLiteral("06:00:00"));
  EXPECT_EQ(r.Note, QStringLiteral("Grüße "));
  EXPECT_EQ(r.Qsl, 1);
  EXPECT_FLOAT_EQ(r.SeqNo, 0);
  EXPECT_EQ(s.store.FindCall(u"OE1ABC"), 0);
  EXPECT_NE(s.store.FindCall(u"OE3NEW"), 0);
  EXPECT_EQ(s.tally.ModeBandCounts[kRowCw][0], 1);

  const LogStore back = readBack();
  ASSERT_EQ(back.Records.size(), 4u);
  EXPECT_EQ(back.Records[0].Call, QStringLiteral("OE3NEW"));
  EXPECT_EQ(back.Records[0].Note, QStringLiteral("Grüße "));
  // The written file matches the in-memory bytes exactly.
  EXPECT_EQ(back.LogBytes(), s.store.LogBytes());
  expectTalliesMatchFile();
}

// Each separator becomes a blank and a character the code page can't hold becomes "?", both in the
// record and in the file.
TEST_F(EditTest, TextThatDidNotComeThroughTheWindowIsStoredAsTheFileCanHoldIt) {
  // The command line edits without the window's key rules.
  EditValues v = valuesOf(0);
  v.note = QStringLiteral("a¶b×Łc");
  v.opCall = QStringLiteral("OE0¶X");
  ASSERT_EQ(SaveEdit(s, 0, v).result, EditSaveResult::Saved);
  EXPECT_EQ(s.store.Records[0].Note, QStringLiteral("a b ?c"));
  const LogStore back = readBack();
  ASSERT_EQ(back.Records.size(), 4u);
  EXPECT_EQ(back.Records[0].Note, QStringLiteral("a b ?c"));
  EXPECT_EQ(back.Records[0].OpCall, QStringLiteral("OE0 X"));
  EXPECT_FLOAT_EQ(back.Records[0].FreqKhz, s.store.Records[0].FreqKhz);
}

// When only the QSL flag changes, the stored seconds and the 0.5 kHz are kept even though the
// window showed 06:00 and whole kHz.
TEST_F(EditTest, OnlyTheQslFlagChangesWithTheSecondsAndPartsOfAKhzKept) {
  s.store.Records[0].QsoTime = QStringLiteral("06:00:42");
  s.store.Records[0].FreqKhz = 3650.5f;
  // Rebuilds the log text after the direct edits, so that before already holds 06:00:42 and
  // 3650.5.
  BuildLogText(s.store, true);
  const QByteArray before = s.store.LogBytes();
  EditValues v = valuesOf(0);
  EXPECT_EQ(v.mhz + v.khz, QStringLiteral("3650")); // the pieces show whole kHz
  v.qsl = 1;
  ASSERT_EQ(SaveEdit(s, 0, v).result, EditSaveResult::Saved);
  // Anchoring on the time and both RSTs pins the single QSL field that may differ.
  QByteArray expected = before;
  expected.replace("06:00:42\xB6"
                   "599\xB6"
                   "599\xB6"
                   "0",
                   "06:00:42\xB6"
                   "599\xB6"
                   "599\xB6"
                   "1");
  EXPECT_EQ(ReadBytes(s.store.FilePath), expected);
  EXPECT_FLOAT_EQ(s.store.Records[0].FreqKhz, 3650.5f);

  // A changed time or frequency is written as the window shows it.
  v = valuesOf(0);
  v.time = QStringLiteral("06:01");
  v.khz = QStringLiteral("651");
  ASSERT_EQ(SaveEdit(s, 0, v).result, EditSaveResult::Saved);
  EXPECT_EQ(s.store.Records[0].QsoTime, QStringLiteral("06:01:00"));
  EXPECT_FLOAT_EQ(s.store.Records[0].FreqKhz, 3651.0f);
}

// A refused save shows its box with an Information icon, returns the focus field and leaves both
// record and file unchanged.
TEST_F(EditTest, RefusedSaveShowsItsBoxAndChangesNothing) {
  const QByteArray file = ReadBytes(s.store.FilePath);
  EditValues v = valuesOf(0);
  v.bandText = QStringLiteral("30m");
  t.prompter.expect(QStringLiteral("Amateurfunk-Stationen dürfen nur auf 80/40m gearbeitet werden!"), Answer::Ok,
                    Icon::Information, Buttons::Ok);
  const EditSaveOutcome o = SaveEdit(s, 0, v);
  EXPECT_EQ(o.result, EditSaveResult::Refused);
  EXPECT_EQ(o.focus, EditField::Band);
  EXPECT_EQ(s.store.Records[0].Band, 80);
  EXPECT_EQ(ReadBytes(s.store.FilePath), file);

  // Deleted while its window was open (by another station of the team): the
  // edit is refused with a box, not written into the deleted record as if saved.
  EditValues w = valuesOf(3);
  s.store.Records[3].Status = kStatusDeleted;
  w.note = QStringLiteral("korrigiert");
  t.prompter.expect(DeletedWhileEditedText(), Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_EQ(SaveEdit(s, 3, w).result, EditSaveResult::Refused);
  EXPECT_NE(QString(s.store.Records[3].Note), QStringLiteral("korrigiert"));
  EXPECT_EQ(ReadBytes(s.store.FilePath), file);
}

// Retry reaches a second error box, and Cancel then restores record, index, bytes and tallies to
// their values before the edit.
TEST_F(EditTest, CancelledWriteRollsTheEditBack) {
  const std::vector<QsoRecord> records = s.store.Records;
  const QString index = s.store.CallIndex;
  const QByteArray bytes = s.store.LogBytes();
  const float valid = s.tally.ValidQsoCount;
  breakTheLogFolder();
  EditValues v = valuesOf(0);
  v.call = QStringLiteral("OEXZZ");
  t.prompter.expectErrorBox(Answer::Retry).expectErrorBox(Answer::Cancel);
  EXPECT_EQ(SaveEdit(s, 0, v).result, EditSaveResult::Cancelled);
  EXPECT_EQ(s.store.Records[0].Call, records[0].Call);
  EXPECT_EQ(s.store.CallIndex, index);
  EXPECT_EQ(s.store.LogBytes(), bytes);
  EXPECT_EQ(s.tally.ValidQsoCount, valid);
  EXPECT_TRUE(s.tally.StationPrefixes.size() == 1);
}

// Key rules return the character to insert, or nullopt to swallow the key. Calls are uppercased
// with '-' mapped to '/'. Notes keep lowercase and code-page letters but refuse separators and
// characters the code page can't hold.
TEST(EditKeys, KeyRulesSpaceJumpsAndTypedValues) {
  const DateTimeSeparators seps;
  const struct {
    EditField field;
    QChar ch;
    std::optional<QString> result;
  } keys[] = {
      {EditField::Call, 'a', QStringLiteral("A")},
      {EditField::Call, '-', QStringLiteral("/")},
      {EditField::Call, '.', std::nullopt},
      {EditField::Time, ':', QStringLiteral(":")},
      {EditField::Time, '.', std::nullopt},
      {EditField::Date, '.', QStringLiteral(".")},
      {EditField::Date, 'x', std::nullopt},
      {EditField::RstSent, 'a', std::nullopt},
      {EditField::Khz, '7', QStringLiteral("7")},
      {EditField::Khz, '.', std::nullopt},
      {EditField::District, 'w', QStringLiteral("W")},
      {EditField::OpCall, 'e', QStringLiteral("E")},
      {EditField::Note, 'x', QStringLiteral("x")},
      // The file's separators and what its code page cannot hold.
      {EditField::Note, QChar(0x00B6), std::nullopt},
      {EditField::Note, QChar(0x00D7), std::nullopt},
      {EditField::Note, QChar(0x0141), std::nullopt},
      {EditField::Note, QChar(0x00E4), QStringLiteral("ä")},
      {EditField::OpCall, QChar(0x00D7), std::nullopt},
      {EditField::OpCall, QChar(0x0436), std::nullopt},
      {EditField::District, QChar(0x00B6), std::nullopt},
      {EditField::Call, QChar(0x0416), std::nullopt},
  };
  for (const auto& k : keys)
    EXPECT_EQ(EditKeyRule(k.field, k.ch, seps), k.result) << int(k.field) << ' ' << QString(k.ch).toStdString();

  // Space jumps between the call and district fields depending on the field and the flag, and the
  // note field gets no jump (None).
  EXPECT_EQ(EditSpaceTarget(EditField::Time, false), EditField::Call);
  EXPECT_EQ(EditSpaceTarget(EditField::Qsl, true), EditField::District);
  EXPECT_EQ(EditSpaceTarget(EditField::RstSent, false), EditField::District);
  EXPECT_EQ(EditSpaceTarget(EditField::RstRcvd, true), EditField::Call);
  EXPECT_EQ(EditSpaceTarget(EditField::Call, true), EditField::District);
  EXPECT_EQ(EditSpaceTarget(EditField::District, false), EditField::Call);
  EXPECT_EQ(EditSpaceTarget(EditField::Note, false), EditField::None);

  // Typing a whole string through the key rules yields the field text, or nullopt when it can't be
  // typed, as with four kHz digits or a blank in the time.
  EXPECT_EQ(TypeIntoEditField(EditField::Call, QStringLiteral("oe3abc-p"), seps), QStringLiteral("OE3ABC/P"));
  EXPECT_EQ(TypeIntoEditField(EditField::Khz, QStringLiteral("1234"), seps), std::nullopt);
  EXPECT_EQ(TypeIntoEditField(EditField::Time, QStringLiteral("6 30"), seps), std::nullopt);

  // kHz text is trimmed and padded on the right to three digits: "5" gives 500, " 12 " gives 120
  // and "0" gives 000.
  EXPECT_EQ(NormaliseKhz(u"5"), QStringLiteral("500"));
  EXPECT_EQ(NormaliseKhz(u" 12 "), QStringLiteral("120"));
  EXPECT_EQ(NormaliseKhz(u"0"), QStringLiteral("000"));
}
