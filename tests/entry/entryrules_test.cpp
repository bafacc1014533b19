/*
 * Tests the pure rules behind the entry fields. These cover the per-key filter and jump, filtering
 * of whole texts with the cursor moved along, time normalisation, tab order, countdown texts,
 * automatic submission triggers and clock offset captions. Every rule that needs separators gets
 * the default DateTimeSeparators, which use ":" for times and "." for dates.
 */
#include "entry/entryrules.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {
const DateTimeSeparators kSeps;
}

// A key either passes, possibly changed (letters upper-cased, "-" turned into "/"), or is refused.
// A space in most fields is refused and jumps to another field instead, and Shift changes the
// target: in RstRcvd a space goes to the district, Shift+space to the call. Only the note takes a
// space as text.
TEST(EntryRules, KeyFiltersOfTheFields) {
  const struct {
    EntryField field;
    char ch;
    bool shift;
    bool pass;
    const char* text;
    EntryField jump;
  } cases[] = {
      {EntryField::Call, 'o', false, true, "O", EntryField::None},
      {EntryField::Call, '-', false, true, "/", EntryField::None},
      {EntryField::Call, '7', false, true, "7", EntryField::None},
      {EntryField::Call, '#', false, false, "#", EntryField::None},
      {EntryField::Call, ' ', false, false, " ", EntryField::District},
      {EntryField::RstSent, '5', false, true, "5", EntryField::None},
      {EntryField::RstSent, 'a', false, false, "a", EntryField::None},
      {EntryField::RstRcvd, ' ', false, false, " ", EntryField::District},
      {EntryField::RstRcvd, ' ', true, false, " ", EntryField::Call},
      {EntryField::District, 'w', false, true, "W", EntryField::None},
      {EntryField::District, ' ', false, false, " ", EntryField::Call},
      {EntryField::Time, ':', false, true, ":", EntryField::None},
      {EntryField::Time, '.', false, false, ".", EntryField::None},
      {EntryField::Time, ' ', true, false, " ", EntryField::District},
      {EntryField::Date, '.', false, true, ".", EntryField::None},
      {EntryField::Date, 'x', false, false, "x", EntryField::None},
      {EntryField::Band, ' ', false, false, " ", EntryField::Call},
      {EntryField::Note, ' ', false, true, " ", EntryField::None},
      {EntryField::Operator, 'k', false, true, "K", EntryField::None},
  };
  for (const auto& c : cases) {
    const KeyDecision d = EntryKeyRule(c.field, QLatin1Char(c.ch), c.shift, kSeps);
    SCOPED_TRACE(std::string(1, c.ch) + " in field " + std::to_string(int(c.field)));
    EXPECT_EQ(d.pass, c.pass);
    if (d.pass) {
      EXPECT_EQ(d.text, QString::fromLatin1(c.text));
    }
    EXPECT_EQ(d.jumpTo, c.jump);
  }
  // Only a key in the time field sets stopClock.
  EXPECT_TRUE(EntryKeyRule(EntryField::Time, QLatin1Char('1'), false, kSeps).stopClock);
  EXPECT_FALSE(EntryKeyRule(EntryField::Call, QLatin1Char('1'), false, kSeps).stopClock);
}

// The separators, tab and characters outside the file's code page are refused in both the
// free-text and the code fields.
TEST(EntryRules, KeysTheLogFileCannotHoldAreRefusedInEveryField) {
  const QChar refused[] = {QChar(0x00B6), QChar(0x00D7), QChar(0x0416) /* Zhe */, QChar(0x0142) /* l stroke */,
                           QChar(0x0009)};
  for (EntryField f : {EntryField::Call, EntryField::District, EntryField::Note, EntryField::Operator})
    for (QChar ch : refused) {
      SCOPED_TRACE("U+" + std::to_string(ch.unicode()) + " in field " + std::to_string(int(f)));
      EXPECT_FALSE(EntryKeyRule(f, ch, false, kSeps).pass);
    }
  // The micro sign is in the code page, its upper case is not.
  EXPECT_FALSE(EntryKeyRule(EntryField::Call, QChar(0x00B5), false, kSeps).pass);
  EXPECT_TRUE(EntryKeyRule(EntryField::Note, QChar(0x00B5), false, kSeps).pass);
  // Letters of the code page pass, upper-cased where the field wants it.
  EXPECT_EQ(EntryKeyRule(EntryField::Call, QChar(0x00E4), false, kSeps).text, QString(QChar(0x00C4)));
  EXPECT_EQ(EntryKeyRule(EntryField::Note, QChar(0x00F3), false, kSeps).text, QString(QChar(0x00F3)));
}

