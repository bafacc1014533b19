// The keyer without a window: the texts it fills, its settings, the exact
// datagrams cwdaemon gets, and the commands a real rigctld gets through the
// rig engine (seen by a recording proxy).
#include "keyer/cwdaemonkeyer.h"
#include "keyer/hamlibkeyer.h"
#include "keyer/keyer.h"
#include "keyer/keyersettings.h"
#include "keyer/keyertext.h"
#include "rig/hamlibengine.h"
#include "support/cwdaemonprocess.h"
#include "support/fixtures.h"
#include "support/rigfixtures.h"
#include "support/scriptedprompter.h"
#include "support/udplistener.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A cwdaemon command: ESC and the rest.
QByteArray Esc(const char* rest) { return QByteArray(1, '\x1b') + rest; }

// The call is lower case on purpose; the filled texts show it in upper case.
KeyerEntry Entry(const QString& call = QStringLiteral("oe1xyz"), const QString& mode = QStringLiteral("CW")) {
  KeyerEntry e;
  e.call = call;
  e.rstSent = QStringLiteral("599");
  e.mode = mode;
  e.op = QStringLiteral("OE3OPR");
  e.myCall = QStringLiteral("OE3ABC");
  e.myDistrict = QStringLiteral("WI");
  return e;
}

TEST(KeyerText, PlaceholdersTakeTheEntryLineAndTheTextIsMadeFitToKey) {
  // Placeholders match in any letter case, and the result is in upper case. The ESC in "CQ\0334"
  // becomes a blank, giving "CQ 4", and the trailing tab is dropped. A call of "OE" counts as
  // empty, so "{CALL} {RST}" gives "599".
  struct Case {
    const char* message;
    const char* call;
    const char* expected;
  } cases[] = {
      {"CQ KDRW {MYCALL} {MYCALL} TEST", "", "CQ KDRW OE3ABC OE3ABC TEST"},
      {"{CALL} {RST} {MYBZ}", "oe1xyz", "OE1XYZ 599 WI"},
      {"{call} {Rst} {mybz}", "OE1XYZ/P", "OE1XYZ/P 599 WI"},
      {"tu {MYCALL} op {OP}", "", "TU OE3ABC OP OE3OPR"},
      // An empty call leaves no double blank; unknown braces stay.
      {"{CALL}  {RST}  {FOO}", "", "599 {FOO}"},
      // An ESC (or any control character) never reaches the engine as such.
      {"CQ\0334 TEST\t", "", "CQ 4 TEST"},
      {"   ", "", ""},
      // The "OE" prefill is no call yet.
      {"{CALL} {RST}", "OE", "599"},
      {"{CALL} {RST}", " oe ", "599"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillKeyerText(QString::fromLatin1(c.message), Entry(QString::fromLatin1(c.call))),
              QString::fromLatin1(c.expected))
        << c.message;
}

TEST(KeyerText, CutNumbersShortenOnlyTheReport) {
  // None keeps 599. Nine turns each 9 into N, so 599 becomes 5NN and 590 becomes 5N0. NineAndZero
  // also turns 0 into T, so 590 becomes 5NT. The "1900" in the message is never changed.
  struct Case {
    CutNumbers cut;
    const char* rst;
    const char* expected;
  } cases[] = {
      {CutNumbers::None, "599", "OE1XYZ 599 WI 1900"},
      {CutNumbers::Nine, "599", "OE1XYZ 5NN WI 1900"},
      {CutNumbers::Nine, "590", "OE1XYZ 5N0 WI 1900"},
      {CutNumbers::NineAndZero, "590", "OE1XYZ 5NT WI 1900"},
  };
  for (const Case& c : cases) {
    KeyerEntry e = Entry();
    e.rstSent = QString::fromLatin1(c.rst);
    EXPECT_EQ(FillKeyerText(QStringLiteral("{CALL} {RST} {MYBZ} 1900"), e, c.cut), QString::fromLatin1(c.expected))
        << c.rst;
  }
}

TEST(KeyerText, WhatCannotBeKeyedIsNamedOnce) {
  // Each piece that cannot be keyed is listed once, in order: "€€" gives one "€", and "{FOO}" and
  // "{foo}" count as two different pieces. The placeholders, "?", "/", "=", "." and "ß" can all be
  // keyed.
  struct Case {
    const char* message; // UTF-8
    QStringList bad;
  } cases[] = {
      {"CQ {MYCALL} TEST 5NN? /P = .", {}},
      {"{call} {Rst} {mybz} {op} {MyCall}", {}},
      {"TU 73 €€", {QStringLiteral("€")}},
      {"CQ+ TEST - {FOO} {foo} {CALL}",
       {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("{FOO}"), QStringLiteral("{foo}")}},
      // Keyed as SS; an open brace without its end is just a brace.
      {"GRUSS GRUß", {}},
      {"{CALL", {QStringLiteral("{")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnsendableParts(QString::fromUtf8(c.message)), c.bad) << c.message;
}

TEST(KeyerText, EnterSendsCqTheExchangeOrTuByWhatTheOperatorTypedInThisQso) {
  struct Case {
    const char* call;
    const char* district;
    bool districtTyped;
    bool exchangeSent;
    EsmStep step;
  } cases[] = {
      {"", "", true, false, EsmStep::Cq},
      {"OE", "", true, false, EsmStep::Cq},
      {" oe ", "WI", true, true, EsmStep::Cq},
      {"OE1XYZ", "", true, false, EsmStep::Exchange},
      {"OE1XYZ", "  ", true, true, EsmStep::Exchange},
      {"OE1XYZ", "WI", true, false, EsmStep::TuAndLog},
      // A district the dupe check filled in from an earlier QSO: the exchange
      // first; once it went out for this call, the district counts.
      {"OE1XYZ", "NK", false, false, EsmStep::Exchange},
      {"OE1XYZ", "NK", false, true, EsmStep::TuAndLog},
  };
  for (const Case& c : cases) {
    KeyerEntry e = Entry(QString::fromLatin1(c.call));
    e.district = QString::fromLatin1(c.district);
    e.districtTyped = c.districtTyped;
    e.exchangeSent = c.exchangeSent;
    EXPECT_EQ(EsmStepFor(e), c.step) << c.call << "/" << c.district << "/" << c.districtTyped << c.exchangeSent;
  }
  // The steps map to the first three message keys.
  EXPECT_EQ(EsmMessage(EsmStep::Cq), 0);
  EXPECT_EQ(EsmMessage(EsmStep::Exchange), 1);
  EXPECT_EQ(EsmMessage(EsmStep::TuAndLog), 2);
}

struct KeyerSettingsTest : ::testing::Test {
  TempFolder home;
  ScriptedPrompter prompter;
  SettingsFile settings{home.path() + QStringLiteral("/VelkaKDRZ.INI"), prompter};
};

TEST_F(KeyerSettingsTest, MissingKeysAreTheDefaultsAndTheKeyerIsOff) {
  // Only another section is written, so every keyer key is missing.
  settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Band"), QStringLiteral("0"));
  const KeyerSettings k = ReadKeyerSettings(settings);
  // By default the engine is off, so the keyer is not on.
  EXPECT_FALSE(k.on());
  EXPECT_FALSE(k.esm);
  EXPECT_EQ(k.host, QStringLiteral("localhost"));
  EXPECT_EQ(k.port, 6789);
  EXPECT_EQ(k.wpm, 24);
  EXPECT_EQ(k.messages[0], QStringLiteral("CQ KDRW {MYCALL} {MYCALL} TEST"));
  EXPECT_EQ(k.messages[2], QStringLiteral("TU {MYCALL}"));
}

TEST_F(KeyerSettingsTest, ValuesRoundTripAndOutOfRangeValuesAreBroughtIn) {
  KeyerSettings k = KeyerSettings::Defaults();
  k.engine = KeyerEngineKind::CwDaemon;
  k.host = QStringLiteral("shack.local");
  k.port = 7000;
  k.wpm = 32;
  k.esm = true;
  k.messages[7] = QStringLiteral("73 {CALL}");
  WriteKeyerSettings(settings, k);
  const KeyerSettings back = ReadKeyerSettings(settings);
  EXPECT_EQ(back.engine, KeyerEngineKind::CwDaemon);
  EXPECT_EQ(back.host, k.host);
  EXPECT_EQ(back.port, 7000);
  EXPECT_EQ(back.wpm, 32);
  EXPECT_TRUE(back.esm);
  EXPECT_EQ(back.messages, k.messages);

  struct Case {
    const char* engine;
    const char* port;
    const char* wpm;
    KeyerEngineKind kind;
    int expectedPort;
    int expectedWpm;
  } cases[] = {
      {"hamlib", "0", "99", KeyerEngineKind::Hamlib, 6789, 50},
      {"CWDAEMON", "70000", "3", KeyerEngineKind::CwDaemon, 6789, 10},
      {"tape", "abc", "-5", KeyerEngineKind::Off, 6789, 10},
  };
  for (const Case& c : cases) {
    settings.WriteText(kKeyerSection, QStringLiteral("Engine"), QString::fromLatin1(c.engine));
    settings.WriteText(kKeyerSection, QStringLiteral("Port"), QString::fromLatin1(c.port));
    settings.WriteText(kKeyerSection, QStringLiteral("WPM"), QString::fromLatin1(c.wpm));
    const KeyerSettings r = ReadKeyerSettings(settings);
    EXPECT_EQ(r.engine, c.kind) << c.engine;
    EXPECT_EQ(r.port, c.expectedPort) << c.port;
    EXPECT_EQ(r.wpm, c.expectedWpm) << c.wpm;
    // A port that cannot be used is not taken silently.
    EXPECT_EQ(r.problem,
              QStringLiteral("Ungültiger cwdaemon-Port \"%1\" in den Einstellungen, es wird Port 6789 verwendet.")
                  .arg(QString::fromLatin1(c.port)));
  }
}

TEST_F(KeyerSettingsTest, NamesVoiceTextsCutNumbersAndTheAutoCqPauseRoundTrip) {
  KeyerSettings k = KeyerSettings::Defaults();
  EXPECT_EQ(k.names[0], QStringLiteral("CQ"));
  EXPECT_EQ(k.names[1], QStringLiteral("Exch"));
  k.names[7] = QStringLiteral("QRZ?");
  k.voiceTexts[0] = QStringLiteral("CQ Contest von OE3ABC");
  k.cut = CutNumbers::NineAndZero;
  k.autoCqSeconds = 7;
  WriteKeyerSettings(settings, k);
  const KeyerSettings back = ReadKeyerSettings(settings);
  EXPECT_EQ(back.names, k.names);
  EXPECT_EQ(back.voiceTexts, k.voiceTexts);
  EXPECT_EQ(back.cut, CutNumbers::NineAndZero);
  EXPECT_EQ(back.autoCqSeconds, 7);
  // A valid port leaves no problem text.
  EXPECT_TRUE(back.problem.isEmpty());
  // The Auto-CQ pause must be 0 to 60 seconds: 61 is refused, 0 is accepted.
  EXPECT_EQ(CheckAutoCqSeconds(QStringLiteral("61")),
            QStringLiteral("Die Pause des Auto-CQ muss zwischen 0 und 60 Sekunden liegen!"));
  EXPECT_EQ(CheckAutoCqSeconds(QStringLiteral("0")), QString());
}

TEST(KeyerSettingsCheck, RefusesWhatCannotBeUsed) {
  // Gives an empty string when all is usable, otherwise the text of the problem: a host name with
  // a blank, port 0, or a speed of 51 WPM.
  EXPECT_EQ(CheckKeyerSettings(QStringLiteral("localhost"), QStringLiteral("6789"), QStringLiteral("24")), QString());
  EXPECT_EQ(CheckKeyerSettings(QStringLiteral("my host"), QStringLiteral("6789"), QStringLiteral("24")),
            QStringLiteral("Ungültiger Rechnername eingegeben!"));
  EXPECT_EQ(CheckKeyerSettings(QStringLiteral("h"), QStringLiteral("0"), QStringLiteral("24")),
            QStringLiteral("Ungültiger Port eingegeben!"));
  EXPECT_EQ(CheckKeyerSettings(QStringLiteral("h"), QStringLiteral("6789"), QStringLiteral("51")),
            QStringLiteral("Die Geschwindigkeit muss zwischen 10 und 50 WPM liegen!"));
}

// --- cwdaemon ---------------------------------------------------------------------

KeyerSettings CwDaemonSettings(int port) {
  // Points the cwdaemon engine at loopback on the given port, with the default speed of 24 WPM.
  KeyerSettings k = KeyerSettings::Defaults();
  k.engine = KeyerEngineKind::CwDaemon;
  k.host = QStringLiteral("127.0.0.1");
  k.port = port;
  return k;
}

struct Statuses {
  // Collects every status text the keyer emits; an empty list means nothing went wrong.
  explicit Statuses(Keyer& k) {
    QObject::connect(&k, &Keyer::status, &k, [this](const QString& t) { texts.push_back(t); });
  }
  std::vector<QString> texts;
};

TEST(CwDaemonKeyerTest, SpeedTextsAndAbortAreTheExactDatagrams) {
  UdpListener daemon;
  Keyer keyer(CwDaemonSettings(daemon.port()),
              std::make_unique<CwDaemonKeyer>(QStringLiteral("127.0.0.1"), daemon.port()), nullptr);
  Statuses st(keyer);
  // The first datagram sets the speed (ESC "2" and 24), then the filled CQ text follows.
  keyer.message(0, Entry());
  EXPECT_EQ(keyer.sending(), 0);
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 2; }));
  // A message key while one is sending stops it: the new one replaces it.
  keyer.message(1, Entry());
  EXPECT_EQ(keyer.sending(), 1);
  // 24 + 2 gives ESC "226".
  ASSERT_TRUE(keyer.changeSpeed(+2));
  // (An abort takes the texts not yet sent with it: wait until they are out.)
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 5; }));
  keyer.abort();
  // -1 means no message is being sent.
  EXPECT_EQ(keyer.sending(), -1);
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 6; }));
  const std::vector<QByteArray> expected = {Esc("224"), QByteArray("CQ KDRW OE3ABC OE3ABC TEST"),
                                            Esc("4"),   QByteArray("OE1XYZ 599 WI"),
                                            Esc("226"), Esc("4")};
  EXPECT_EQ(daemon.datagrams(), expected);
  EXPECT_EQ(keyer.wpm(), 26);
  EXPECT_TRUE(st.texts.empty());
}

