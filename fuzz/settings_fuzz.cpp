// The settings file on arbitrary bytes: reading keys and sections, and a write
// that must be read back as written while leaving other sections alone.
#include "fuzzsupport.h"

#include "core/settingsfile.h"

#include <cstdio>

// The first reads only have to survive arbitrary file contents; their results are discarded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vk;
  static fuzz::QuietPrompter prompter;
  const QString path = fuzz::InputFile(QStringLiteral("VelkaKDRZ.INI"), data, size);
  const SettingsFile ini(path, prompter);

  (void)ini.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("ZeitPM"));
  (void)ini.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("Links"));
  (void)ini.ReadText(QStringLiteral("PATHE"), QStringLiteral("LetztesLog"));
  // Kept to prove afterwards that writing a key in another section leaves this section unchanged.
  const QStringList operators = ini.ReadSection(QStringLiteral("OPCALLs"));

  // The umlauts make the read-back check cover characters outside ASCII as well.
  const QString value = QStringLiteral("Wert ÄÖÜ 1");
  ini.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("FuzzSchluessel"), value);
  if (ini.ReadText(QStringLiteral("Einstellungen"), QStringLiteral("FuzzSchluessel")) != value) {
    std::fprintf(stderr, "settings: a written value reads back differently\n");
    std::abort();
  }
  // Compares the whole section list, so any entry lost, added or reordered by the write to
  // Einstellungen fails.
  if (ini.ReadSection(QStringLiteral("OPCALLs")) != operators) {
    std::fprintf(stderr, "settings: a write changed another section\n");
    std::abort();
  }
  // The section write and delete are not checked; only a crash or a sanitizer report fails here.
  ini.WriteSection(QStringLiteral("OPCALLs"), {QStringLiteral("OE1AAA"), QStringLiteral("OE2BBB")});
  ini.DeleteSection(QStringLiteral("FensterPos"));
  return 0;
}
