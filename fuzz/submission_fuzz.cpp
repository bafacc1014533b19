// The Cabrillo check, the judgement of the server's answer and the upload body
// on arbitrary bytes.
#include "fuzzsupport.h"

#include "core/codepage.h"
#include "net/cabrillocheck.h"
#include "net/http.h"
#include "net/submission.h"

#include <cstdio>

namespace {

// Aborting makes libFuzzer treat the input as a crash and keep it.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "submission: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vk;
  const QByteArray bytes = fuzz::Bytes(data, size);
  // The same bytes serve twice: decoded from code page 1252 for the Cabrillo check, and raw as the
  // upload body below.
  const QString text = FromCp1252(bytes);

  // An empty text means the check passed; any refusal must keep the fixed opening and closing
  // lines.
  const QString refusal = CabrilloCheck(text);
  if (!refusal.isEmpty() && (!refusal.startsWith(QStringLiteral("Die Datei ist kein gültiges Cabrillo-Log!\n")) ||
                             !refusal.endsWith(QStringLiteral("\nHochladen abgebrochen!"))))
    Fail("check message out of form");
  // A passed file must have at least 5 characters and contain "QSO:" in any letter case.
  if (refusal.isEmpty() && (text.size() < 5 || !text.toUpper().contains(QStringLiteral("QSO:"))))
    Fail("check passed a file without QSO");

  // The input as the server's answer, judged against a checksum it may carry.
  const QString md5 = QStringLiteral("900150983CD24FB0D6963F7D28E17F72");
  // A call marked successful, with the input as the server's answer.
  const UploadResult answer{true, text, {}};
  const bool log = UploadConfirmed(answer, md5, true);
  const bool test = UploadConfirmed(answer, md5, false);
  // Whatever is confirmed with the last argument true must also be confirmed with false, so true
  // may never be the looser judgement.
  if (log && !test)
    Fail("a log confirmation without the test's");
  // A confirmation needs the checksum (the text compared upper-cased) and a closing "</span></p>"
  // in the answer.
  if (test && (!text.toUpper().contains(md5) || !text.contains(QStringLiteral("</span></p>"))))
    Fail("confirmed without the checksum");
  // A call marked failed is never confirmed, whatever its text.
  if (UploadConfirmed(UploadResult{false, text, {}}, md5, false))
    Fail("a failed call confirmed");

  // The input as the uploaded file.
  const QByteArray body = UploadRequestBody(bytes, QStringLiteral("/tmp/a b/x.log"));
  const QByteArray delimiter = QByteArray("--") + kUploadBoundary;
  // The body must open with the boundary line, end with the closing boundary and carry the input
  // bytes unchanged.
  if (!body.startsWith(delimiter + "\r\n") || !body.endsWith(delimiter + "--") || !body.contains(bytes))
    Fail("upload body out of form");
  // A callsign taken from the file must stay on one line.
  if (CallsignOfFile(bytes).contains("\r\n"))
    Fail("callsign spans lines");
  return 0;
}