TEST(CwDaemonKeyerTest, SpeedStaysWithin10And50) {
  UdpListener daemon;
  KeyerSettings k = CwDaemonSettings(daemon.port());
  k.wpm = 48;
  Keyer keyer(k, std::make_unique<CwDaemonKeyer>(k.host, k.port), nullptr);
  // 48 + 2 = 50 is allowed; a further +2 would pass 50, so it is refused and nothing is sent.
  EXPECT_TRUE(keyer.changeSpeed(+2));
  EXPECT_FALSE(keyer.changeSpeed(+2));
  EXPECT_EQ(keyer.wpm(), 50);
  k.wpm = 11;
  Keyer slow(k, std::make_unique<CwDaemonKeyer>(k.host, k.port), nullptr);
  // 11 - 2 = 9 is held at 10 and still counts as a change; a further -2 is refused.
  EXPECT_TRUE(slow.changeSpeed(-2));
  EXPECT_EQ(slow.wpm(), 10);
  EXPECT_FALSE(slow.changeSpeed(-2));
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 4; }));
  // Waits 100 ms with a condition that is never true, so a stray extra datagram would make the
  // comparison fail.
  WaitUntil([] { return false; }, 100);
  const std::vector<QByteArray> expected = {Esc("248"), Esc("250"), Esc("211"), Esc("210")};
  auto got = daemon.datagrams();
  // The two keyers send on their own, so their datagrams are compared without order.
  std::sort(got.begin(), got.end());
  auto want = expected;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST(CwDaemonKeyerTest, NothingIsSentInSsbAndTheMissingVoiceMemoriesAreSaidOnce) {
  UdpListener daemon;
  Keyer keyer(CwDaemonSettings(daemon.port()),
              std::make_unique<CwDaemonKeyer>(QStringLiteral("127.0.0.1"), daemon.port()), nullptr);
  Statuses st(keyer);
  // Only the speed datagram is sent at start.
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() == 1; })); // the speed
  keyer.message(0, Entry(QStringLiteral("OE1XYZ"), QStringLiteral("SSB")));
  keyer.message(1, Entry(QStringLiteral("OE1XYZ"), QStringLiteral("SSB")));
  WaitUntil([] { return false; }, 150);
  EXPECT_EQ(daemon.count(), 1u);
  // Two SSB messages produce the missing-voice text only once, and no datagram.
  EXPECT_EQ(st.texts, std::vector<QString>{KeyerNoVoiceText()});
}

