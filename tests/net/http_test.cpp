/*
 * Tests the HTTP helpers against a TestHttpServer that records every raw request. UploadLogFile
 * posts a log file as a multipart form and returns the server's page in an UploadResult, and
 * UploadConfirmed then judges that page against the file's MD5 digest. IsHostReachable only opens
 * a connection, and DownloadFile replaces its target only when a whole body arrives. HeaderLines,
 * Containing and Body take a recorded request apart, and kShort keeps the time-outs short so the
 * cases with a hanging server end quickly.
 */
#include "net/http.h"
#include "net/md5sum.h"
#include "net/submission.h"
#include "support/fixtures.h"
#include "support/testhttpserver.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QFile>
#include <QList>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;
using namespace std::chrono_literals;

namespace {

// Header lines of a recorded request (without the request line).
QList<QByteArray> HeaderLines(const QByteArray& request) {
  // The headers end at the first empty line; splitting at '\n' leaves a '\r' on each line, which
  // trimmed removes, and removeFirst drops the request line.
  QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
  lines.removeFirst();
  for (QByteArray& l : lines)
    l = l.trimmed();
  return lines;
}

// How many header lines contain the fragment.
qsizetype Containing(const QList<QByteArray>& headers, const char* fragment) {
  // Counts lines that contain the fragment rather than matching whole lines, so a header with any
  // value counts.
  return std::count_if(headers.begin(), headers.end(), [&](const QByteArray& l) { return l.contains(fragment); });
}

// The body starts 4 bytes after the start of the "\r\n\r\n" that ends the headers.
QByteArray Body(const QByteArray& request) { return request.mid(request.indexOf("\r\n\r\n") + 4); }

// Two short time-outs in milliseconds, passed to every call that may wait for the server.
const HttpTimeouts kShort{1000ms, 1500ms};

} // namespace

TEST(Upload, SendsTheExactFormRequest) {
  TestHttpServer server;
  TempFolder dir;
  // Converted to the one-byte code page with non-ASCII letters, so the expected body shows the
  // file's bytes are sent unchanged.
  const QByteArray content = ToCp1252(QStringLiteral("START-OF-LOG: 3.0\r\n"
                                                     "CALLSIGN:   OE3ÄXY  \r\n"
                                                     "NAME: Jürgen Größl\r\n"
                                                     "END-OF-LOG:\r\n"));
  const QString path = dir.write(QStringLiteral("Mein Log.log"), content);

  // One upload to the given path; ok must be set, and the server must have seen exactly one
  // request.
  const UploadResult r = UploadLogFile(server.host(), QStringLiteral("/cgi-bin/upload.cgi"), path, kShort);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(server.requestCount(), 1);
  const QByteArray request = server.requests()[0];

  // The request is HTTP/1.0 and goes to the path passed in.
  EXPECT_TRUE(request.startsWith("POST /cgi-bin/upload.cgi HTTP/1.0\r\n"));
  const QList<QByteArray> headers = HeaderLines(request);
  EXPECT_TRUE(headers.contains("Content-Type: multipart/form-data, boundary====<<AaB03x9tujGKXdZFeYMYyxbR8K72>>==="));
  EXPECT_TRUE(headers.contains("User-Agent: VelkaKDRZ"));
  // Exactly one Content-Type header and no Expect header at all.
  EXPECT_EQ(Containing(headers, "Content-Type:"), 1);
  EXPECT_TRUE(Containing(headers, "Expect:") == 0);

  // Expected body: the file part with its name and raw bytes, then a call_sign field with the
  // CALLSIGN value from the file, its blanks removed and in the same one-byte code page, then the
  // closing boundary with no line end after it.
  const QByteArray expected = "--===<<AaB03x9tujGKXdZFeYMYyxbR8K72>>===\r\n"
                              "Content-Disposition: form-data; name=\"logfile\"; filename=\"Mein Log.log\"\r\n"
                              "Content-Transfer-Encoding: binary\r\n"
                              "Content-Type: multipart/form-data\r\n"
                              "\r\n" +
                              content +
                              "\r\n"
                              "--===<<AaB03x9tujGKXdZFeYMYyxbR8K72>>===\r\n"
                              "Content-Disposition: form-data; name=\"call_sign\"\r\n"
                              "\r\n"
                              "OE3\xC4XY\r\n"
                              "--===<<AaB03x9tujGKXdZFeYMYyxbR8K72>>===--";
  EXPECT_EQ(Body(request), expected);
  // Content-Length must equal the size of this exact body.
  EXPECT_TRUE(headers.contains("Content-Length: " + QByteArray::number(expected.size())));
  // The answer is the server's page, read whole.
  EXPECT_TRUE(UploadConfirmed(r, clsCryptPassword().MD5SumOfBytes(content), true));
}

