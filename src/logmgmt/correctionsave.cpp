#include "logmgmt/correctionsave.h"

#include "core/logfile.h"
#include "scoring/tally.h"
#include "session/session.h"

namespace vk {

CorrectionWrite WriteCorrectedLog(Session& s, const StoreSnapshot& before) {
  const QString text = BuildLogText(s.store, true);
  if (text.size() <= 10)
    return CorrectionWrite::TooShort;
  if (!SaveLog(s.store, *s.prompter)) {
    before.restore(s.store);
    return CorrectionWrite::Cancelled;
  }
  // The incremental bookkeeping of a single change counts some QSOs (30 m,
  // unknown districts) differently from a reading of the file; the recount is
  // what the next start of the program shows, so it is what counts now.
  Recount(s.store, s.tally, s.districts, *s.prompter);
  return CorrectionWrite::Written;
}

} // namespace vk
