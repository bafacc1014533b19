// The Hamlib engine against real rigs: the dummy rig in-process and a rigctld
// with the dummy rig reached through the network model, moved with rigctl.
#include "rig/hamlibengine.h"
#include "rig/transceiver_logic.h"
#include "support/rigfixtures.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Short time-outs so the lost and hung cases take little time.
constexpr RigTiming kFast{100, 200, 300};

RigConfig Dummy() { return {1, {}, 0}; }
RigConfig Network(const QString& address) { return {2, address, 0}; }

bool Online(const Rig& rig) { return rig.ConnectionStatus() == RigOnline; }

// Records the engine's signals: the rig numbers of ParamsChange and StatusChange.
struct Signals {
  explicit Signals(RigEngine& e) {
    QObject::connect(&e, &RigEngine::ParamsChange, &e, [this](int n, int) { params.push_back(n); });
    QObject::connect(&e, &RigEngine::StatusChange, &e, [this](int n) { status.push_back(n); });
  }
  std::vector<int> params;
  std::vector<int> status;
};

TEST(HamlibEngine, DummyRigComesOnlineWithItsStateAndCapabilities) {
  HamlibEngine engine(Dummy(), {}, kFast);
  Rig& rig = *engine.FirstRig();
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); })) << rig.StatusText().toStdString();
  EXPECT_EQ(rig.Frequency(), 145000000);
  EXPECT_EQ(rig.RigMode(), ModeFm);
  EXPECT_EQ(rig.SplitState(), SplitOff);
  for (int p : {ParamFreq, ParamFreqA, ModeUsb, SplitOn})
    EXPECT_TRUE(rig.CanReadParam(p)) << p;
  for (int p : {ParamFreq, ModeLsb, ModeCwL, SplitOff, Transmit})
    EXPECT_TRUE(rig.CanWriteParam(p)) << p;
  // Rig 2 is not set up.
  EXPECT_EQ(engine.SecondRig()->ConnectionStatus(), RigNotConfigured);
  EXPECT_FALSE(engine.SecondRig()->CanReadParam(ParamFreq));
}

TEST(HamlibEngine, WritesReachTheRigAndComeBackAsOneChange) {
  HamlibEngine engine(Dummy(), {}, kFast);
  Rig& rig = *engine.FirstRig();
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); }));
  Signals sig(engine);
  rig.setFrequency(7030500);
  rig.setRigMode(ModeUsb);
  ASSERT_TRUE(WaitUntil([&] { return rig.Frequency() == 7030500 && rig.RigMode() == ModeUsb; }));
  ASSERT_TRUE(WaitUntil([&] { return !sig.params.empty(); }));
  for (int n : sig.params)
    EXPECT_EQ(n, 1);
  // Nothing is signalled while the rig stays where it is.
  WaitUntil([] { return false; }, 100);
  sig.params.clear();
  WaitUntil([] { return false; }, 400);
  EXPECT_TRUE(sig.params.empty());

  rig.setSplitState(SplitOn);
  EXPECT_TRUE(WaitUntil([&] { return rig.SplitState() == SplitOn; }));
}

TEST(HamlibEngine, RigctldFollowsChangesMadeElsewhere) {
  Rigctld rigctld;
  ASSERT_TRUE(rigctld.running());
  HamlibEngine engine(Network(rigctld.address()), {}, kFast);
  Rig& rig = *engine.FirstRig();
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); })) << rig.StatusText().toStdString();
  EXPECT_EQ(rig.Frequency(), 145000000);

  Signals sig(engine);
  ASSERT_EQ(rigctld.rigctl({QStringLiteral("F"), QStringLiteral("3512345")}).exitCode, 0);
  ASSERT_EQ(rigctld.rigctl({QStringLiteral("M"), QStringLiteral("LSB"), QStringLiteral("0")}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return rig.Frequency() == 3512345 && rig.RigMode() == ModeLsb; }));
  EXPECT_TRUE(WaitUntil([&] { return !sig.params.empty(); }));

  // And the other way round.
  rig.setFrequency(7012000);
  rig.setRigMode(ModeCwL);
  ASSERT_TRUE(WaitUntil([&] { return rig.Frequency() == 7012000 && rig.RigMode() == ModeCwL; }));
  EXPECT_EQ(rigctld.frequency(), 7012000);
  EXPECT_EQ(rigctld.mode(), QStringLiteral("CWR"));
}

TEST(HamlibEngine, LostConnectionTurnsOfflineAndRecovers) {
  Rigctld rigctld;
  HamlibEngine engine(Network(rigctld.address()), {}, kFast);
  Rig& rig = *engine.FirstRig();
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); }));
  Signals sig(engine);

  rigctld.stop();
  ASSERT_TRUE(WaitUntil([&] { return !Online(rig); }));
  ASSERT_TRUE(WaitUntil([&] { return !sig.status.empty(); }));
  EXPECT_FALSE(rig.CanWriteParam(ParamFreq)); // writes go nowhere while it is away
  EXPECT_FALSE(rig.StatusText().isEmpty());

  // The same port again: the rig is opened anew and answers.
  ASSERT_TRUE(rigctld.start());
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); }, 8000)) << rig.StatusText().toStdString();
  ASSERT_EQ(rigctld.rigctl({QStringLiteral("F"), QStringLiteral("7001000")}).exitCode, 0);
  EXPECT_TRUE(WaitUntil([&] { return rig.Frequency() == 7001000; }));
}

