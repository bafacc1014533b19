/*
 * Checks the update-list parser and the helpers built on it. Lines turns string literals into the
 * CRLF-terminated bytes that ParseUpdateList reads. RaisedBy turns the VkError thrown by
 * ParseUpdateLine into its description, so error cases can be compared as plain strings. The tests
 * cover which lines become entries and in what order, which errors a bad line raises, which file
 * names are refused, the size, date and caption texts, and which entries OfferedEntries picks
 * against the versions kept in settings.
 */
#include "core/codepage.h"
#include "core/vkerror.h"
#include "net/updatelist.h"
#include "support/logsession.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Every line gets CRLF, the last one too, so an empty literal still becomes a blank line in the
// bytes.
QByteArray Lines(std::initializer_list<const char*> lines) {
  QByteArray b;
  for (const char* l : lines)
    b += QByteArray(l) + "\r\n";
  return b;
}

// An empty string means the line parsed, so good and bad lines compare the same way in the case
// tables.
QString RaisedBy(const QString& line) {
  try {
    ParseUpdateLine(line);
  } catch (const VkError& e) {
    return e.description();
  }
  return {};
}

} // namespace

TEST(UpdateList, LineRulesPickTheUsedLinesInListOrder) {
  const UpdateList list = ParseUpdateList(Lines({
      "; comment|0100000|01022012|10|abc|x",
      ": comment too|0100000|01022012|10|abc|x",
      "' and this|0100000|01022012|10|abc|x",
      "a|1|2|3|4|", // 10 characters: not used
      "   a|1|2|3|4|5   ",
      "bez_koord.txt|0100002|01022012|2048|0123456789abcdef0123456789ABCDEF|Bezirke neu",
      "",
      "   ;VelkaKDRZ.BIN|1|2|3|4|5",
  }));
  // The three comment prefixes, the blank line, the indented ; line and the 10-character line are
  // all expected to be skipped, leaving two entries in list order; the padded line is kept with
  // its blanks trimmed.
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].fileName, "a");
  EXPECT_EQ(list.entries[0].version, 1);
  EXPECT_EQ(list.entries[0].info, "5");
  const UpdateListEntry& e = list.entries[1];
  EXPECT_EQ(e.fileName, "bez_koord.txt");
  // The field 0100002 parses as the number 100002, dropping the leading zero.
  EXPECT_EQ(e.version, 100002);
  EXPECT_EQ(e.date, "01022012");
  EXPECT_EQ(e.size, 2048);
  // The checksum text keeps its mixed case as written in the list.
  EXPECT_EQ(e.checksum, "0123456789abcdef0123456789ABCDEF");
  EXPECT_EQ(e.info, "Bezirke neu");
  EXPECT_TRUE(list.refusedNames.isEmpty());
}

TEST(UpdateList, ShortLinesAndBadNumbersRaiseTheRunTimeError) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The expected texts are the German run-time messages: four fields give index out of range,
  // non-digits or an empty field give type mismatch, and a ten-digit version gives overflow.
  const Case cases[] = {
      {"Info.txt|0100000|01022012|10", "Index außerhalb des gültigen Bereichs"},
      {"Info.txt|01x0000|01022012|10|abc|i", "Typen unverträglich"},
      {"Info.txt||01022012|10|abc|i", "Typen unverträglich"},
      {"Info.txt|0100000|01022012|zehn|abc|i", "Typen unverträglich"},
      {"Info.txt|9999999999|01022012|10|abc|i", "Überlauf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RaisedBy(QString::fromUtf8(c.line)), QString::fromUtf8(c.error)) << c.line;
  // Blanks around the numeric fields are accepted, so no error text comes back.
  EXPECT_EQ(RaisedBy(QStringLiteral("Info.txt| 0100000 |01022012| 10 |abc|i")), QString());
  // One bad line makes the whole list throw, even when a good line comes before it.
  EXPECT_THROW(ParseUpdateList(Lines({"Info.txt|1|01022012|10|abc|i", "Info.txt|x|0|0|0|0"})), VkError);
}

TEST(UpdateList, NamesThatAreNoPlainFileAreRefused) {
  const UpdateList list = ParseUpdateList(Lines({
      "../../.profile|0100000|01022012|10|abc|x",
      "/etc/x|0100000|01022012|10|abc|x",
      "..\\..\\x.txt|0100000|01022012|10|abc|x",
      " .. |0100000|01022012|10|abc|x",
      "a\tb.txt|0100000|01022012|10|abc|x",
      "OeCallList.txt|0100000|01022012|10|abc|x",
  }));
  // Refused names are listed trimmed, as " .. " becomes "..", and only the plain name remains an
  // entry.
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].file(), "OeCallList.txt");
  EXPECT_EQ(list.refusedNames, QStringList({"../../.profile", "/etc/x", "..\\..\\x.txt", "..", "a\tb.txt"}));
  EXPECT_TRUE(IsPlainFileName(QStringLiteral("VKDRZHilfe.pdf")));
  // A leading pair of dots is still a plain name; in these cases only ".", "..", the empty name,
  // path separators and the tab are refused.
  EXPECT_TRUE(IsPlainFileName(QStringLiteral("..x")));
  EXPECT_FALSE(IsPlainFileName(QStringLiteral(".")));
  EXPECT_FALSE(IsPlainFileName(QString()));
}