TEST(Upload, CallsignAndFileNameRules) {
  // The first CALLSIGN line wins over later ones.
  EXPECT_EQ(CallsignOfFile("X\r\nCALLSIGN: OE1A\r\nCALLSIGN: OE2B\r\n"), "OE1A");
  EXPECT_EQ(CallsignOfFile("CALLSIGN:OE1A"), "OE1A"); // no line end after it
  // A file without a CALLSIGN line gives an empty callsign, not an error.
  EXPECT_EQ(CallsignOfFile("NAME: x\r\n"), "");
  // The filename sent is the last part after '/' or '\' with its blanks removed, so "/a/b c/ d.log
  // " gives "d.log".
  EXPECT_TRUE(UploadRequestBody("x", QStringLiteral("/a/b c/ d.log ")).contains("filename=\"d.log\"\r\n"));
  EXPECT_TRUE(UploadRequestBody("x", QStringLiteral("C:\\Logs\\e.log")).contains("filename=\"e.log\"\r\n"));
}

// The server answers with an error page. The call itself counts as a success because an answer
// came back, but the page confirms nothing.
TEST(Upload, ErrorPageIsAnAnswerButNoConfirmation) {
  TestHttpServer server;
  server.setUpload(TestHttpServer::Upload::ErrorPage);
  TempFolder dir;
  const QString path = dir.write(QStringLiteral("a.log"), "CALLSIGN: OE1A\r\n");
  const UploadResult r = UploadLogFile(server.host(), QStringLiteral("/cgi-bin/upload.cgi"), path, kShort);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.response.contains(QStringLiteral("Internal Server Error")));
  EXPECT_FALSE(UploadConfirmed(r, clsCryptPassword().MD5SumOfBytes("CALLSIGN: OE1A\r\n"), false));
}

// Three ways to fail: no server listening, a file that does not exist, and a server that takes the
// request but never answers.
TEST(Upload, FailsWithoutServerWithoutFileAndOnAHangingServer) {
  TempFolder dir;
  const QString path = dir.write(QStringLiteral("a.log"), "CALLSIGN: OE1A\r\n");
  {
    TestHttpServer stopped;
    stopped.stop();
    // With the port closed the upload fails, and so does the reachability check.
    EXPECT_FALSE(UploadLogFile(stopped.host(), QStringLiteral("/u"), path, kShort).ok);
    EXPECT_FALSE(IsHostReachable(stopped.host(), 1000ms));
  }
  TestHttpServer server;
  EXPECT_FALSE(UploadLogFile(server.host(), QStringLiteral("/u"), dir.path(QStringLiteral("missing.log")), kShort).ok);
  // A missing file fails before any connection is made, so the server records no request.
  EXPECT_EQ(server.requestCount(), 0);

  server.setHang(true);
  const UploadResult r = UploadLogFile(server.host(), QStringLiteral("/u"), path, kShort);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  // A hanging server has received the request, yet the call still ends within kShort with ok false
  // and a non-empty error text.
  EXPECT_EQ(server.requestCount(), 1);
}

TEST(Reachability, NeedsANameAndAnOpenPort) {
  TestHttpServer server;
  EXPECT_TRUE(IsHostReachable(server.host(), 1000ms));
  // The check only connects; a request count of zero shows no HTTP request is sent.
  EXPECT_EQ(server.requestCount(), 0); // a connect only, no request
  // A name under the reserved .invalid domain never resolves, and an empty name is refused too.
  EXPECT_FALSE(IsHostReachable(QStringLiteral("no-such-host.invalid"), 1000ms));
  EXPECT_FALSE(IsHostReachable(QString(), 1000ms));
}

