#pragma once

// The real main window on a temporary data folder holding one log "t.VKDRZ",
// with the subsystems a test attaches. Window tests of the subsystems that plug
// into the main window start from here.
#include "core/logfile.h"
#include "entry/ui/hauptform.h"
#include "session/session.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace vk::test {

struct MainWindowFixture : ::testing::Test {
  TempFolder home;
  ScriptedPrompter prompter;
  FakeClock clock;
  Session s{prompter, clock};
  HauptForm::Services services;
  std::unique_ptr<HauptForm> form;

  explicit MainWindowFixture(const QDateTime& now = QDateTime(QDate(2026, 5, 1), QTime(6, 0))) : clock(now) {
    s.setProgramPath(QStringLiteral("/opt/VelkaKDRZ/VelkaKDRZ"), home.path());
    QDir().mkpath(s.folders.logsFolder);
    QFile::copy(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), s.folders.districtFile());
    setting(QStringLiteral("ZeitPM"), QStringLiteral("12"));
    services.chooseLog = [](HauptForm&) { return std::optional<QString>(QStringLiteral("t.VKDRZ")); };
  }

  // A key of the section "Einstellungen" (band, mode, ...), before start().
  void setting(const QString& key, const QString& value) {
    s.settings.WriteText(QStringLiteral("Einstellungen"), key, value);
  }

  // Writes "t.VKDRZ" for operator OE3ABC with these QSOs.
  void writeLog(std::vector<QsoRecord> records = {}, const QString& myDistrict = {}) {
    LogStore log;
    log.Header = Header(QStringLiteral("OE3ABC"));
    if (!myDistrict.isEmpty())
      log.Header.MyBz = myDistrict;
    log.Records = std::move(records);
    home.writeText(QStringLiteral("VelkaKDRZ/Logs/t.VKDRZ"), BuildLogText(log, true));
  }

  // Starts the main window with these subsystems attached, as the program does.
  void startWith(std::initializer_list<MainWindowExtension*> extensions, bool activate = true) {
    form = std::make_unique<HauptForm>(s, services);
    for (MainWindowExtension* e : extensions)
      form->attach(*e);
    ASSERT_TRUE(form->startUp());
    if (activate)
      QApplication::setActiveWindow(form.get());
  }
};

} // namespace vk::test
