/*
 * These tests check the vkdrz tool by running it as a process through RunVkdrz and reading its
 * exit code, stdout and stderr. ToolTest gives each test a temporary folder with a two-district
 * file, plus a helper that turns records into a log file. The tests expect exit 0 for success, 1
 * when a log or export is refused and 2 for a wrong call or a missing file. Help, manual page and
 * version strings are compared with files in the source tree. Exports are compared byte for byte
 * with a golden case once the version and year are masked.
 */
#include "core/logfile.h"
#include "support/fixtures.h"
#include "support/goldencase.h"
#include "support/toolrun.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Passes an empty data home unless the caller names one.
ToolRun Vkdrz(const QStringList& args, const QString& dataHome = {}) { return RunVkdrz(args, dataHome); }

struct ToolTest : ::testing::Test {
  TempFolder dir;
  QString districts = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;1;1;Aach;1;\r\nBB;2;2;Bach;2;\r\n"));

  // A log without a name is written as t.VKDRZ. The rebuild test relies on that default.
  QString log(const QList<QsoRecord>& records, const QString& name = QStringLiteral("t.VKDRZ")) {
    LogStore s;
    s.Header = Header();
    for (const QsoRecord& r : records)
      s.Records.push_back(r);
    return dir.writeText(name, BuildLogText(s, true, 2026));
  }
};

} // namespace

// --help lists every command on stdout; the manual page describes each one,
// so neither falls behind the other.
TEST(ToolHelp, HelpListsEveryCommandAndTheManualPageDescribesEach) {
  const ToolRun r = Vkdrz({"--help"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty());
  const QString man = QString::fromUtf8(ReadBytes(QStringLiteral(VK_SOURCE_DIR "/docs/man/vkdrz.1")));
  QStringList commands;
  // Command lines in the help start with the eight characters "  vkdrz ". mid(8) drops that prefix
  // and section keeps the first word, so "  vkdrz score LOG" gives "score".
  for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("  vkdrz ")))
      commands << line.mid(8).section(QLatin1Char(' '), 0, 0);
  // The count is fixed, so adding or removing a command means updating this number.
  EXPECT_EQ(commands.size(), 19) << commands.join(' ').toStdString();
  for (const QString& c : commands) {
    QString roff = c;
    // roff writes a hyphen as "\-", so a name such as "a-b" is searched for as "a\-b".
    roff.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // The name must stand after a .B at the start of a line and be followed by a space or a line
    // end. This way a longer command cannot match a shorter one.
    EXPECT_TRUE(man.contains(QStringLiteral("\n.B ") + roff + QLatin1Char(' ')) ||
                man.contains(QStringLiteral("\n.B ") + roff + QLatin1Char('\n')))
        << "vkdrz(1) lacks " << c.toStdString();
  }
  // A wrong call still says how to call it, on stderr, with exit 2; an
  // unknown command is named.
  for (const char* name : {"--hilfe", "bogus"}) {
    const ToolRun wrong = Vkdrz({name});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("Unbekannter Befehl: ") + QLatin1String(name) +
                                     QStringLiteral(". Aufruf: vkdrz ")))
        << wrong.err.toStdString();
  }
}

// The version is set once (CMake); the program, the manual pages, the
// package's changelog and its AppStream metadata name the same one.
TEST(ToolHelp, EveryPlaceNamesTheSameVersion) {
  const ToolRun r = Vkdrz({"--version"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QRegularExpressionMatch own =
      QRegularExpression(QStringLiteral("^vkdrz (\\d+\\.\\d+\\.\\d+)\n$")).match(r.outText());
  ASSERT_TRUE(own.hasMatch()) << r.out.toStdString();
  const QString version = own.captured(1);
  auto source = [](const char* file) {
    return QString::fromUtf8(ReadBytes(QStringLiteral(VK_SOURCE_DIR "/") + QLatin1String(file)));
  };
  for (const char* page : {"docs/man/velkakdrz.1", "docs/man/vkdrz.1"})
    EXPECT_TRUE(source(page).contains(QStringLiteral("\"VelkaKDRZ %1\"").arg(version))) << page;
  EXPECT_TRUE(source("packaging/debian/changelog").startsWith(QStringLiteral("velkakdrz (%1) ").arg(version)));
  const QString metainfo = source("packaging/org.example.velkakdrz.metainfo.xml");
  // Only the first release element is checked: the version must stand in the first one listed.
  const qsizetype release = metainfo.indexOf(QStringLiteral("<release "));
  EXPECT_TRUE(metainfo.mid(release).startsWith(QStringLiteral("<release version=\"%1\"").arg(version)));
}

TEST_F(ToolTest, ScorePrintsEveryFigure) {
  // The second OE1AAA contact on 80 is counted as the single dupe, so valid is 3. Two of the three
  // valid QSOs are on 80 and one is on 40, which gives ratio 67/33. Here final equals valid times
  // multiplier: 3 × 11 = 33.
  const QString path = log({Qso("OE1AAA", 80, "AA", "05:10:00"), Qso("OE1AAA", 80, "AA", "05:20:00", "CW", 1),
                            Qso("OEXAB", 80, "BB", "14:00:00", "SSB"), Qso("OE2BBB", 40, "BB", "06:00:00", "SSB")});
  const ToolRun r = Vkdrz({"score", path, "--districts", districts});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QByteArray("prefixes80=1\nprefixes30=0\ndistricts40=1\ndistricts80=2\ndistricts30=0\n"
                              "districtsScored=3\nstates40=1\nstates80=2\nstates30=0\nstatesScored=3\n"
                              "qsos40=1\nqsos80=2\nqsos30=0\nratio=67/33\nvalid=3\nmultiplier=11\nbonus=0\n"
                              "final=33\ndupes=1\n"));
}

TEST_F(ToolTest, CheckAcceptsOrRefuses) {
  const ToolRun ok = Vkdrz({"check", log({Qso("OE1AAA", 80, "AA", "05:10:00")})});
  EXPECT_EQ(ok.exitCode, 0);
  // For an accepted log, check prints only the number of QSOs.
  EXPECT_EQ(ok.out, QByteArray("1\n"));

  const QString bad = dir.writeText(QStringLiteral("bad.VKDRZ"), QStringLiteral("kein Log\r\n"));
  const ToolRun refused = Vkdrz({"check", bad});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("ist fehlerhaft oder keine gültige VelkaKDRW Logdatei!")))
      << refused.err.toStdString();
}

