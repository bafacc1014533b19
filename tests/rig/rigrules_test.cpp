// The rules of the rig-control window and the band window, against Hamlib's
// dummy rig where a rig is needed.
#include "rig/frequenz_logic.h"
#include "rig/hamlibengine.h"
#include "rig/rigsettings.h"
#include "rig/transceiver_logic.h"
#include "support/fixtures.h"
#include "support/rigfixtures.h"
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// The in-process dummy rig as rig 1, online.
struct DummyRig {
  // The engine is declared before rig, and members are initialised in declaration order, so rig
  // can dereference FirstRig() here. The second RigConfig is left default-constructed.
  HamlibEngine engine{RigConfig{1, {}, 0}, RigConfig{}, RigTiming{50, 200, 300}};
  Rig& rig = *engine.FirstRig();
  DummyRig() {
    // EXPECT rather than ASSERT, so a rig that never comes online fails the test but still lets
    // the body run.
    EXPECT_TRUE(WaitUntil([&] { return rig.ConnectionStatus() == RigOnline; }));
  }
  // Puts the rig at a frequency and mode and waits until it reports them.
  void set(int hz, int mode) {
    // Both writes go out before any check. reports() then polls, so the new values do not have to
    // be visible as soon as the setters return.
    rig.setFrequency(hz);
    rig.setRigMode(mode);
    EXPECT_TRUE(reports(hz, mode));
  }
  bool reports(int hz, int mode) {
    // Frequency and mode must match within the same poll; a frequency seen in one poll and a mode
    // in a later one do not count.
    return WaitUntil([&] { return rig.Frequency() == hz && rig.RigMode() == mode; }, 3000);
  }
};

// dir is declared before settings, so the temporary folder exists when the INI path inside it is
// built. The prompter is handed to the settings file.
struct SettingsFixture {
  ScriptedPrompter prompter;
  TempFolder dir;
  SettingsFile settings{dir.path(QStringLiteral("VelkaKDRZ.INI")), prompter};
};

TEST(RigRules, FrequencyDisplayGroupsMhzKhzAndHz) {
  // The groups are MHz.kHz.Hz. The kHz and Hz groups are zero-padded to three digits, while the
  // MHz group is not: 500 Hz shows as 0.000.500 and 145 MHz as 145.000.000.
  const std::pair<long long, const char*> cases[] = {
      {7030500, "7.030.500"},     {3512345, "3.512.345"}, {14200000, "14.200.000"},
      {145000000, "145.000.000"}, {0, "0.000.000"},       {500, "0.000.500"},
  };
  for (const auto& [hz, text] : cases)
    EXPECT_EQ(FormatRigFrequency(hz).toStdString(), text) << hz;
}

// Each of the eight named modes maps to its own button and back again. Any other value, including
// 0 and ParamFreq, maps to kOtherModeIndex, whose caption is "Other".
TEST(RigRules, ModeButtonsMapConstantsAndEverythingElseIsOther) {
  const std::pair<int, const char*> cases[] = {
      {ModeCwU, "CW-U"},   {ModeCwL, "CW-L"}, {ModeUsb, "USB"}, {ModeLsb, "LSB"}, {ModeDigU, "DIG-U"},
      {ModeDigL, "DIG-L"}, {ModeAm, "AM"},    {ModeFm, "FM"},   {0, "Other"},     {ParamFreq, "Other"},
  };
  for (const auto& [mode, caption] : cases) {
    const int index = ModeIndexOf(mode);
    EXPECT_EQ(ModeButtonCaption(index).toStdString(), caption) << mode;
    // The round trip is checked only for the named buttons, because "Other" stands for many
    // constants and maps back to none of them.
    if (index != kOtherModeIndex) {
      EXPECT_EQ(ModeConstantOf(index), mode);
    }
  }
  EXPECT_EQ(ModeConstantOf(kOtherModeIndex), std::nullopt);
  // The values are the engine's, bit for bit.
  EXPECT_EQ(ModeCwU, 0x00800000);
  EXPECT_EQ(ModeFm, 0x40000000);
  EXPECT_EQ(SplitOff, 0x00010000);
}