TEST(HamlibEngine, HungRigNeverHoldsTheCallerAndStaysOffline) {
  SilentServer silent;
  auto engine = std::make_unique<HamlibEngine>(Network(silent.address()), Dummy(), kFast);
  Rig& hung = *engine->FirstRig();
  // The other rig works beside it on its own thread.
  ASSERT_TRUE(WaitUntil([&] { return Online(*engine->SecondRig()); }));
  WaitUntil([] { return false; }, 600);
  EXPECT_NE(hung.ConnectionStatus(), RigOnline);
  EXPECT_EQ(hung.StatusText(), QStringLiteral("Transceiver antwortet nicht"));
  // Reads and writes return from the snapshot and the queue.
  hung.setFrequency(3500000);
  EXPECT_EQ(hung.Frequency(), 0);
  EXPECT_FALSE(hung.CanReadParam(ParamFreq));
  // Dropping the engine while a call to the hung rig runs does not wait for it.
  engine.reset();
  WaitForRigThreads();
}

TEST(HamlibEngine, ARejectedReadIsRetriedAndARigThatReportsNoFrequencyTurnsOffline) {
  Rigctld rigctld;
  FaultProxy proxy(rigctld.port());
  HamlibEngine engine(Network(proxy.address()), {}, kFast);
  Rig& rig = *engine.FirstRig();
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); })) << rig.StatusText().toStdString();

  // One read rejected (as a busy or transmitting rig answers): the next poll
  // reads again and follows the rig.
  proxy.answer("f", "RPRT -9\n", 1);
  ASSERT_TRUE(WaitUntil([&] { return proxy.answered("f") == 1; }));
  ASSERT_EQ(rigctld.rigctl({QStringLiteral("F"), QStringLiteral("3555000")}).exitCode, 0);
  EXPECT_TRUE(WaitUntil([&] { return rig.Frequency() == 3555000; }));
  EXPECT_TRUE(Online(rig));
  EXPECT_TRUE(rig.CanReadParam(ParamFreq));

  // Every read rejected: once no frequency came for a while the rig counts as
  // lost, and its old reading is not offered as the frequency any more.
  proxy.answer("f", "RPRT -9\n");
  ASSERT_TRUE(WaitUntil([&] { return !Online(rig); }, 6000));
  EXPECT_EQ(rig.StatusText(), QStringLiteral("Transceiver meldet keine Frequenz"));
  EXPECT_EQ(ReadRigFrequency(rig), std::nullopt);
  EXPECT_FALSE(rig.CanWriteParam(ParamFreq));
  proxy.clear();
  EXPECT_TRUE(WaitUntil([&] { return Online(rig); }, 3000));

  // A garbled answer is no frequency either: the rig is opened anew until it
  // answers properly again.
  proxy.answer("f", "seven\n");
  ASSERT_TRUE(WaitUntil([&] { return !Online(rig); }, 6000));
  EXPECT_EQ(ReadRigFrequency(rig), std::nullopt);
  proxy.clear();
  EXPECT_TRUE(WaitUntil([&] { return Online(rig); }, 6000));
  EXPECT_EQ(rig.Frequency(), 3555000);
}

TEST(HamlibEngine, FrequenciesBeyondThirtyTwoBitsAreReadAsTheyAre) {
  Rigctld rigctld;
  HamlibEngine engine(Network(rigctld.address()), {}, kFast);
  Rig& rig = *engine.FirstRig();
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); }));
  for (long long hz : {4302017296LL, 3000000000LL, 2147483648LL}) {
    ASSERT_EQ(rigctld.rigctl({QStringLiteral("F"), QString::number(hz)}).exitCode, 0);
    EXPECT_TRUE(WaitUntil([&] { return rig.Frequency() == hz; })) << hz << " read as " << rig.Frequency();
    // Shown as it is; no band memory takes it (4 302 017 296 is 7 050 000 plus 2^32).
    TransceiverLogic t;
    EXPECT_EQ(t.refresh(rig).display, FormatRigFrequency(hz));
    for (size_t i = 0; i < t.memories.size(); ++i)
      EXPECT_EQ(t.memories[i].frequency, BandDefaultFrequency(int(i))) << hz;
  }
  EXPECT_EQ(FormatRigFrequency(4302017296LL), QStringLiteral("4302.017.296"));
  // The model's range list gives the highest frequency the rig can be set to.
  EXPECT_EQ(rig.MaxFrequency(), 1500000000);
}

