// The district file on arbitrary bytes; every lookup stays inside the table.
#include "fuzzsupport.h"

#include "core/districts.h"

#include <cstdio>

// Writes the input as the district file and loads it without looking at the result, so the lookups
// below also run on whatever table a refused file leaves behind.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vk;
  static fuzz::QuietPrompter prompter;
  const QString path = fuzz::InputFile(QStringLiteral("bez_koord.txt"), data, size);
  DistrictTable table;
  LoadDistricts(path, table, prompter);
  auto check = [&](QStringView code) {
    const int i = table.DistrictIndex(code);
    // Only 0 (no row, as the ADIF target treats a code missing from the table) or a row 1..count
    // is allowed; anything else aborts.
    if (i < 0 || i > table.count()) {
      std::fprintf(stderr, "districts: index %d outside 0..%d\n", i, table.count());
      std::abort();
    }
  };
  for (int i = 1; i <= table.count(); ++i)
    check(table[i].Code);
  // Blank, empty, one-letter and separator-bearing codes exercise lookups that normally match no
  // row.
  for (const char* code : {"WI", "  ", ";", "W", "", "ES;"})
    check(QString::fromLatin1(code));
  return 0;
}
