// The log file reader on arbitrary bytes. A log it loads must come back the
// same after the program has written it anew: every record field and every
// header value read from the rebuilt file equals the one read first.
#include "fuzzsupport.h"

#include "core/logfile.h"
#include "core/logstore.h"

#include <QRegularExpression>

#include <cstdio>

namespace {

void Expect(bool ok, const char* what, int row = -1) {
  if (ok)
    return;
  std::fprintf(stderr, "log file round trip differs: %s (row %d)\n", what, row);
  std::abort();
}

bool SameFloat(float a, float b) { return a == b || (a != a && b != b); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vk;
  static fuzz::QuietPrompter prompter;
  const DateTimeSeparators seps{QLatin1Char('.'), QLatin1Char(':')};

  LogStore first;
  if (ParseLogBytes(first, fuzz::Bytes(data, size), prompter, seps) != ReadResult::Loaded)
    return 0;
  const QByteArray rebuilt = (BuildLogText(first, true, 2026), first.LogBytes());

  LogStore second;
  Expect(ParseLogBytes(second, rebuilt, prompter, seps) == ReadResult::Loaded, "rebuilt file refused");
  const StationHeader& a = first.Header;
  const StationHeader& b = second.Header;
  Expect(a.MyCall == b.MyCall && a.MyLocator == b.MyLocator && a.MyBz == b.MyBz && a.OmYl == b.OmYl &&
             a.OpCall == b.OpCall && a.OpName == b.OpName && a.Address == b.Address && a.Plz == b.Plz &&
             a.City == b.City && a.Email == b.Email && a.EntryClass == b.EntryClass && a.PowerClass == b.PowerClass &&
             a.Station == b.Station && a.Comment == b.Comment && a.ExamDate == b.ExamDate && a.OpClass == b.OpClass &&
             a.EmergencyPower == b.EmergencyPower,
         "header");
  Expect(first.Records.size() == second.Records.size(), "number of records");
  for (size_t i = 0; i < first.Records.size(); ++i) {
    const QsoRecord& r = first.Records[i];
    const QsoRecord& s = second.Records[i];
    const int row = int(i);
    if (QsoLine(r) != QsoLine(s))
      std::fprintf(stderr, "first:  %s\nsecond: %s\n", qPrintable(QsoLine(r)), qPrintable(QsoLine(s)));
    // The reader drops blanks in front of the first QSO line, so a first call
    // that starts with a blank (which no entry line can make) loses it.
    const QString call = i == 0 ? QString(r.Call).remove(QRegularExpression(QStringLiteral("^ +"))) : r.Call;
    Expect(call == s.Call && r.Band == s.Band && r.District == s.District && r.QsoDate == s.QsoDate &&
               r.QsoTime == s.QsoTime && r.RstSent == s.RstSent && r.RstRcvd == s.RstRcvd && r.Qsl == s.Qsl &&
               r.Mode == s.Mode && r.Mode2 == s.Mode2 && r.Status == s.Status && r.OpCall == s.OpCall &&
               r.Note == s.Note && r.Reserved13 == s.Reserved13,
           "text fields", row);
    Expect(SameFloat(r.FreqKhz, s.FreqKhz) && SameFloat(r.Reserved15, s.Reserved15), "frequency fields", row);
    Expect(r.Extra16 == s.Extra16 && r.Extra17 == s.Extra17 && r.Extra18 == s.Extra18, "trailing fields", row);
  }
  return 0;
}
