#pragma once

#include "core/textfile.h"
#include "net/http.h"
#include "net/submission.h"
#include "session/ui/mainwindowhost.h"

#include <memory>

namespace vk {

// The submission commands in the main window: "Aktuelles Log ein&senden",
// "Ca&brillo-Datei einsenden", "Verbindungs&test zum Log-Server",
// "Eingesendete Logs Anzeigen", the automatic submission of the countdown and
// of the exit, and the status panel while a submission runs; and in "&Hilfe"
// the contest rules page ("&Regeln") and the about window ("&Info") with its mail
// to the author, whose addresses come from the same settings.
class NetExtension final : public MainWindowExtension {
public:
  // Folders and addresses open on the desktop unless other openers are given.
  explicit NetExtension(HttpTimeouts timeouts = {}, OpenFileFn openFolder = {}, OpenFileFn openUrl = {});
  ~NetExtension() override;

  void attach(MainWindowHost& host) override;

  // The commands' logic (after attach).
  LogSubmission* submission() const { return m_submission.get(); }

private:
  HttpTimeouts m_timeouts;
  OpenFileFn m_openFolder;
  OpenFileFn m_openUrl;
  std::unique_ptr<LogSubmission> m_submission;
};

} // namespace vk