TEST(HamlibEngine, RefusedWritesAreReportedAndNoRigIsLeftTransmitting) {
  {
    // The dummy rig behind rigctld has no PTT: the write comes back as refused,
    // to the one who made it.
    Rigctld noPtt;
    HamlibEngine engine(Network(noPtt.address()), {}, kFast);
    ASSERT_TRUE(WaitUntil([&] { return Online(*engine.FirstRig()); }));
    std::vector<std::pair<RigWrite, QString>> refused;
    QObject::connect(&engine, &RigEngine::WriteRefused, &engine, [&](int n, const RigWrite& w, const QString& text) {
      EXPECT_EQ(n, 1);
      refused.emplace_back(w, text);
    });
    const int window = 0;
    RigFor fromWindow(*engine.FirstRig(), &window);
    fromWindow.setTransmitState(Transmit);
    ASSERT_TRUE(WaitUntil([&] { return !refused.empty(); }));
    EXPECT_EQ(refused[0].first.kind, RigWriteKind::Ptt);
    EXPECT_EQ(refused[0].first.value, Transmit);
    EXPECT_EQ(refused[0].first.origin, &window);
    EXPECT_EQ(refused[0].second.toStdString(), "Der Transceiver hat PTT nicht angenommen: ungültiger Parameter");
  }

  Rigctld rigctld({QStringLiteral("-P"), QStringLiteral("RIG")});
  FaultProxy proxy(rigctld.port());
  auto engine = std::make_unique<HamlibEngine>(Network(proxy.address()), RigConfig{}, kFast);
  Rig& rig = *engine->FirstRig();
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); }));
  const auto keyed = [&] { return rigctld.rigctl({QStringLiteral("t")}).output; };
  rig.setTransmitState(Transmit);
  ASSERT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("1"); }));

  // The connection drops while the rig transmits: it is told to receive as
  // soon as it is back.
  proxy.cut();
  ASSERT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("0"); }, 6000));
  ASSERT_TRUE(WaitUntil([&] { return Online(rig); }));

  // A rig that rejects reads while the program keeps it transmitting stays
  // online, its PTT within reach.
  rig.setTransmitState(Transmit);
  ASSERT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("1"); }));
  proxy.answer("f", "RPRT -9\n");
  WaitUntil([] { return false; }, kFrequencyStaleMs + 500);
  EXPECT_TRUE(Online(rig));
  EXPECT_TRUE(rig.CanWriteParam(Transmit));
  proxy.clear();

  // A refused switch back to receive is marked in the status and asked
  // again until the rig takes it.
  proxy.answer("T", "RPRT -9\n", 3);
  rig.setTransmitState(Receive);
  ASSERT_TRUE(WaitUntil([&] { return rig.StatusText() == QStringLiteral("PTT konnte nicht ausgeschaltet werden!"); }));
  EXPECT_TRUE(rig.Transmitting());
  ASSERT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("0"); }));
  EXPECT_EQ(proxy.answered("T"), 3);
  EXPECT_TRUE(
      WaitUntil([&] { return !rig.Transmitting() && rig.StatusText() == QStringLiteral("Transceiver verbunden"); }));

  // Transmitting when the engine ends (the program's exit): receive first.
  rig.setTransmitState(Transmit);
  ASSERT_TRUE(WaitUntil([&] { return keyed() == QStringLiteral("1"); }));
  engine.reset();
  EXPECT_TRUE(WaitForRigThreads());
  EXPECT_EQ(keyed(), QStringLiteral("0"));
}

TEST(HamlibEngineDeathTest, TheEndOfTheProgramDoesNotWaitForHungRigs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SilentServer a;
        SilentServer b;
        // Each call to these rigs waits 20 s for an answer that never comes.
        auto engine =
            std::make_unique<HamlibEngine>(Network(a.address()), Network(b.address()), RigTiming{100, 20000, 300});
        QThread::msleep(300);
        engine.reset();
        EndRigThreads(3, 100);
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(HamlibEngine, NewSettingsReopenTheRigBehindTheSameObject) {
  HamlibEngine engine({}, {}, kFast);
  Rig* rig = engine.FirstRig();
  EXPECT_EQ(rig->ConnectionStatus(), RigNotConfigured);
  Signals sig(engine);
  engine.configure(1, Dummy());
  EXPECT_EQ(sig.status, std::vector<int>{1});
  EXPECT_EQ(engine.FirstRig(), rig);
  EXPECT_TRUE(WaitUntil([&] { return Online(*rig); }));
  engine.configure(1, {});
  EXPECT_EQ(rig->ConnectionStatus(), RigNotConfigured);
}

TEST(HamlibEngine, UnknownModelIsReportedNotOnline) {
  HamlibEngine engine({999999, {}, 0}, {}, kFast);
  ASSERT_TRUE(WaitUntil([&] { return engine.FirstRig()->StatusText().contains(QStringLiteral("Modell")); }));
  EXPECT_EQ(engine.FirstRig()->ConnectionStatus(), RigPortBusy);
}

} // namespace