TEST(Download, WritesTheFileWholeOrNotAtAll) {
  TestHttpServer server;
  // A 100000-byte body ending in a line end and a non-ASCII byte, so a cut-off download or a text
  // conversion of it would show.
  const QByteArray bytes = QByteArray(100000, 'x') + "\r\nEnde\x80";
  server.serve(QStringLiteral("/upd/file.bin"), bytes);
  TempFolder dir;
  const QString target = dir.write(QStringLiteral("file.bin"), "old");

  // The third argument true adds "Cache-Control: no-cache"; false leaves out every header that
  // contains "no-cache".
  EXPECT_TRUE(DownloadFile(server.url(QStringLiteral("/upd/file.bin")), target, true, nullptr, kShort));
  EXPECT_EQ(ReadBytes(target), bytes);
  const QList<QByteArray> headers = HeaderLines(server.requests().back());
  EXPECT_TRUE(server.requests().back().startsWith("GET /upd/file.bin HTTP/1."));
  EXPECT_TRUE(headers.contains("Cache-Control: no-cache"));
  EXPECT_TRUE(headers.contains("User-Agent: VelkaKDRZ"));

  EXPECT_TRUE(DownloadFile(server.url(QStringLiteral("/upd/file.bin")), target, false, nullptr, kShort));
  EXPECT_TRUE(Containing(HeaderLines(server.requests().back()), "no-cache") == 0);

  // A missing file (404), a hanging and a stopped server leave the old file.
  EXPECT_FALSE(DownloadFile(server.url(QStringLiteral("/upd/none.bin")), target, true, nullptr, kShort));
  server.setHang(true);
  EXPECT_FALSE(DownloadFile(server.url(QStringLiteral("/upd/file.bin")), target, true, nullptr, kShort));
  server.stop();
  EXPECT_FALSE(DownloadFile(server.url(QStringLiteral("/upd/file.bin")), target, true, nullptr, kShort));
  EXPECT_EQ(ReadBytes(target), bytes);
}

// MD5Sum gives the standard digest as 32 upper-case hex digits, computed over the one-byte code
// page form of the text.
TEST(Md5, StandardDigestInUpperCaseHex) {
  const clsCryptPassword crypt;
  const struct {
    QString text;
    QString md5;
  } cases[] = {
      {QStringLiteral("abc"), QStringLiteral("900150983CD24FB0D6963F7D28E17F72")},
      {QStringLiteral("a"), QStringLiteral("0CC175B9C0F1B6A831C399E269772661")},
      // One byte per character in Windows-1252: "ä" is 0xE4.
      {QStringLiteral("ä"),
       QString::fromLatin1(QCryptographicHash::hash("\xE4", QCryptographicHash::Md5).toHex().toUpper())},
      {QString(), QStringLiteral("keine Daten zum MD5Sum berechnen übergeben")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(crypt.MD5Sum(c.text), c.md5) << c.text.toStdString();
  EXPECT_GT(crypt.MD5Sum(QString()).size(), 32);
  // GetPasswordHash returns the 16 raw digest bytes, one character each; 0x90 is the first byte of
  // the digest of "abc", matching the hex above.
  EXPECT_EQ(crypt.GetPasswordHash(QStringLiteral("abc")).size(), 16);
  EXPECT_EQ(crypt.GetPasswordHash(QStringLiteral("abc")).at(0).unicode(), 0x90);
}

// withMarker passes true and needs the "logfile" marker in the page; withoutMarker passes false.
// Either way the page must hold the "md5" marker followed by the digest, compared without regard
// to case or blanks and closed by "</span>", and the call must have succeeded.
TEST(Md5, ServerAnswerJudgement) {
  const QString md5 = QStringLiteral("900150983CD24FB0D6963F7D28E17F72");
  const auto page = [](const QString& body) { return UploadResult{true, body, {}}; };
  const struct {
    const char* name;
    UploadResult answer;
    bool withMarker;
    bool withoutMarker;
  } cases[] = {
      {"right",
       page(QStringLiteral("<p class=\"logfile\">x</p><p>\"md5\">900150983CD24FB0D6963F7D28E17F72</span></p>")), true,
       true},
      {"case and blanks", page(QStringLiteral("\"logfile\">x \"md5\">  900150983cd24fb0d6963f7d28e17f72 </span></p>")),
       true, true},
      {"no file marker", page(QStringLiteral("\"md5\">900150983CD24FB0D6963F7D28E17F72</span></p>")), false, true},
      {"wrong", page(QStringLiteral("\"logfile\">x \"md5\">900150983CD24FB0D6963F7D28E17F73</span></p>")), false,
       false},
      {"no md5 marker", page(QStringLiteral("\"logfile\">x 900150983CD24FB0D6963F7D28E17F72</span></p>")), false,
       false},
      {"cut off", page(QStringLiteral("\"logfile\">x \"md5\">900150983CD24FB0D6963F7D28E17F72")), false, false},
      {"cut inside", page(QStringLiteral("\"logfile\">x \"md5\">900150983CD24FB0")), false, false},
      {"empty", page(QString()), false, false},
      {"failed call",
       UploadResult{false, QStringLiteral("\"logfile\">\"md5\">900150983CD24FB0D6963F7D28E17F72</span></p>"), {}},
       false, false},
  };
  // The same page is judged twice; only the "no file marker" row gives different results.
  for (const auto& c : cases) {
    EXPECT_EQ(UploadConfirmed(c.answer, md5, true), c.withMarker) << c.name;
    EXPECT_EQ(UploadConfirmed(c.answer, md5, false), c.withoutMarker) << c.name;
  }
}