// Band edges are inclusive: 3800000 Hz is still button 1, and one hertz more belongs to no button
// (-1). The three checked steps match powers of ten: 10^0, 10^3 and 10^8.
TEST(RigRules, BandButtonsStepsAndTooltips) {
  EXPECT_EQ(BandButtonOf(1810000), 0);
  EXPECT_EQ(BandButtonOf(3800000), 1);
  EXPECT_EQ(BandButtonOf(3800001), -1);
  EXPECT_EQ(BandButtonOf(435000000), 11);
  EXPECT_EQ(BandButtonTooltip(0), QStringLiteral("160 m"));
  EXPECT_EQ(BandButtonTooltip(11), QStringLiteral("70 cm"));
  EXPECT_EQ(StepHz(0), 1);
  EXPECT_EQ(StepHz(3), 1000);
  EXPECT_EQ(StepHz(8), 100000000);
  EXPECT_EQ(StepCaption(8), QStringLiteral("100 MHz"));
}

// The stored 80 m memory of 3900000 Hz is replaced by 3500000 at load. The 40 m memory keeps its
// 7030500 Hz and mode index 2. The 70 cm memory, index 11, was never written and takes 430000000.
TEST(TransceiverRules, LoadReplacesOutOfRangeMemoriesAndClampsTheRig) {
  SettingsFixture f;
  f.settings.WriteText(QStringLiteral("Transceiver"), QStringLiteral("80BQRG"), QStringLiteral("3900000"));
  f.settings.WriteText(QStringLiteral("Transceiver"), QStringLiteral("40BQRG"), QStringLiteral("7030500"));
  f.settings.WriteText(QStringLiteral("Transceiver"), QStringLiteral("40BMode"), QStringLiteral("2"));
  f.settings.WriteText(QStringLiteral("Transceiver"), QStringLiteral("Step"), QStringLiteral("3"));
  TransceiverLogic t;
  t.load(f.settings);
  EXPECT_EQ(t.memories[1].frequency, 3500000);
  EXPECT_EQ(t.memories[2].frequency, 7030500);
  EXPECT_EQ(t.memories[2].modeIndex, 2);
  EXPECT_EQ(t.memories[11].frequency, 430000000); // missing: the default
  EXPECT_EQ(t.step, 3);

  // A stored RigNummer of "0" gives rig 1. Each other checked value gives rig 2, including the
  // negative and out-of-range ones.
  const std::pair<const char*, int> rigs[] = {{"0", 1}, {"1", 2}, {"-1", 2}, {"7", 2}};
  for (const auto& [stored, number] : rigs) {
    f.settings.WriteText(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("RigNummer"), QLatin1String(stored));
    t.load(f.settings);
    EXPECT_EQ(t.rigNumber, number) << stored;
  }

  // What is saved comes back.
  t.memories[4] = {14025000, 0};
  // saveMemories writes every band's keys under "Transceiver": memory 4 goes to 20BQRG, and the
  // untouched 70 cm memory still writes its mode index "0".
  t.saveMemories(f.settings);
  EXPECT_EQ(f.settings.ReadText(QStringLiteral("Transceiver"), QStringLiteral("20BQRG")), QStringLiteral("14025000"));
  EXPECT_EQ(f.settings.ReadText(QStringLiteral("Transceiver"), QStringLiteral("70BMode")), QStringLiteral("0"));
  TransceiverLogic back;
  back.load(f.settings);
  EXPECT_EQ(back.memories[4].frequency, 14025000);
}

