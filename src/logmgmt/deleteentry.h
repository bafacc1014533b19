#pragma once

#include <QString>

namespace vk {

struct Session;
class LogStore;

QString DeleteQuestionText(); // "Soll dieser Eintrag wirklich gelöscht werden?"
QString DeleteNotFoundText(); // the record is not in the call index
QString LogTextFailedText();  // the file text could not be built: the program ends

enum class DeleteResult {
  Declined, // the operator answered No
  NotFound, // the record is not in the call index: nothing deleted
  Deleted,
  Cancelled,  // the file could not be written and the operator cancelled: nothing deleted
  EndProgram, // the file text could not be built (message shown)
};

struct DeleteOutcome {
  DeleteResult result = DeleteResult::Declined;
  // The dupe that took the deleted QSO's place, or -1.
  int promoted = -1;
  // The records were emptied (the deleted QSO was the last one).
  bool emptied = false;
};

// The record logged as "Dupe" that takes the place of a deleted QSO: same
// callsign, band, district and mode, in the same half of the day; the earliest
// by time of day (file order among equal times). -1 when none.
int DupeToPromote(const LogStore& store, int deletedIndex);

// Deletes one QSO (the grid's "&Löschen"): asks first when `ask` is set (No is
// the default), checks the call index, promotes a dupe of an ordinary QSO,
// marks the record deleted (or empties the records when it was the last QSO),
// rebuilds index and file text, writes the file and recounts the tallies from
// it. Every other record keeps its index. The refreshes of the open windows
// are requested; backups and focus are the caller's.
DeleteOutcome DeleteEntry(Session& session, int recordIndex, bool ask = true);

} // namespace vk
