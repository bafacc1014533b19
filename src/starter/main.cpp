// VKDRZStarter: puts the logging program into the per-user folder when it is
// not there yet and starts it. It opens no window of its own; only an error
// message needs the display, so the application object is made for that alone.
#include "core/datafolder.h"
#include "core/ui/qtprompter.h"
#include "starter/starter.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>
#include <memory>

using namespace vk;

namespace {

class StarterPrompter final : public HeadlessPrompter {
public:
  StarterPrompter(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

  Answer message(const QString& text, Icon icon, Buttons buttons, DefaultButton defaultButton,
                 const QString& title) override {
    std::fprintf(stderr, "%s\n", qUtf8Printable(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    if (!ensureApp())
      return buttons == Buttons::RetryCancel ? Answer::Cancel : Answer::Ok;
    return m_qt.message(text, icon, buttons, defaultButton, title);
  }

private:
  // False when there is no screen to show a box on (the text went to stderr).
  bool ensureApp() {
    if (!m_app) {
      m_app = std::make_unique<QApplication>(m_argc, m_argv);
      InstallGermanTranslation();
    }
    return QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
  }

  int& m_argc;
  char** m_argv;
  std::unique_ptr<QApplication> m_app;
  QtPrompter m_qt{QStringLiteral("VelkaKDRZ Starter")};
};

} // namespace

int main(int argc, char** argv) {
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  const StarterPaths paths =
      StarterPaths::For(self.isEmpty() ? QString::fromLocal8Bit(argv[0]) : self, DataFolderPath(true));
  StarterPrompter prompter(argc, argv);
  return RunStarter(paths, prompter, [](const QString& program, const QString& folder) {
    return QProcess::startDetached(program, {}, folder);
  });
}