TEST(TransceiverRules, RefreshStepBandButtonAndDirectEntryOnTheDummyRig) {
  DummyRig d;
  TransceiverLogic t;

  // 7 030 500 Hz in USB: display, band memory "40", button "USB".
  d.set(7030500, ModeUsb);
  // refresh both builds the view and copies the rig's frequency and mode into the memory of the
  // band that holds the frequency. Here that is memory 2, because 7030500 Hz lies in 40 m.
  TransceiverLogic::View v = t.refresh(d.rig);
  EXPECT_EQ(v.display, QStringLiteral("7.030.500"));
  // Mode indices follow the button order CW-U, CW-L, USB, LSB, DIG-U, DIG-L, AM, FM, so USB is 2
  // and DIG-L is 5.
  EXPECT_EQ(v.modeIndex, 2);
  EXPECT_EQ(v.split, false);
  EXPECT_EQ(t.memories[2].frequency, 7030500);
  EXPECT_EQ(t.memories[2].modeIndex, 2);

  // A mode without a button selects "Other"; DIG-L its own button.
  d.set(7030500, ModeDigL);
  EXPECT_EQ(t.refresh(d.rig).modeIndex, 5);

  // Step 1 kHz up at 3 512 000 Hz; down by 100 Hz.
  d.set(3512000, ModeLsb);
  // Step 3 is 1000 Hz: 3512000 goes to 3513000. Step 2 is 100 Hz, and stepping down brings it to
  // 3512900. Both steps leave the mode as LSB.
  t.step = 3;
  t.stepFrequency(d.rig, true);
  EXPECT_TRUE(d.reports(3513000, ModeLsb));
  t.step = 2;
  t.stepFrequency(d.rig, false);
  EXPECT_TRUE(d.reports(3512900, ModeLsb));

  // A band button writes its memory's frequency and mode (the last refresh on
  // 40 m saw DIG-L).
  t.bandButton(d.rig, 2);
  EXPECT_TRUE(d.reports(7030500, ModeDigL));

  // Direct entry: only whole numbers of Hz reach the rig.
  for (const char* bad : {"", "12a", "1234567890"}) {
    ScriptedPrompter p;
    p.expect(TransceiverLogic::InvalidFrequencyText(), Answer::Ok);
    EXPECT_FALSE(TransceiverLogic::directEntry(d.rig, QLatin1String(bad), p)) << bad;
  }
  // This prompter has no expected prompt scripted, because a valid number raises none.
  ScriptedPrompter quiet;
  EXPECT_TRUE(TransceiverLogic::directEntry(d.rig, QStringLiteral("3505000"), quiet));
  // Direct entry changes only the frequency, so the DIG-L set by the band button remains.
  EXPECT_TRUE(d.reports(3505000, ModeDigL));
  EXPECT_TRUE(TransceiverLogic::AcceptsCharacter(QLatin1Char('7')));
  EXPECT_FALSE(TransceiverLogic::AcceptsCharacter(QLatin1Char('k')));
}