// FilterFieldText drops every character the field refuses, upper-cases where the key rule would,
// and moves the cursor back by the number of units dropped before it. For example, in "x\r\ny😀!"
// with the cursor at 6 (the emoji is two UTF-16 units), four units are dropped before it, leaving
// cursor 2 in "xy!".
TEST(EntryRules, FilteredTextsKeepWhatTheFieldTakes) {
  const struct {
    EntryField field;
    const char16_t* in;
    int cursor;
    const char16_t* out;
    int cursorAfter;
  } cases[] = {
      {EntryField::Call, u"oe1pq\u00B6z", 7, u"OE1PQZ", 6},
      {EntryField::Call, u"OE9\u0416YY", 3, u"OE9YY", 3},
      {EntryField::Call, u"oe0zzz-p", 8, u"OE0ZZZ/P", 8},
      {EntryField::Call, u" oe1 abc ", 9, u"OE1ABC", 6},
      {EntryField::Note, u"\u0142\u00F3d\u017A", 4, u"\u00F3d", 2},
      {EntryField::Note, u"a\u00B6b\u00D7c d", 1, u"abc d", 1},
      {EntryField::Note, u"x\r\ny\U0001F600!", 6, u"xy!", 2},
      {EntryField::District, u"l\u00B6s", 3, u"LS", 2},
      {EntryField::Operator, u"oe1\u00D7op", 6, u"OE1OP", 5},
      {EntryField::Time, u"09:3x0", 6, u"09:30", 5},
      {EntryField::Time, u"09.30", 5, u"0930", 4},
      {EntryField::Date, u"1.5.2026 abc", 3, u"1.5.2026", 3},
      {EntryField::RstSent, u"5a9", 3, u"59", 2},
  };
  for (const auto& c : cases) {
    const QString in = QString::fromUtf16(c.in);
    SCOPED_TRACE(in.toStdString());
    int cursor = c.cursor;
    const QString out = FilterFieldText(c.field, in, kSeps, &cursor);
    EXPECT_EQ(out, QString::fromUtf16(c.out));
    EXPECT_EQ(cursor, c.cursorAfter);
    // Filtering again changes nothing.
    EXPECT_EQ(FilterFieldText(c.field, out, kSeps), out);
  }
}

