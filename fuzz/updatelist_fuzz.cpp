// The update list on arbitrary bytes: a bad line may only raise the common
// run-time error; every entry read names a plain file, and an entry written
// back as a line reads as the same entry (with a closing "|", so blanks at the
// end of the info survive the trimming of the line).
#include "fuzzsupport.h"

#include "core/vkerror.h"
#include "net/updatelist.h"

#include <cstdio>

namespace {

bool Same(const vk::UpdateListEntry& a, const vk::UpdateListEntry& b) {
  return a.fileName == b.fileName && a.version == b.version && a.date == b.date && a.size == b.size &&
         a.checksum == b.checksum && a.info == b.info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vk;
  UpdateList list;
  try {
    list = ParseUpdateList(fuzz::Bytes(data, size));
  } catch (const VkError&) {
    return 0;
  }
  for (const UpdateListEntry& e : list.entries) {
    if (!IsPlainFileName(e.file())) {
      std::fprintf(stderr, "updatelist: an entry names no plain file\n");
      std::abort();
    }
    const QString caption = UpdateCheckBoxCaption(e, QLatin1Char(','), QLatin1Char('.'));
    if (caption.count(QStringLiteral("\r\n")) < 4) {
      std::fprintf(stderr, "updatelist: a caption without its five lines\n");
      std::abort();
    }
    const QString line = e.fileName + QLatin1Char('|') + QString::number(e.version) + QLatin1Char('|') + e.date +
                         QLatin1Char('|') + QString::number(e.size) + QLatin1Char('|') + e.checksum + QLatin1Char('|') +
                         e.info + QLatin1Char('|');
    if (!IsUsedUpdateLine(line))
      continue;
    std::optional<UpdateListEntry> again;
    try {
      again = ParseUpdateLine(line);
    } catch (const VkError&) {
      std::fprintf(stderr, "updatelist: an entry written back does not read\n");
      std::abort();
    }
    if (!again || !Same(*again, e)) {
      std::fprintf(stderr, "updatelist: an entry written back reads differently\n");
      std::abort();
    }
  }
  return 0;
}