TEST_F(ToolTest, ALogThatFailsHalfWayIsRefusedByEveryCommandNamingFileAndLine) {
  // Converted to UTF-8, every field but the first carries a stray byte: the
  // reader still takes the lines, the count of the first QSO fails.
  const QString utf8 =
      dir.write(QStringLiteral("utf8.VKDRZ"),
                FromCp1252(ReadBytes(QStringLiteral(VK_SOURCE_DIR "/data/samples/Beispiel.VKDRZ"))).toUtf8());
  const QByteArray before = ReadBytes(utf8);
  const QString png = dir.path(QStringLiteral("map.png"));
  const QString pdf = dir.path(QStringLiteral("print.pdf"));
  // Each command is run with this one broken log. The extra words are the command's own arguments,
  // placed after the log path.
  const std::vector<std::vector<QString>> commands = {
      {"check"},
      {"score"},
      {"rebuild"},
      {"cabrillo"},
      {"adif"},
      {"result"},
      {"lookup", "OE"},
      {"callcheck", "OE1AAA"},
      {"delete", "1"},
      {"edit", "1", "--call", "OE1XYZ"},
      {"bulk", "--op", "OE1XYZ"},
      {"map", "-o", png},
      {"print", "-o", pdf},
  };
  for (const std::vector<QString>& args : commands) {
    const QString command = args.front();
    QStringList withLog = {command, utf8};
    for (size_t i = 1; i < args.size(); ++i)
      withLog << args[i];
    // An empty data home: the shipped district file, as on a fresh installation.
    const QString home = dir.path(QStringLiteral("home"));
    const QString shipped = QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt");
    // Each command runs twice: once relying on the empty home, once with the shipped district file
    // named. A command that rejects --districts answers with "Aufruf:" and exit 2, and that run is
    // skipped.
    for (const ToolRun& run : {Vkdrz(withLog, home), Vkdrz(withLog + QStringList{"--districts", shipped}, home)}) {
      if (run.exitCode == 2 && run.err.startsWith(QStringLiteral("Aufruf:")))
        continue; // the command takes no district file
      EXPECT_EQ(run.exitCode, 1) << command.toStdString() << ": " << run.err.toStdString();
      // The error must name the file together with the line where reading stopped.
      EXPECT_TRUE(run.err.contains(utf8 + QStringLiteral(", Zeile 21")))
          << command.toStdString() << ": " << run.err.toStdString();
      EXPECT_TRUE(run.out.isEmpty()) << command.toStdString();
    }
  }
  // None of the commands may touch the broken log or create their output files.
  EXPECT_EQ(ReadBytes(utf8), before);
  EXPECT_FALSE(QFileInfo::exists(png));
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ToolTest, ExportsOfALogWithoutQsosWriteNothing) {
  const QString empty = log({});
  for (const char* command : {"cabrillo", "adif"}) {
    const QString out = dir.path(QStringLiteral("out.txt"));
    const ToolRun r = Vkdrz({command, empty, "-o", out});
    EXPECT_EQ(r.exitCode, 1) << command;
    // The comparison uses trimmed stderr, so line ends around the message do not matter.
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("Keine Logeinträge vorhanden zu exportieren!")) << command;
    EXPECT_FALSE(QFileInfo::exists(out)) << command;
  }
}