TEST(CwDaemonKeyerTest, LongTextsGoInPartsAndWhatCannotBeKeyedStaysOut) {
  QString words;
  for (int i = 0; i < 40; ++i)
    words += QStringLiteral("TEST%1 ").arg(i); // 270 characters
  const QList<QByteArray> parts = CwDaemonTexts(words);
  ASSERT_EQ(parts.size(), 2);
  EXPECT_LE(parts[0].size(), kCwDaemonMaxText);
  // The text is split at a blank, and the pieces rejoined with one blank give the trimmed text
  // back.
  EXPECT_EQ(parts[0] + ' ' + parts[1], words.trimmed().toLatin1());
  // One word longer than a datagram is cut.
  const QList<QByteArray> cut = CwDaemonTexts(QString(300, QLatin1Char('E')));
  ASSERT_EQ(cut.size(), 2);
  EXPECT_EQ(cut[0].size(), kCwDaemonMaxText);
  EXPECT_EQ(cut[1].size(), 300 - kCwDaemonMaxText);
  // "+", "-" and "€" are dropped, blanks are closed up and "ok" is sent in upper case.
  EXPECT_EQ(CwDaemonText(QStringLiteral("CQ+ TEST - 5NN € ok")), QByteArray("CQ TEST 5NN OK"));
}

