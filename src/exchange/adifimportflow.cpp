/*
 * Runs the ADIF import window's steps over the session. loadFile asks for a path, reads and checks
 * the file, adds its field names to the offered lists and pre-selects the mapping. start checks
 * the chosen file and the required mappings, reads the file again and hands it to
 * ImportAdifIntoLog, which fills the preview and returns the taken records, kept in converted. A
 * file must be loaded before start can import. Every box and busy pointer goes through the
 * session's prompter.
 */
#include "exchange/adifimportflow.h"

#include "core/errorbox.h"
#include "session/session.h"

#include <QFileInfo>

namespace vk {

QStringList AdifImportFlow::PreviewHeader() {
  return {QStringLiteral("Fehler"), QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Rufzeichen"),
          QStringLiteral("RSTs"),   QStringLiteral("RSTe"),  QStringLiteral("MyBZ"), QStringLiteral("BZ"),
          QStringLiteral("QRG"),    QStringLiteral("Mode"),  QStringLiteral("QSL"),  QStringLiteral("Band"),
          QStringLiteral("OpCall")};
}

// The file is read again from m_file, so it is read as it is on disk now, not as it was at
// loading. False when RunStep reports a failure.
bool AdifImportFlow::read(AdifDocument& doc) {
  BusyPointer busy(*m_s.prompter);
  return RunStep(*m_s.prompter, [&] { doc = ReadAdifFile(m_file); });
}

bool AdifImportFlow::loadFile() {
  Prompter& p = *m_s.prompter;
  const QString path = p.openFile(QStringLiteral("*.ADI (ADIF-Datei)|*.adi|Alle Dateien(*.*)| *.*"), QString(),
                                  QStringLiteral("ADIF-Datei öffnen"));
  if (path.isEmpty())
    return false;
  AdifDocument doc;
  {
    BusyPointer busy(p);
    if (!RunStep(p, [&] { doc = ReadAdifFile(path); }))
      return false;
  }
  if (const QString refusal = AdifRefusalText(doc, true); !refusal.isEmpty()) {
    p.message(refusal, Icon::Critical, Buttons::Ok);
    return false;
  }
  const QStringList names = RecordFieldNames(doc);
  // The lists only grow: each loaded file appends all its names and one more empty entry, repeats
  // included.
  m_offered << names << QString();
  Preselect(mapping, names);
  // The path is kept only once the file has passed the refusal check, so a refused file leaves the
  // earlier choice in place.
  m_file = path;
  return true;
}

AdifImportFlow::StartResult AdifImportFlow::start(const std::function<void()>& previewReady) {
  Prompter& p = *m_s.prompter;
  StartResult result;
  if (m_file.isEmpty()) {
    p.message(QStringLiteral("ADIF-Datei auswähllen!"), Icon::Information, Buttons::Ok);
    // start returns an empty result even when this load succeeds, so the user must press start
    // again.
    loadFile();
    return result;
  }
  if (!QFileInfo(m_file).isFile()) {
    p.message(QStringLiteral("ADIF-Datei existirt nicht!"), Icon::Information, Buttons::Ok);
    // With the path cleared, the next start opens the file dialog.
    m_file.clear();
    return result;
  }
  // The normalised texts are written back into the public mapping, so the window shows them upper
  // case and trimmed.
  for (QString& m : mapping)
    m = NormaliseMappingText(m);
  if (const int missing = MissingMapping(mapping); missing >= 0) {
    p.message(MissingMappingText(missing), Icon::Information, Buttons::Ok);
    result.focusMapping = missing;
    return result;
  }
  // Cleared before the read, so a failed read or refused file leaves the preview empty rather than
  // holding the last run.
  m_preview.clear();
  AdifDocument doc;
  if (!read(doc))
    return result;
  if (const QString refusal = AdifRefusalText(doc, false); !refusal.isEmpty()) {
    p.message(refusal, Icon::Critical, Buttons::Ok);
    return result;
  }
  // The callback fills the preview with the refused records, then the records with a cut note,
  // before the yes/no question is asked.
  const AdifImportOutcome out = ImportAdifIntoLog(m_s, doc, mapping, [&](const AdifImportPlan& plan) {
    m_preview = plan.refused;
    m_preview.insert(m_preview.end(), plan.cut.begin(), plan.cut.end());
    if (previewReady)
      previewReady();
  });
  // Only a confirmed, counted and saved import adds records. A declined question or failed save
  // leaves converted unchanged.
  if (out.taken)
    m_converted.insert(m_converted.end(), out.plan.records.begin(), out.plan.records.end());
  result.taken = out.taken;
  return result;
}

void AdifImportFlow::viewFile(const OpenFileFn& open) {
  if (m_file.isEmpty()) {
    m_s.prompter->message(QStringLiteral("Zuerst muß eine Datei ausgewählt werden!"), Icon::Information, Buttons::Ok);
    return;
  }
  if (open)
    open(m_file);
}

void AdifImportFlow::saveTemplate(int n) { SaveAdifTemplate(m_s.settings, n, mapping); }

bool AdifImportFlow::loadTemplate(int n) { return LoadAdifTemplate(m_s.settings, n, mapping); }

} // namespace vk
