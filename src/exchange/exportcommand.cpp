/*
 * Connects the two export commands to their text builders. Both go through RunExport: it asks for
 * a target name, fixes its extension, answers an empty log with a box, and only then hands the
 * builder to WriteTextAndOffer. The builder is passed on uncalled, so the text is not built when
 * the export stops early. The Cabrillo text also carries the claimed score, taken from the same
 * summary the result window uses.
 */
#include "exchange/exportcommand.h"

#include "core/errorbox.h"
#include "core/logfile.h"
#include "exchange/adif.h"
#include "exchange/cabrillo.h"
#include "exchange/exportrows.h"
#include "scoring/tally.h"

namespace vk {

QString NoEntriesText() { return QStringLiteral("Keine Logeinträge vorhanden zu exportieren!"); }

QString CabrilloFileName(const QString& chosen) {
  return WithExtension(chosen, QStringLiteral(".log"), QStringLiteral(".LOG"));
}

QString AdifFileName(const QString& chosen) {
  return WithExtension(chosen, QStringLiteral(".adi"), QStringLiteral(".ADI"));
}

// The score is recomputed from the session's tallies and districts on each call; it is not stored.
double ClaimedScore(const Session& s) { return ComputeSummary(s.tally, s.districts, s.store.Header).final; }

QStringList SessionCabrilloLines(const Session& s, const std::vector<int>& displayOrder, const ProgramInfo& program) {
  // The session clock supplies today's date, whose year goes into the created-by line.
  return CabrilloLines(s.store.Header, RowsInOrder(s.store, displayOrder), ClaimedScore(s), program,
                       s.clock->now().date());
}

namespace {

QString RunExport(Session& s, const std::vector<int>& displayOrder, const QString& filter, const QString& folder,
                  QString (*fileName)(const QString&), const std::function<QStringList()>& build,
                  const OpenFileFn& open) {
  Prompter& p = *s.prompter;
  const QString chosen = p.saveFile(filter, folder, QStringLiteral("Speichern unter..."), {});
  // An empty name means the file box was cancelled: nothing is written and no message follows.
  if (chosen.isEmpty())
    return {};
  const QString path = fileName(chosen);
  // The empty check comes after the file box, so the user picks a name before learning there is
  // nothing to export. The rows are collected here and again inside the builder.
  if (RowsInOrder(s.store, displayOrder).empty()) {
    p.message(NoEntriesText(), Icon::Information, Buttons::Ok);
    return {};
  }
  // The path is returned only when WriteTextAndOffer reports success; otherwise the caller gets an
  // empty text, just as after a cancel.
  return WriteTextAndOffer(p, path, build, open) ? path : QString();
}

} // namespace

QString ExportCabrilloFile(Session& s, const std::vector<int>& displayOrder, const OpenFileFn& open,
                           const ProgramInfo& program) {
  return RunExport(
      s, displayOrder, QStringLiteral("*.log|*.log"), QString(), &CabrilloFileName,
      [&] { return SessionCabrilloLines(s, displayOrder, program); }, open);
}

QString ExportAdifFile(Session& s, const std::vector<int>& displayOrder, const OpenFileFn& open,
                       const ProgramInfo& program) {
  return RunExport(
      // The data folder: the program's own folder is read-only once installed.
      s, displayOrder, QStringLiteral("*.adi|*.adi"), s.folders.dataFolder, &AdifFileName,
      [&] { return AdifLines(s.store.Header, RowsInOrder(s.store, displayOrder), program); }, open);
}

} // namespace vk
