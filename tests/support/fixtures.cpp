/*
 * Builds test data: files in a temporary folder, raw reads, QSO records and station headers with
 * fixed defaults, paths under the source tree's tests/data folder, and a sorted text digest of a
 * log's QSOs for comparing copies.
 */
#include "support/fixtures.h"

#include "core/contest.h"
#include "core/logfile.h"
#include "support/scriptedprompter.h"

#include <QFile>

namespace vk::test {

// A failed open only records a failure. The path is still returned, and the result of the write is
// not checked.
QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
  const QString p = path(name);
  QFile f(p);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
  f.write(bytes);
  return p;
}

// Returns an empty array for a file that cannot be opened, the same as for an empty file.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}

QsoRecord Qso(const QString& call, int band, const QString& district, const QString& time, const QString& mode,
              int status) {
  QsoRecord r;
  r.Call = call;
  r.Band = std::int16_t(band);
  // The district goes through FitDistrict. Both reports follow from the mode and the frequency
  // from the band, so a record changes together with its band and mode.
  r.District = FitDistrict(district);
  r.QsoDate = QStringLiteral("01.05.2026");
  r.QsoTime = time;
  r.RstSent = DefaultReport(mode);
  r.RstRcvd = DefaultReport(mode);
  r.Mode = mode;
  r.Mode2 = mode;
  r.Status = std::int16_t(status);
  r.OpCall = QStringLiteral("OE0AAA");
  r.Reserved13 = QStringLiteral("0");
  r.FreqKhz = DefaultFrequencyKhz(band);
  return r;
}

// The given call serves as both own and operator call, with the district WI that the window tests
// register.
StationHeader Header(const QString& call) {
  StationHeader h;
  h.MyCall = call;
  h.OpCall = call;
  h.MyBz = QStringLiteral("WI");
  h.ExamDate = QStringLiteral("00.00.2000");
  return h;
}

QString TestData(const QString& name) { return QStringLiteral(VK_SOURCE_DIR "/tests/data/") + name; }

QString LiveQsos(const QString& path) {
  LogStore store;
  ScriptedPrompter prompter;
  EXPECT_EQ(ReadLogFile(store, path, prompter, DateTimeSeparators{}), ReadResult::Loaded);
  QStringList out;
  for (const QsoRecord& r : store.Records)
    out << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(QString(r.Call), QString::number(r.Band), QString(r.QsoTime), QString::number(r.Status),
                    QString(r.Extra16), QString(r.Note));
  // Sorting makes the digest independent of record order, so two copies of a shared log compare
  // equal when they hold the same QSOs.
  out.sort();
  return out.join(QLatin1Char('\n'));
}

} // namespace vk::test
