/*
 * Extracts the text of a PDF page by page, by running pdftotext and splitting its output at form
 * feeds. In fixed-pitch mode, each page also loses the left indent that all its non-blank lines
 * share.
 */
#include "support/pdftext.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace vk::test {

namespace {

// Blank lines are not measured. For example, "   ab", "  cd" and "" give an indent of 2, leaving "
// ab", "cd" and "". On an all-blank page the indent stays -1, and max turns that into 0, so
// nothing is cut.
QString WithoutCommonIndent(const QString& page) {
  QStringList lines = page.split(QLatin1Char('\n'));
  qsizetype indent = -1;
  for (const QString& l : lines) {
    if (l.trimmed().isEmpty())
      continue;
    // The leading indent counts spaces only: it is the length of the line minus its length once
    // the leading spaces are removed.
    const qsizetype lead = l.size() - QString(l).remove(QRegularExpression(QStringLiteral("^ +"))).size();
    indent = indent < 0 ? lead : std::min(indent, lead);
  }
  for (QString& l : lines)
    l = l.mid(std::max<qsizetype>(indent, 0));
  return lines.join(QLatin1Char('\n'));
}

} // namespace

QStringList PdfPages(const QString& path, double fixedPitch) {
  QProcess p;
  QStringList args;
  if (fixedPitch > 0)
    args << QStringLiteral("-fixed") << QString::number(fixedPitch);
  else
    args << QStringLiteral("-layout");
  // "-" sends the text to standard output, which is read below.
  p.start(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
  EXPECT_TRUE(p.waitForFinished(30000)) << "pdftotext " << path.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  // pdftotext ends each page with a form feed, so the last piece of the split is empty and is
  // dropped.
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
    pages.removeLast();
  if (fixedPitch > 0)
    for (QString& page : pages)
      page = WithoutCommonIndent(page);
  return pages;
}

} // namespace vk::test