// Debian's cwdaemon keys what the keyer sends: a long text whole, no speed
// change from a "+" in it.
TEST(CwDaemonKeyerTest, TheRealDaemonKeysLongTextsWhole) {
  if (!CwDaemon::installed())
    GTEST_SKIP() << "cwdaemon is not installed (scripts/install-deps)";
  CwDaemon daemon;
  ASSERT_TRUE(daemon.running());
  KeyerSettings k = CwDaemonSettings(daemon.port());
  QString text;
  for (int i = 0; i < 30; ++i)
    text += QStringLiteral("CQ%1 ").arg(i, 2, 10, QLatin1Char('0'));
  text += QStringLiteral("TEST+ END");
  k.messages[5] = text; // 310 characters
  Keyer keyer(k, std::make_unique<CwDaemonKeyer>(k.host, k.port), nullptr);
  Statuses st(keyer);
  std::vector<QString> sent;
  QObject::connect(&keyer, &Keyer::sent, &keyer, [&](const QString& t) { sent.push_back(t); });
  keyer.message(5, Entry());
  // The "+" cannot be keyed and is left out of what the daemon should key.
  const QString expected = FillKeyerText(text, Entry()).remove(QLatin1Char('+'));
  ASSERT_TRUE(WaitUntil([&] { return daemon.keyed().size() >= expected.size() - 1; }, 5000)) << daemon.keyed().size();
  EXPECT_EQ(daemon.keyed().simplified(), expected);
  EXPECT_EQ(sent.size(), 1u);
  // 26 would be the default 24 plus 2, the speed a keyed "+" would have set.
  EXPECT_FALSE(daemon.output().contains(QStringLiteral("morse speed [wpm]: \"26\"")));
  EXPECT_TRUE(st.texts.empty());
}

