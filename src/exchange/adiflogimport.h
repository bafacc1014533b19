#pragma once

#include "core/districts.h"
#include "core/logstore.h"
#include "core/prompter.h"
#include "core/separators.h"
#include "exchange/adifimport.h"
#include "scoring/tally.h"

#include <QString>

#include <functional>
#include <vector>

namespace vk {

struct Session;

// A record of the ADIF file that is not taken: the error text (of the ADIF
// checks or of the QSO rules), its fields in file order and its callsign.
struct AdifRefusal {
  QString error;
  AdifFields fields;
  QString call;
  bool taken = false; // a warning about a record that is taken
};

// What an import would do to the open log, worked out before anything changes.
struct AdifImportPlan {
  // The records to append, in file order; a duplicate by the half-day rule has
  // Status 1.
  std::vector<QsoRecord> records;
  std::vector<AdifRefusal> refused;
  // Records taken with a warning (their note cut), in file order; the text is
  // the warning.
  std::vector<AdifRefusal> cut;
  int dupes = 0;   // records marked as dupes
  int present = 0; // records equal to a QSO in the log (call, band, mode, date, time to the minute)
};

// Checks and converts every record of the document, then checks it as the entry
// line checks a QSO, skips the ones already in the log and marks duplicates,
// counting the records of the file taken before it as logged. Every record of
// the file ends up in exactly one of `records`, `refused` and `present`; fields
// after the last "<EOR>" count as one refused record.
AdifImportPlan PlanAdifImport(const AdifDocument& doc, const AdifMapping& mapping, const LogStore& store,
                              const DistrictTable& districts, const DateTimeSeparators& seps);

// Appends the planned records (records, call index, file text, sequence numbers),
// counts them into the tallies as a recount would and writes the log file once,
// atomically. Returns false when an error box was cancelled: then nothing is
// changed, in memory or on disk.
bool AppendAdifRecords(const AdifImportPlan& plan, LogStore& store, ScoreTally& tally, DistrictTable& districts,
                       Prompter& prompter);
// The error of a record that a counter of the score, at its limit, cannot take:
// which record (counted from 1 among those taken) and which counter.
QString ImportOverflowText(const QsoRecord& r, int number, const QString& counter);

// The question before the import, the box when nothing is to be taken, and the
// summary after it.
QString AdifImportQuestion(const AdifImportPlan& plan);
QString AdifNothingToImportText(const AdifImportPlan& plan);
QString AdifImportSummary(const AdifImportPlan& plan);

struct AdifImportOutcome {
  AdifImportPlan plan;
  bool taken = false; // the records were appended and the file written
};

// The import into the open log of the session: plans, asks, appends, writes,
// asks the open windows for a refresh and tells the result. The caller refreshes
// the grid and schedules the backups when `taken`. `planned` (optional) sees the
// plan before the first box, so the window can show the refused records first.
AdifImportOutcome ImportAdifIntoLog(Session& s, const AdifDocument& doc, const AdifMapping& mapping,
                                    const std::function<void(const AdifImportPlan&)>& planned = {});

} // namespace vk