TEST(TransceiverRules, StepsStayWithinTheRigsLimitsAndQuickStepsAllCount) {
  Rigctld rigctld;
  HamlibEngine engine(RigConfig{2, rigctld.address(), 0}, RigConfig{}, RigTiming{50, 200, 300});
  Rig& rig = *engine.FirstRig();
  ASSERT_TRUE(WaitUntil([&] { return rig.ConnectionStatus() == RigOnline; }));
  ASSERT_EQ(rig.MaxFrequency(), 1500000000); // the dummy rig's range list
  // Sets the frequency on the server directly through rigctl, bypassing the engine, then waits
  // until the engine's own reading catches up. It returns whether that happened.
  const auto put = [&](long long hz) {
    EXPECT_EQ(rigctld.rigctl({QStringLiteral("F"), QString::number(hz)}).exitCode, 0);
    return WaitUntil([&] { return rig.Frequency() == hz; });
  };
  // at is the starting frequency, step is the step index, up is the direction, and made is the
  // expected return value of stepFrequency.
  struct Case {
    long long at;
    int step;
    bool up;
    bool made;
  };
  // Worked numbers: 999 minus 1000 is -1. 1499950000 plus 100000 is 1500050000, above the maximum.
  // 1499900000 plus 100000 lands exactly on 1500000000.
  const Case cases[] = {
      {2147000000, 8, true, false}, // would overflow 32 bits, and lies beyond the rig's range
      {999, 3, false, false},       // below 0 Hz
      {1000, 3, false, true},       // to 0 Hz exactly
      {1499950000, 5, true, false}, // beyond the highest frequency
      {1499900000, 5, true, true},  // to it exactly
      {3512000, 3, true, true},
  };
  TransceiverLogic t;
  for (const Case& c : cases) {
    ASSERT_TRUE(put(c.at)) << c.at << " read " << rig.Frequency() << " status " << rig.ConnectionStatus();
    t.step = c.step;
    EXPECT_EQ(t.stepFrequency(rig, c.up), c.made) << c.at;
    // A made step moves by exactly StepHz; for example 3512000 plus 1000 is 3513000. A refused one
    // must leave the server where it was, so nothing off-limits reaches the rig.
    const long long expected = c.made ? c.at + (c.up ? 1 : -1) * StepHz(c.step) : c.at;
    // This reads the server, not the engine, so it checks what was actually sent.
    EXPECT_TRUE(WaitUntil([&] { return rigctld.frequency() == expected; })) << c.at;
  }

  // Ten steps faster than the rig answers: each one counts.
  ASSERT_TRUE(put(3512000));
  t.step = 3;
  // The ten steps of 1000 Hz are issued without waiting in between, so each must build on the one
  // before: 3512000 plus 10 × 1000 gives 3522000.
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(t.stepFrequency(rig, true));
  EXPECT_TRUE(WaitUntil([&] { return rig.Frequency() == 3522000; }));
  // The predicate is always false, so this simply waits the full time. A late or stale write
  // arriving in that window would show up in the server check that follows.
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(rigctld.frequency(), 3522000);
}

TEST(FrequenzRules, LoadFillsTheKhzFieldsAndQsoFrequencyFollowsThem) {
  SettingsFixture f;
  // The khz array is indexed 40 m, 80 m, 30 m, and each entry holds the three kHz digits of the
  // band's QRG. 7012345 becomes "012", and 10123456 becomes "123".
  f.settings.WriteText(QStringLiteral("Frequenz"), QStringLiteral("BQRG40"), QStringLiteral("7012345"));
  f.settings.WriteText(QStringLiteral("Frequenz"), QStringLiteral("BQRG80"), QStringLiteral("0"));
  f.settings.WriteText(QStringLiteral("Frequenz"), QStringLiteral("BQRG30"), QStringLiteral("10123456"));
  FrequenzLogic q;
  q.load(f.settings);
  EXPECT_EQ(q.QRG40, 7012345);
  // A stored 0 for 80 m lies outside the band, so the default 3500000 takes its place and its
  // field reads "500".
  EXPECT_EQ(q.QRG80, 3500000);
  EXPECT_EQ(q.khz, (std::array<QString, 3>{QStringLiteral("012"), QStringLiteral("500"), QStringLiteral("123")}));
  // qsoKhz adds the field to the band's whole MHz, and the hertz below a kHz are dropped: 7000 +
  // 12 = 7012.
  EXPECT_EQ(q.qsoKhz(0), 7012.0f);
  EXPECT_EQ(q.qsoKhz(2), 10123.0f);

  // Typing 050 into the 40 m field logs 7050 kHz but leaves QRG40 and what is stored.
  q.khz[0] = QStringLiteral("050");
  EXPECT_EQ(q.qsoKhz(0), 7050.0f);
  // Only the QRG values are saved, never the typed fields. That is why BQRG40 keeps 7012345, and
  // the 80 m default replaces the stored 0.
  q.save(f.settings);
  EXPECT_EQ(f.settings.ReadText(QStringLiteral("Frequenz"), QStringLiteral("BQRG40")), QStringLiteral("7012345"));
  EXPECT_EQ(f.settings.ReadText(QStringLiteral("Frequenz"), QStringLiteral("BQRG80")), QStringLiteral("3500000"));
}

