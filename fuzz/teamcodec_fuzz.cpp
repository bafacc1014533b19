// The team message parser on arbitrary topics and payloads. Whatever it
// accepts must come out of its encoder the same, and a QSO it accepts must be
// a line the log file can hold.
#include "fuzzsupport.h"

#include "core/logstore.h"
#include "team/teamcodec.h"

#include <cstdio>

namespace {

void Expect(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "team message: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vk;
  const QByteArray input = fuzz::Bytes(data, size);
  // The first line is the topic, the rest the payload.
  const qsizetype nl = input.indexOf('\n');
  const QByteArray topic = nl < 0 ? QByteArray("vkdrz/T/qso/a/A/1") : input.left(nl);
  const QByteArray payload = nl < 0 ? input : input.mid(nl + 1);
  const QString team = QStringLiteral("T");
  const TeamMessage m = ParseTeamMessage(team, topic, payload);
  switch (m.kind) {
  case TeamMessage::Qso: {
    Expect(EncodeQso(team, m.qso) == payload, "QSO encodes differently");
    const QString line = QsoLine(m.qso.record);
    Expect(line.count(kIndexSep) == 19 && line.endsWith(QStringLiteral("\r\n")) && line.count(QLatin1Char('\n')) == 1,
           "QSO line with a separator or line break inside a field");
    for (const QString& field : line.chopped(2).split(kIndexSep))
      Expect(StorableText(field) == field, "QSO field the log file cannot hold");
    const auto again = VersionFromLine(VersionLine(m.qso), m.qso.deleted);
    Expect(again && again->id == m.qso.id && again->rev == m.qso.rev, "deletions file line");
    break;
  }
  case TeamMessage::Chat:
    Expect(ParseTeamMessage(team, topic, EncodeChat(team, m.chat)).kind == TeamMessage::Chat, "chat");
    break;
  case TeamMessage::Marker:
    Expect(EncodeMarker(team, m.markerStation, m.markerNonce) == payload, "marker");
    break;
  default:
    break;
  }
  return 0;
}