TEST(CwDaemonKeyerTest, ADaemonThatIsNotRunningIsReportedNotWaitedFor) {
  // A UDP port with nothing listening, so the message cannot be delivered.
  const int dead = DeadUdpPort();
  Keyer keyer(CwDaemonSettings(dead), std::make_unique<CwDaemonKeyer>(QStringLiteral("127.0.0.1"), dead), nullptr);
  Statuses st(keyer);
  keyer.message(0, Entry());
  ASSERT_TRUE(WaitUntil([&] { return !st.texts.empty(); }));
  EXPECT_EQ(st.texts.front(), QStringLiteral("cwdaemon auf 127.0.0.1:%1 ist nicht erreichbar!").arg(dead));
}

// The .invalid top-level domain never resolves, so the lookup fails; the wait allows up to 15 s
// for that answer.
TEST(CwDaemonKeyerTest, AnUnknownHostIsReported) {
  Keyer keyer(CwDaemonSettings(6789), std::make_unique<CwDaemonKeyer>(QStringLiteral("no-such-host.invalid"), 6789),
              nullptr);
  Statuses st(keyer);
  keyer.message(3, Entry());
  ASSERT_TRUE(WaitUntil([&] { return !st.texts.empty(); }, 15000));
  EXPECT_EQ(st.texts.front(), QStringLiteral("Rechner no-such-host.invalid für cwdaemon nicht gefunden!"));
}

