// The ADIF reader, the record checks and the import plan on arbitrary bytes.
#include "fuzzsupport.h"

#include "core/logstore.h"
#include "exchange/adifimport.h"
#include "exchange/adiflogimport.h"

#include <cstdio>

namespace {

vk::DistrictTable Districts() {
  vk::DistrictTable t;
  int state = 1;
  for (const char* code : {"WI", "ES", "KR", "BL"}) {
    vk::DistrictEntry e;
    e.Code = QString::fromLatin1(code);
    e.State = state++;
    t.add(e);
  }
  t.finish();
  return t;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "adif: %s\n", what);
  std::abort();
}

// A text that would break a log line: a control character or a separator.
bool BreaksLogLine(const QString& s) {
  for (QChar c : s)
    if (c.unicode() < 0x20 || c == vk::kIndexSep || c == vk::kIndexMark)
      return true;
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vk;
  static const DistrictTable districts = Districts();
  const AdifDocument doc = ReadAdifBytes(fuzz::Bytes(data, size));
  AdifRefusalText(doc, true);
  for (const AdifFields& record : doc.records)
    for (const AdifItem& f : record)
      if (f.name.isEmpty() || f.name != f.name.toUpper())
        Fail("field name empty or not in upper case");

  AdifMapping mapping = PreselectedMapping(doc);
  // Map the required fields the preselection left open to the file's own
  // field names, so the checks see the fuzzer's fields too.
  const QStringList names = RecordFieldNames(doc);
  for (int i = 0; i < kAdifMappingCount && i < names.size(); ++i)
    if (mapping[size_t(i)].isEmpty())
      mapping[size_t(i)] = names[i];

  LogStore store;
  store.Clear({});
  const AdifImportPlan plan = PlanAdifImport(doc, mapping, store, districts, {});
  // Fields after the last "<EOR>" count as one more, refused record.
  const size_t records = doc.records.size() + (doc.unterminated.empty() ? 0 : 1);
  if (plan.records.size() + plan.refused.size() + size_t(plan.present) != records)
    Fail("records lost by the plan");
  for (const QsoRecord& r : plan.records) {
    for (const FieldText* s :
         {&r.Call, &r.District, &r.QsoDate, &r.QsoTime, &r.RstSent, &r.RstRcvd, &r.Mode, &r.OpCall, &r.Note})
      if (BreaksLogLine(*s))
        Fail("a taken text breaks the log line");
    if (r.District.size() != 2 || districts.DistrictIndex(r.District) == 0)
      Fail("a taken record without a district of the table");
  }
  return 0;
}