TEST(UpdateList, SizeDateAndCaptionTexts) {
  struct Case {
    qint64 size;
    const char* text;
  };
  // Steps are 1000 with two decimals: 999994 bytes is 999.994 KB, shown as 999,99 KB, and
  // 123456789 rounds to 123,46 MB.
  const Case cases[] = {{0, "0 Bytes"},       {999, "999 Bytes"},   {1000, "1,00 KB"},       {999994, "999,99 KB"},
                        {1000000, "1,00 MB"}, {1500000, "1,50 MB"}, {123456789, "123,46 MB"}};
  for (const Case& c : cases)
    EXPECT_EQ(UpdateSizeText(c.size, QLatin1Char(',')), QString::fromUtf8(c.text)) << c.size;
  // The character argument only changes the decimal mark.
  EXPECT_EQ(UpdateSizeText(1500000, QLatin1Char('.')), "1.50 MB");

  // The eight digits of DDMMYYYY are split into day, month and year with the given separator.
  EXPECT_EQ(UpdateDateText(QStringLiteral("01022012"), QLatin1Char('.')), "01.02.2012");
  EXPECT_EQ(UpdateDateText(QStringLiteral("01022012"), QLatin1Char('/')), "01/02/2012");

  UpdateListEntry e;
  e.fileName = QStringLiteral("VelkaKDRZ.BIN");
  e.version = 102005;
  e.date = QStringLiteral("24042026");
  e.size = 2500;
  e.info = QStringLiteral("Neue Version");
  // Five labelled lines joined by CRLF; the size takes the decimal mark and the date the
  // separator, so 2500 bytes shows as 2,50 KB.
  EXPECT_EQ(UpdateCheckBoxCaption(e, QLatin1Char(','), QLatin1Char('.')),
            QStringLiteral("Datei:   VelkaKDRZ.BIN\r\nVersion:   102005\r\nGröße:   2,50 KB\r\n"
                           "Datum:   24.04.2026\r\nInfo:   Neue Version"));
}

TEST(UpdateList, OffersWhatIsNewerThanTheInstalledVersion) {
  LogSession t;
  // Versions are stored under the upper-cased file name as the Version value.
  t.setSetting(QStringLiteral("BEZ_KOORD.TXT"), QStringLiteral("Version"), QStringLiteral("100002"));
  t.setSetting(QStringLiteral("INFO.TXT"), QStringLiteral("Version"), QStringLiteral("100001"));
  const UpdateList list = ParseUpdateList(Lines({
      "bez_koord.txt|0100002|01022012|10|abc|gleich",
      "Info.txt|0100002|01022012|10|abc|neuer",
      "OeCallList.txt|0000001|01022012|10|abc|unbekannt",
      "Info.txt|0100000|01022012|10|abc|aelter",
  }));
  // Index 0 equals its stored version and index 3 is older, while OeCallList.txt has no stored
  // version, so only 1 and 2 are offered.
  EXPECT_EQ(OfferedEntries(list.entries, t.session.settings), (std::vector<int>{1, 2}));
}
