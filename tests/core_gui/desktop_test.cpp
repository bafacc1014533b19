#include "core/ui/desktop.h"
#include "support/fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Puts a stand-in for xdg-mime (or none) first in PATH for one test.
class FakeXdgMime {
public:
  explicit FakeXdgMime(const QByteArray* script) : m_oldPath(qgetenv("PATH")) {
    if (script) {
      const QString path = m_dir.write(QStringLiteral("xdg-mime"), *script);
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Without a stand-in the folder alone is the PATH: no xdg-mime at all.
    qputenv("PATH", script ? QFile::encodeName(m_dir.path()) + ':' + m_oldPath : QFile::encodeName(m_dir.path()));
  }
  ~FakeXdgMime() { qputenv("PATH", m_oldPath); }

private:
  TempFolder m_dir;
  QByteArray m_oldPath;
};

} // namespace

TEST(Desktop, APdfViewerIsWhatXdgMimeNamesForPdf) {
  struct Case {
    const char* what;
    std::optional<QByteArray> script;
    bool viewer;
  };
  const Case cases[] = {
      {"a viewer is named",
       "#!/bin/sh\n[ \"$*\" = 'query default application/pdf' ] && echo org.gnome.Evince.desktop\n", true},
      {"nothing is named", "#!/bin/sh\necho\n", false},
      {"xdg-mime fails", "#!/bin/sh\nexit 4\n", false},
      {"no xdg-mime", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeXdgMime fake(c.script ? &*c.script : nullptr);
    EXPECT_EQ(HasPdfViewer(), c.viewer);
    EXPECT_EQ(bool(DesktopPdfViewer()), c.viewer);
  }
}
