#pragma once

#include "core/logstore.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vk {

struct Session;

// What a correction of the open log may change in the store, kept so that a
// write the operator cancels can be undone: memory then equals the file again.
struct StoreSnapshot {
  std::vector<QsoRecord> records;
  QString callIndex;
  QByteArray bytes;

  static StoreSnapshot Of(const LogStore& store) { return {store.Records, store.CallIndex, store.LogBytes()}; }
  void restore(LogStore& store) const {
    store.Records = records;
    store.CallIndex = callIndex;
    store.SetLogBytes(bytes);
  }
};

enum class CorrectionWrite {
  Written,   // the file holds the new text; the tallies are counted from it
  TooShort,  // the built text was no log (10 characters or fewer): nothing written
  Cancelled, // the write failed and the operator cancelled: the store is restored
};

// Builds the file text of the store (rebuilding the call index), writes it
// through under the common error box and recounts the tallies from the records
// as written, so the score always equals that of the file when it is read again.
// On Cancel the store goes back to `before` and the tallies stay untouched.
CorrectionWrite WriteCorrectedLog(Session& session, const StoreSnapshot& before);

} // namespace vk