// --- the rig's keyer through rigctld ------------------------------------------------

constexpr RigTiming kFast{50, 300, 300};

struct RigKeyerTest : ::testing::Test {
  Rigctld rigctld;
  // The proxy sits between the rig engine and rigctld, records each command line and can answer
  // commands with scripted replies.
  FaultProxy proxy{rigctld.port()};
  HamlibEngine engine{RigConfig{2, proxy.address(), 0}, RigConfig{}, kFast};
  std::unique_ptr<Keyer> keyer;
  std::vector<QString> statuses;

  void SetUp() override {
    ASSERT_TRUE(rigctld.running());
    KeyerSettings k = KeyerSettings::Defaults();
    k.engine = KeyerEngineKind::Hamlib;
    keyer = std::make_unique<Keyer>(k, nullptr, std::make_unique<HamlibKeyer>(engine, [] { return 1; }));
    QObject::connect(keyer.get(), &Keyer::status, keyer.get(), [this](const QString& t) { statuses.push_back(t); });
    // The tests need the rig online before they send anything.
    ASSERT_TRUE(WaitUntil([&] { return engine.FirstRig()->ConnectionStatus() == RigOnline; }));
  }
  void mode(int constant) {
    engine.FirstRig()->setRigMode(constant);
    // Waits until the rig reports the new mode, so the keyer sees it.
    ASSERT_TRUE(WaitUntil([&] { return engine.FirstRig()->RigMode() == constant; }));
  }
  std::vector<std::string> morse() const { return proxy.linesStartingWith("\\send_morse "); }
};

TEST_F(RigKeyerTest, TextsAndSpeedGoToTheRigAndEscapeStopsIt) {
  // The speed goes to the rig when it comes online, before any text.
  ASSERT_TRUE(WaitUntil([&] { return !proxy.linesStartingWith("L KEYSPD").empty(); }));
  mode(ModeCwU);
  keyer->message(0, Entry());
  ASSERT_TRUE(WaitUntil([&] { return morse().size() == 1; }));
  // The next message stops the one being sent.
  keyer->message(1, Entry());
  ASSERT_TRUE(WaitUntil([&] { return morse().size() == 2; }));
  EXPECT_EQ(morse(),
            (std::vector<std::string>{"\\send_morse CQ KDRW OE3ABC OE3ABC TEST", "\\send_morse OE1XYZ 599 WI"}));
  EXPECT_EQ(proxy.linesStartingWith("\\stop_morse").size(), 1u);
  EXPECT_EQ(proxy.linesStartingWith("L KEYSPD"), std::vector<std::string>{"L KEYSPD 24"});
  statuses.clear();
  keyer->changeSpeed(-2);
  // 24 - 2 goes to the rig as "L KEYSPD 22".
  ASSERT_TRUE(WaitUntil([&] { return proxy.linesStartingWith("L KEYSPD").size() == 2; }));
  EXPECT_EQ(proxy.linesStartingWith("L KEYSPD").back(), "L KEYSPD 22");

  keyer->abort();
  ASSERT_TRUE(WaitUntil([&] { return !proxy.linesStartingWith("\\stop_morse").empty(); }));
  // The dummy rig cannot stop its keyer: that shows, and the rig stays online.
  ASSERT_TRUE(WaitUntil([&] { return !statuses.empty(); }));
  EXPECT_TRUE(statuses.back().startsWith(QStringLiteral("Der Transceiver kann das Senden nicht abbrechen")));
  EXPECT_EQ(engine.FirstRig()->ConnectionStatus(), RigOnline);
}

