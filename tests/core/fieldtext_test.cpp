#include "core/codepage.h"
#include "core/fieldtext.h"
#include "core/qsorecord.h"

#include <gtest/gtest.h>

using namespace vk;

// A field behaves as a value: changing one record's field never shows in a
// copy, and a text taken from a field outlives a later change of that field.
TEST(FieldTextTest, CopiesAreIndependentValues) {
  QsoRecord a;
  a.Call = QStringLiteral("OE1AAA");
  a.Mode = "CW";
  QsoRecord b = a;
  EXPECT_TRUE(b.Call.sharesWith(a.Call));
  const QString before = b.Call;
  b.Call = QStringLiteral("OE2BBB");
  b.Mode.clear();
  EXPECT_EQ(a.Call, QStringLiteral("OE1AAA"));
  EXPECT_EQ(a.Mode, "CW");
  EXPECT_EQ(b.Call, QStringLiteral("OE2BBB"));
  EXPECT_TRUE(b.Mode.isEmpty());
  EXPECT_EQ(before, QStringLiteral("OE1AAA"));

  // An empty text is the null text of a new record.
  a.Note = QString(QLatin1String(""));
  EXPECT_TRUE(a.Note.isEmpty());
  EXPECT_TRUE(a.Note.str().isNull());
  EXPECT_EQ(a.Note, QString());
}

TEST(FieldTextTest, ComparesAndJoinsLikeItsText) {
  const FieldText t(QStringLiteral("599"));
  EXPECT_TRUE(t == QStringLiteral("599"));
  EXPECT_TRUE(QStringLiteral("599") == t);
  EXPECT_TRUE(t == u"599");
  EXPECT_TRUE(t == QLatin1String("599"));
  EXPECT_TRUE(t != "59");
  EXPECT_TRUE(FieldText("59") < t);
  EXPECT_EQ(t + QChar(u'¶') + FieldText("CW"), QStringLiteral("599¶CW"));
  EXPECT_EQ(QStringView(t).left(2), u"59");
  EXPECT_EQ(t.size(), 3);
}

// The pool gives one shared text per distinct value, also past the growth of
// its table, reads the file's code page, and leaves long texts unshared.
TEST(FieldTextTest, PoolSharesEqualTexts) {
  FieldTextPool pool;
  std::vector<FieldText> first;
  for (int i = 0; i < 5000; ++i)
    first.push_back(pool.fromCp1252(QByteArray::number(i)));
  for (int i = 0; i < 5000; ++i) {
    const FieldText again = pool.fromCp1252(QByteArray::number(i));
    ASSERT_EQ(again, QString::number(i));
    ASSERT_TRUE(again.sharesWith(first[size_t(i)])) << i;
  }

  const FieldText euro = pool.fromCp1252("\x80 5");
  EXPECT_EQ(euro, QStringLiteral("€ 5"));
  EXPECT_TRUE(pool.get(QStringLiteral("€ 5")).sharesWith(euro));
  EXPECT_FALSE(pool.fromCp1252("\xC4 5").sharesWith(euro));
  EXPECT_TRUE(pool.fromCp1252("").isEmpty());

  const QByteArray note(40, 'x');
  const FieldText longNote = pool.fromCp1252(note);
  EXPECT_EQ(longNote, FromCp1252(note));
  EXPECT_FALSE(pool.fromCp1252(note).sharesWith(longNote));
}