TEST_F(ToolTest, RebuildWritesTheProgramsBytes) {
  // The call holds non-ASCII letters, so the rebuilt bytes also test the encoding.
  log({Qso("OE1ÄÖ", 80, "AA", "05:10:00")});
  // log() above wrote to the default name, so this is the file it created.
  const QString path = dir.path(QStringLiteral("t.VKDRZ"));
  const ToolRun toStdout = Vkdrz({"rebuild", path});
  ASSERT_EQ(toStdout.exitCode, 0);
  LogStore s;
  s.Header = Header();
  s.Records.push_back(Qso("OE1ÄÖ", 80, "AA", "05:10:00"));
  // The expected bytes are built from the same record, and both the stdout run and the -o run must
  // equal LogBytes().
  BuildLogText(s, true);
  EXPECT_EQ(toStdout.out, s.LogBytes());

  const QString out = dir.path(QStringLiteral("out.VKDRZ"));
  ASSERT_EQ(Vkdrz({"rebuild", path, "-o", out}).exitCode, 0);
  EXPECT_EQ(ReadBytes(out), s.LogBytes());
}

TEST_F(ToolTest, BadArgumentsAndMissingFiles) {
  // Each case is a wrong call or points at a missing file or folder: no arguments, no log, an
  // unknown command, -o without a value, a missing district file, a missing output folder.
  const QList<QStringList> cases = {
      {},
      {"score"},
      {"frobnicate", "x"},
      {"score", dir.path(QStringLiteral("fehlt.VKDRZ"))},
      {"rebuild", dir.path(QStringLiteral("fehlt.VKDRZ")), "-o"},
      {"score", log({}), "--districts", dir.path(QStringLiteral("fehlt.txt"))},
      {"cabrillo", dir.path(QStringLiteral("fehlt.VKDRZ"))},
      {"rebuild", log({}), "-o", dir.path(QStringLiteral("fehlt/x.VKDRZ"))},
      {"result", log({}), "--districts", dir.path(QStringLiteral("fehlt.txt"))},
  };
  for (const QStringList& args : cases) {
    const ToolRun r = Vkdrz(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_FALSE(r.err.trimmed().isEmpty());
    // A usage error must be a single non-empty line on stderr.
    EXPECT_EQ(r.err.trimmed().count('\n'), 0) << r.err.toStdString();
  }
}

namespace {

// The program's version and the current year in the maker lines.
QByteArray WithoutVersionAndYear(QByteArray bytes) {
  // Converting through Latin-1 maps each byte to one character and back, so the other bytes of the
  // export come through unchanged. For example, "CREATED-BY: VelkaKDRZ v1.2.3, 2026" becomes
  // "CREATED-BY: VelkaKDRZ v#.#.#, ####".
  QString text = QString::fromLatin1(bytes);
  text.replace(QRegularExpression(QStringLiteral("(CREATED-BY: VelkaKDRZ v)\\d+\\.\\d+\\.\\d+, \\d{4}")),
               QStringLiteral("\\1#.#.#, ####"));
  // The length digit is masked too, so "<PROGRAMVERSION:5>1.2.3" becomes "<PROGRAMVERSION:#>#.#.#"
  // whatever the version's length.
  text.replace(QRegularExpression(QStringLiteral("<PROGRAMVERSION:\\d+>\\d+\\.\\d+\\.\\d+")),
               QStringLiteral("<PROGRAMVERSION:#>#.#.#"));
  return text.toLatin1();
}

} // namespace

TEST_F(ToolTest, ExportsWriteTheGoldenBytes) {
  // Only the first golden case folder is used.
  const QString golden = GoldenCaseFolders().value(0);
  const QString logPath = golden + QStringLiteral("log.VKDRZ");
  const QString districtPath = golden + QStringLiteral("districts.txt");
  const std::pair<const char*, const char*> cases[] = {
      {"cabrillo", "cabrillo.LOG"}, {"adif", "adif.ADI"}, {"result", "result.txt"}};
  for (const auto& [command, expected] : cases) {
    SCOPED_TRACE(command);
    const QByteArray want = WithoutVersionAndYear(ReadBytes(golden + QLatin1String(expected)));
    const ToolRun toStdout = Vkdrz({command, logPath, "--districts", districtPath});
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
    EXPECT_EQ(WithoutVersionAndYear(toStdout.out), want);

    const QString out = dir.path(QLatin1String(command) + QStringLiteral(".out"));
    ASSERT_EQ(Vkdrz({command, logPath, "--districts", districtPath, "-o", out}).exitCode, 0);
    // The -o file is compared unmasked with stdout from the same build, so both paths must write
    // identical bytes.
    EXPECT_EQ(ReadBytes(out), toStdout.out);
  }
}