TEST_F(RigKeyerTest, NothingIsSentWhileTheRigIsInAnotherMode) {
  mode(ModeUsb);
  keyer->message(0, Entry());
  // A CW message in USB mode is refused with a status, and nothing goes to the rig.
  EXPECT_EQ(statuses, std::vector<QString>{KeyerNotCwText()});
  // In SSB the same key plays voice memory 3 of the rig.
  keyer->message(2, Entry(QStringLiteral("OE1XYZ"), QStringLiteral("SSB")));
  ASSERT_TRUE(WaitUntil([&] { return !proxy.linesStartingWith("\\send_voice_mem").empty(); }));
  EXPECT_EQ(proxy.linesStartingWith("\\send_voice_mem"), std::vector<std::string>{"\\send_voice_mem 3"});
  mode(ModeCwU);
  keyer->message(0, Entry(QStringLiteral("OE1XYZ"), QStringLiteral("SSB")));
  // An SSB entry while the rig is in CW is refused the same way.
  EXPECT_EQ(statuses.back(), KeyerNotSsbText());
  WaitUntil([] { return false; }, 150);
  EXPECT_TRUE(morse().empty());
  EXPECT_EQ(proxy.linesStartingWith("\\send_voice_mem").size(), 1u);
}

TEST_F(RigKeyerTest, AStopDropsATextHeldForARigThatIsAway) {
  mode(ModeCwU);
  Rig* rig = engine.FirstRig();
  rigctld.stop();
  ASSERT_TRUE(WaitUntil([&] { return rig->ConnectionStatus() != RigOnline; }));
  // A text that reached the rig's queue just as the rig went away waits
  // there for it to come back; Escape takes it out.
  RigWrite text;
  text.kind = RigWriteKind::Morse;
  text.text = QStringLiteral("CQ TEST");
  // Posting straight to the rig's queue stands for a text that arrived just as the rig went
  // offline.
  rig->post(text);
  keyer->abort();
  ASSERT_TRUE(rigctld.start());
  ASSERT_TRUE(WaitUntil([&] { return rig->ConnectionStatus() == RigOnline; }, 8000));
  // Leaves 300 ms for a held text to come out after the rig is back online.
  WaitUntil([] { return false; }, 300);
  EXPECT_TRUE(morse().empty());
}

TEST_F(RigKeyerTest, ARigWithoutVoiceMemoriesIsSaidOnce) {
  mode(ModeUsb);
  // The proxy refuses every voice-memory command with RPRT -11.
  proxy.answer("\\send_voice_mem", "RPRT -11\n");
  keyer->message(0, Entry(QStringLiteral("OE1XYZ"), QStringLiteral("SSB")));
  ASSERT_TRUE(WaitUntil([&] { return !statuses.empty(); }));
  for (int i = 1; i < 4; ++i)
    keyer->message(i, Entry(QStringLiteral("OE1XYZ"), QStringLiteral("SSB")));
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(statuses, std::vector<QString>{KeyerNoVoiceText()});
  // After the refusal, later SSB messages are not sent to the rig again, and the status appears
  // only once.
  EXPECT_EQ(proxy.answered("\\send_voice_mem"), 1);
}

TEST_F(RigKeyerTest, ARefusedTextShowsInTheStatus) {
  mode(ModeCwU);
  // The proxy refuses the CW text with RPRT -11.
  proxy.answer("\\send_morse", "RPRT -11\n");
  keyer->message(2, Entry());
  ASSERT_TRUE(WaitUntil([&] { return !statuses.empty(); }));
  EXPECT_TRUE(statuses.back().startsWith(QStringLiteral("Der Transceiver hat den CW-Text nicht angenommen")))
      << statuses.back().toStdString();
}

TEST(RigKeyerOffline, ARigThatIsNotThereRefusesAtOnce) {
  // No rig is set up, so there is nothing to connect to.
  HamlibEngine engine{RigConfig{}, RigConfig{}, kFast};
  KeyerSettings k = KeyerSettings::Defaults();
  k.engine = KeyerEngineKind::Hamlib;
  Keyer keyer(k, nullptr, std::make_unique<HamlibKeyer>(engine, [] { return 1; }));
  std::vector<QString> statuses;
  QObject::connect(&keyer, &Keyer::status, &keyer, [&](const QString& t) { statuses.push_back(t); });
  keyer.message(0, Entry());
  keyer.message(0, Entry(QStringLiteral("OE1XYZ"), QStringLiteral("SSB")));
  // CW and SSB messages alike are refused at once with the same status.
  EXPECT_EQ(statuses, (std::vector<QString>{QStringLiteral("Keyer: Kein Transceiver eingerichtet"),
                                            QStringLiteral("Keyer: Kein Transceiver eingerichtet")}));
}

} // namespace