// Digits without a separator are read as minutes in the last two digits and hours before them,
// zero-padded: "930" gives "09:30", "7" gives "00:07". Text that already holds a separator, even
// "12:5", is returned unchanged.
TEST(EntryRules, NormaliseTime) {
  const std::pair<const char*, const char*> cases[] = {
      {"930", "09:30"}, {"12", "00:12"}, {"12:5", "12:5"}, {"1745", "17:45"}, {"7", "00:07"}, {"09:30", "09:30"}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(NormaliseTime(QString::fromLatin1(in), QLatin1Char(':')), QString::fromLatin1(out)) << in;
}

// Each combination of the two flags is checked, pinning down the field that follows the district
// and the note.
TEST(EntryRules, TabJumpsCloseTheCircle) {
  EXPECT_EQ(NextAfterDistrict(true, false), EntryField::Date);
  EXPECT_EQ(NextAfterDistrict(true, true), EntryField::Qsl);
  EXPECT_EQ(NextAfterDistrict(false, false), EntryField::Time);
  EXPECT_EQ(NextAfterDistrict(false, true), EntryField::Band);
  EXPECT_EQ(NextAfterNote(false), EntryField::Time);
  EXPECT_EQ(NextAfterNote(true), EntryField::Band);
}

// Each text starts with 20 blanks. From the cases the marks are 05:00 contest start, 08:00 end of
// period 1, 14:00 start of period 2 and 17:00 contest end; e.g. 08:01:30 plus 05:58:30 is 14:00.
// At 05:00, 08:00, 14:00 and 17:30 the countdown reads 00:00:00 with no label.
TEST(EntryRules, CountdownTexts) {
  const QString blanks(20, QLatin1Char(' '));
  const struct {
    QTime t;
    const char* text;
  } cases[] = {
      {QTime(4, 0, 0), "01:00:00 bis Contest-Beginn"},
      {QTime(5, 0, 0), "00:00:00"},
      {QTime(7, 59, 30), "00:00:30 bis Ende Periode 1"},
      {QTime(8, 0, 0), "00:00:00"},
      {QTime(8, 1, 30), "05:58:30 bis Beginn Periode 2"},
      {QTime(14, 0, 0), "00:00:00"},
      {QTime(16, 0, 1), "00:59:59 bis Contest-Ende"},
      {QTime(17, 30, 0), "00:00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Countdown(c.t, QLatin1Char(':'), false, false, false).text, blanks + QString::fromLatin1(c.text))
        << c.t.toString().toStdString();
}

// The third flag says the log holds QSOs, the fourth and fifth that period 1 or 2 was already
// sent. Among the times shown, only 08:01:30 triggers period 1 and only 17:01:30 triggers period
// 2. SubmitAtExit fires only on the contest day given, with QSOs logged and nothing sent yet.
TEST(EntryRules, AutomaticSubmissionTriggers) {
  EXPECT_TRUE(Countdown(QTime(8, 1, 30), QLatin1Char(':'), true, false, false).submitPeriod1);
  EXPECT_FALSE(Countdown(QTime(8, 1, 30), QLatin1Char(':'), true, true, false).submitPeriod1);  // already sent
  EXPECT_FALSE(Countdown(QTime(8, 1, 30), QLatin1Char(':'), false, false, false).submitPeriod1); // empty log
  EXPECT_FALSE(Countdown(QTime(8, 1, 0), QLatin1Char(':'), true, false, false).submitPeriod1);
  EXPECT_FALSE(Countdown(QTime(8, 2, 0), QLatin1Char(':'), true, false, false).submitPeriod1);
  EXPECT_TRUE(Countdown(QTime(17, 1, 30), QLatin1Char(':'), true, false, false).submitPeriod2);
  EXPECT_FALSE(Countdown(QTime(17, 1, 30), QLatin1Char(':'), true, false, true).submitPeriod2);
  EXPECT_FALSE(Countdown(QTime(17, 1, 30), QLatin1Char(':'), true, false, false).submitPeriod1);

  EXPECT_TRUE(SubmitAtExit(QDate(2026, 5, 1), true, false, false));
  EXPECT_FALSE(SubmitAtExit(QDate(2026, 5, 2), true, false, false));
  EXPECT_FALSE(SubmitAtExit(QDate(2026, 5, 1), false, false, false));
  EXPECT_FALSE(SubmitAtExit(QDate(2026, 5, 1), true, true, false));
}

// The value runs 0..24, with 12 meaning no offset and each step one hour; zero is still shown with
// a minus sign.
TEST(EntryRules, ClockOffsetCaptions) {
  EXPECT_EQ(ClockOffsetCaption(0), QStringLiteral("-12:00h"));
  EXPECT_EQ(ClockOffsetCaption(11), QStringLiteral("-01:00h"));
  EXPECT_EQ(ClockOffsetCaption(12), QStringLiteral("-00:00h"));
  EXPECT_EQ(ClockOffsetCaption(13), QStringLiteral("+01:00h"));
  EXPECT_EQ(ClockOffsetCaption(24), QStringLiteral("+12:00h"));
}
