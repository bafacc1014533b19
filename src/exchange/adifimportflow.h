#pragma once

#include "core/textfile.h"
#include "exchange/adifimport.h"
#include "exchange/adiflogimport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vk {

struct Session;

// The rules of the window `ADIFImport`: the chosen file, the fourteen mapping
// texts with the names offered in their lists, the templates, the records that
// failed (the preview) and the records converted so far. The window binds its
// widgets to this; every box goes through the session's prompter.
class AdifImportFlow {
public:
  explicit AdifImportFlow(Session& s) : m_s(s) {}

  const QString& file() const { return m_file; }
  AdifMapping mapping;
  // The names offered in every mapping list: each loaded file adds the field
  // names of its first record and one empty entry (the lists are never emptied).
  const QStringList& offeredNames() const { return m_offered; }
  // The records of the last run that were not taken, in file order, then the
  // ones taken with a warning (`taken`).
  const std::vector<AdifRefusal>& preview() const { return m_preview; }
  // Every record taken into the log by this window, over all runs.
  const std::vector<QsoRecord>& converted() const { return m_converted; }

  // "ADIF-Datei laden...": asks for a file, reads it, offers its field names
  // and pre-selects the mapping. False when cancelled or refused.
  bool loadFile();

  struct StartResult {
    bool taken = false;    // records were appended and the log written
    int focusMapping = -1; // a required mapping is empty: its index
  };
  // "Import &STARTEN". `previewReady` runs once the preview holds the refused
  // records, before the question.
  StartResult start(const std::function<void()>& previewReady = {});

  // "ADIF-Datei ansehen".
  void viewFile(const OpenFileFn& open);

  // The buttons "S" and "L" of template n (1 to 4). Loading returns false when
  // the template holds nothing.
  void saveTemplate(int n);
  bool loadTemplate(int n);

  // The preview grid's header row.
  static QStringList PreviewHeader();

private:
  bool read(AdifDocument& doc);

  Session& m_s;
  QString m_file;
  QStringList m_offered;
  std::vector<AdifRefusal> m_preview;
  std::vector<QsoRecord> m_converted;
};

} // namespace vk