TEST(FrequenzRules, RefreshSelectsTheBandAndTheMainWindowsMode) {
  struct Case {
    int hz;
    int mode;
    const char* display;
    const char* label;
    int band;
    std::optional<int> mainMode;
  };
  const Case cases[] = {
      {3512345, ModeLsb, "3.512.345", "LSB", 1, 0},
      {7001000, ModeCwL, "7.001.000", "CW", 0, 1},
      {10123456, ModeUsb, "10.123.456", "USB", 2, 0},
      {14200000, ModeUsb, "14.200.000", "USB", -1, 0},
      {7050000, ModeDigL, "7.050.000", "Digital_L", 0, std::nullopt},
      {7050000, ModeDigU, "7.050.000", "Digital_U", 0, std::nullopt},
      {7050000, ModeAm, "7.050.000", "AM", 0, std::nullopt},
      {7050000, ModeFm, "7.050.000", "FM", 0, std::nullopt},
      {7050000, 0, "7.050.000", "Other", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    FrequenzLogic q;
    // Starting every case on band 2 shows both outcomes: a contest-band reading moves selectedBand
    // away from 2, and any other reading leaves it there.
    q.selectedBand = 2;
    // The second member of RigReading is the reading's number, which the acceptance tests compare.
    // Only CW-L, LSB and USB give a main-window mode: SSB as 0, CW as 1.
    const FrequenzLogic::Refresh r = q.refresh(RigReading{c.hz, 1}, c.mode);
    EXPECT_EQ(r.display.toStdString(), c.display);
    EXPECT_EQ(r.modeLabel.toStdString(), c.label) << c.hz;
    EXPECT_EQ(r.band, c.band) << c.hz;
    EXPECT_EQ(r.mainMode, c.mainMode) << c.hz;
    if (c.band >= 0) {
      EXPECT_EQ(q.qrg(c.band), c.hz);
      EXPECT_EQ(q.selectedBand, c.band);
    } else {
      // 14.2 MHz changes no field, no QRG and no band option.
      EXPECT_EQ(q.khz, FrequenzLogic().khz);
      EXPECT_EQ(q.QRG40, 7000000);
      EXPECT_EQ(q.selectedBand, 2);
    }
  }
  FrequenzLogic q;
  // A refresh on 80 m fills khz[1]: 3512345 becomes "512" and logs as 3512 kHz.
  q.refresh(RigReading{3512345, 1}, ModeLsb);
  EXPECT_EQ(q.khz[1], QStringLiteral("512"));
  EXPECT_EQ(q.qsoKhz(1), 3512.0f);
  // Far beyond 32 bits: shown as it is, no band, no field.
  FrequenzLogic far;
  // 4302017296 is larger than 2^32 (4294967296). The MHz group widens to four digits, and it is
  // not truncated.
  const FrequenzLogic::Refresh r = far.refresh(RigReading{4302017296LL, 1}, ModeUsb);
  EXPECT_EQ(r.display, QStringLiteral("4302.017.296"));
  EXPECT_EQ(r.band, -1);
  EXPECT_EQ(far.khz, FrequenzLogic().khz);
  EXPECT_EQ(far.QRG40, 7000000);
  EXPECT_EQ(FormatRigFrequency(3000000000LL), QStringLiteral("3000.000.000"));
}

TEST(FrequenzRules, FreqAltAndSetModeOnTheDummyRig) {
  DummyRig d;
  struct Case {
    int band;
    int modex;
    int rigMode;
    int expectHz;
    int expectMode;
  };
  FrequenzLogic q;
  // QRG80 is set away from its default so that the 80 m cases show FreqALT uses the stored QRG.
  // The 40 m and 30 m cases go to their defaults, 7000000 and 10100000.
  q.QRG80 = 3512345;
  const Case cases[] = {
      {0, 0, ModeUsb, 7000000, ModeLsb},                                     // 40 m SSB, rig in USB: LSB
      {1, 0, ModeUsb, 3512345, ModeLsb},                                     // 80 m the same, at QRG80
      {2, 0, ModeLsb, 10100000, ModeUsb},                                    // 30 m SSB, rig in LSB: USB
      {2, 0, ModeUsb, 10100000, ModeUsb}, {0, 1, ModeUsb, 7000000, ModeUsb}, // CW leaves the mode
      {1, 0, ModeCwU, 3512345, ModeCwU},
  };
  for (const Case& c : cases) {
    // Each case starts at 14.2 MHz, outside all three bands, so any arrival at a band frequency
    // comes from FreqALT.
    d.set(14200000, c.rigMode);
    // modex 0 (SSB) picks LSB on 40 m and 80 m and USB on 30 m. modex 1 (CW) keeps whatever mode
    // the rig has, so USB stays USB and CW-U stays CW-U.
    q.FreqALT(d.rig, c.band, c.modex);
    EXPECT_TRUE(d.reports(c.expectHz, c.expectMode))
        << c.band << "/" << c.modex << " -> " << d.rig.Frequency() << " " << d.rig.RigMode();
  }

  // SetMode: SSB is LSB except on 30 m; CW is CW-U, also from CW-L.
  const std::tuple<int, int, int, int> modes[] = {
      {0, 0, ModeUsb, ModeLsb}, {2, 0, ModeLsb, ModeUsb}, {1, 1, ModeCwL, ModeCwU}, {0, 1, ModeUsb, ModeCwU}};
  for (const auto& [band, mode, before, after] : modes) {
    d.set(7010000, before);
    q.selectedBand = band;
    // SetMode takes its band from selectedBand and changes only the mode; the rig stays at 7010000
    // even when band 1 or 2 is selected.
    q.SetMode(d.rig, mode);
    EXPECT_TRUE(d.reports(7010000, after)) << band << "/" << mode;
  }
}

TEST(FrequenzRules, AcceptanceTakesTheLatestReading) {
  FrequenzLogic q;
  q.refresh(RigReading{3512345, 1}, ModeLsb);
  // The rig is already elsewhere on 80 m while its change was not shown yet:
  // the 80 m QSO carries the new frequency...
  EXPECT_EQ(q.acceptanceKhz(1, RigReading{3523000, 2}), 3523.0f);
  // ...and a QSO still typed on 40 m gets no 40 m frequency from before the rig
  // changed band (the band's default is logged).
  FrequenzLogic q2;
  q2.refresh(RigReading{7012000, 1}, ModeLsb);
  // The newer reading lies in another contest band than the QSO's, so the result is nullopt and
  // the band's default is logged.
  EXPECT_EQ(q2.acceptanceKhz(0, RigReading{3512345, 2}), std::nullopt);
  // Outside the contest bands, or without a rig, the field counts.
  FrequenzLogic q3;
  q3.refresh(RigReading{7012000, 1}, ModeLsb);
  EXPECT_EQ(q3.acceptanceKhz(0, RigReading{14200000, 2}), 7012.0f);
  EXPECT_EQ(q3.acceptanceKhz(0, std::nullopt), 7012.0f);
}

TEST(FrequenzRules, WhatTheOperatorTypedIsLoggedUntilTheRigMovesAfterIt) {
  struct Case {
    const char* what;
    // typed records the latest reading number at typing time. A later reading overrides the typed
    // digits only when its number is higher.
    unsigned long long latestAtTyping; // the rig's latest reading when 050 was typed
    RigReading atAcceptance;
    int band;
    std::optional<float> khz;
  };
  // Shown before typing: 7 044 000 Hz (reading 5).
  const Case cases[] = {
      {"the shown reading again", 5, {7044000, 5}, 0, 7050.0f},
      {"a reading not yet shown when typing", 6, {7046000, 6}, 0, 7050.0f},
      {"the rig moved after the typing", 5, {7012000, 7}, 0, 7012.0f},
      {"the rig went to 80 m after the typing", 5, {3512000, 7}, 0, std::nullopt},
      {"the rig went to 80 m before the typing", 6, {3512000, 6}, 0, 7050.0f},
      {"the rig left the contest bands", 5, {14200000, 7}, 0, 7050.0f},
  };
  for (const Case& c : cases) {
    FrequenzLogic q;
    q.refresh(RigReading{7044000, 5}, ModeLsb);
    q.typed(0, QStringLiteral("050"), c.latestAtTyping);
    EXPECT_EQ(q.acceptanceKhz(c.band, c.atAcceptance), c.khz) << c.what;
    // QRG40 changes only in the case where acceptance takes the rig's newer 40 m reading, 7012000.
    // In every other case it stays at the 7044000 shown before typing.
    EXPECT_EQ(q.QRG40, c.khz == 7012.0f ? 7012000 : 7044000) << c.what;
  }
  // A refresh with the same reading (the mode changed) leaves the field.
  FrequenzLogic q;
  q.refresh(RigReading{7044000, 5}, ModeLsb);
  q.typed(0, QStringLiteral("050"), 5);
  // The reading number is unchanged, so the refresh reports no band (-1) and the typed "050"
  // survives a mode change.
  const FrequenzLogic::Refresh r = q.refresh(RigReading{7044000, 5}, ModeCwU);
  EXPECT_EQ(r.band, -1);
  EXPECT_EQ(q.khz[0], QStringLiteral("050"));

  // A field without its three digits logs the band's default.
  for (const char* field : {"", "5", "75", "05"}) {
    FrequenzLogic e;
    e.typed(1, QLatin1String(field), 0);
    EXPECT_EQ(e.qsoKhz(1), std::nullopt) << field;
    EXPECT_EQ(e.acceptanceKhz(1, std::nullopt), std::nullopt) << field;
  }
}

TEST(FrequenzRules, BandMemoriesOutsideTheirBandAreTheDefaultsAtLoad) {
  SettingsFixture f;
  // Each stored value lies outside its band: a 3.5 MHz value for 40 m, 3.9 MHz for 80 m, and a
  // negative value for 30 m. Each is replaced by the band's default, and the fields match a fresh
  // object.
  f.settings.WriteText(QStringLiteral("Frequenz"), QStringLiteral("BQRG40"), QStringLiteral("3512000"));
  f.settings.WriteText(QStringLiteral("Frequenz"), QStringLiteral("BQRG80"), QStringLiteral("3900000"));
  f.settings.WriteText(QStringLiteral("Frequenz"), QStringLiteral("BQRG30"), QStringLiteral("-5"));
  FrequenzLogic q;
  q.load(f.settings);
  EXPECT_EQ(q.QRG40, 7000000);
  EXPECT_EQ(q.QRG80, 3500000);
  EXPECT_EQ(q.QRG30, 10100000);
  EXPECT_EQ(q.khz, FrequenzLogic().khz);
}

TEST(FrequenzRules, ABandChangeWithoutTheRigIsKeptOnlyForTheStartUp) {
  struct Case {
    const char* what;
    long long offeredAt;
    long long onlineAt;
    bool wasOnlineBefore;
    bool made;
  };
  const Case cases[] = {
      {"rig connecting at the window's start", 100, 800, false, true},
      {"rig comes only after the first seconds", 100, 6000, false, false},
      {"change made after the first seconds", 5200, 5300, false, false},
      {"rig was online already and was lost", 100, 800, true, false},
  };
  for (const Case& c : cases) {
    // offer holds a band change made without the rig. online() replays it at most once, and only
    // if the rig was not online earlier. The checked cases put the limit for both the offer and
    // the connection somewhere after 800 and before 5200.
    StartupFollow f;
    if (c.wasOnlineBefore)
      f.online(10);
    f.offer(1, 0, c.offeredAt);
    const auto change = f.online(c.onlineAt);
    EXPECT_EQ(change.has_value(), c.made) << c.what;
    if (change) {
      EXPECT_EQ(*change, std::make_pair(1, 0));
    }
    // After its first call, online() returns nothing for the same offer.
    EXPECT_FALSE(f.online(c.onlineAt + 10)) << c.what; // never replayed again
  }
  StartupFollow dropped;
  dropped.offer(1, 0, 100);
  // drop discards the pending offer, so a later online() has nothing to replay.
  dropped.drop();
  EXPECT_FALSE(dropped.online(200));
}

TEST(FrequenzRules, OfflineBlinksFortyTicksThenStaysRed) {
  StatusBlink b;
  b.setOnline(false);
  int ticks = 0;
  bool colours[2] = {false, false};
  // tick() returns true while blinking. The loop counts the ticks and records which colours
  // appeared.
  while (b.tick()) {
    ++ticks;
    colours[b.red() ? 1 : 0] = true;
  }
  EXPECT_EQ(ticks, 40);
  EXPECT_TRUE(colours[0] && colours[1]);
  EXPECT_FALSE(b.timerOn());
  EXPECT_TRUE(b.red());
  // Offline again: the counter does not start over...
  b.setOnline(false);
  EXPECT_FALSE(b.tick());
  // ...until the rig was online.
  b.setOnline(true);
  // Going online resets the counter to 0, so the next offline blinks again.
  EXPECT_EQ(b.counter(), 0);
  b.setOnline(false);
  EXPECT_TRUE(b.tick());
}

TEST(RigSettings, ConfigRoundTripAndModelList) {
  SettingsFixture f;
  // Rig 2 is written first, so reading rig 1 back proves that the two rigs' keys do not overwrite
  // each other.
  WriteRigConfig(f.settings, 2, {2, QStringLiteral("127.0.0.1:4532"), 0});
  WriteRigConfig(f.settings, 1, {1, QStringLiteral("/dev/ttyUSB0"), 9600});
  EXPECT_EQ(ReadRigConfig(f.settings, 1), (RigConfig{1, QStringLiteral("/dev/ttyUSB0"), 9600}));
  EXPECT_EQ(ReadRigConfig(f.settings, 2), (RigConfig{2, QStringLiteral("127.0.0.1:4532"), 0}));
  const QByteArray file = ReadBytes(f.settings.path());
  // The file uses a [HAMLIB] section and CRLF line endings, with keys named Rig<n>Speed and
  // Rig<n>Port.
  EXPECT_TRUE(file.contains("[HAMLIB]\r\n")) << file.toStdString();
  EXPECT_TRUE(file.contains("Rig1Speed=9600\r\n"));
  EXPECT_TRUE(file.contains("Rig2Port=127.0.0.1:4532\r\n"));

  const std::vector<RigModelInfo> models = RigModels();
  EXPECT_GT(models.size(), 100u);
  const auto dummy = FilterRigModels(models, QStringLiteral("dummy"));
  ASSERT_FALSE(dummy.empty());
  EXPECT_TRUE(std::any_of(dummy.begin(), dummy.end(), [](const RigModelInfo& m) { return m.model == 1; }));
  EXPECT_EQ(FilterRigModels(models, QStringLiteral("net rigctl")).size(), 1u);

  // An empty speed text with model 1 passes with no message. A non-numeric speed and an unknown
  // model number each return their own message.
  EXPECT_EQ(CheckRigConfig({1, {}, 0}, QStringLiteral("")), QString());
  EXPECT_EQ(CheckRigConfig({1, {}, 0}, QStringLiteral("96x0")),
            QStringLiteral("Ungültige Geschwindigkeit eingegeben!"));
  EXPECT_EQ(CheckRigConfig({999999, {}, 0}, QString()), QStringLiteral("Dieses Transceiver-Modell gibt es nicht!"));
}

} // namespace
