/*
 * Runs the window for the additional backup: a volume list, a folder tree over a read-only file
 * system model, the chosen folder and an on switch. The window keeps no rules of its own; the
 * switch, folder choice, new folder and OK all go through BackupSettingsLogic, and the widgets
 * show what it returns. showVolume roots the tree at a volume, and openFolder moves the tree to a
 * folder, switching volume first when the folder lies outside the current root.
 */
#include "logmgmt/ui/sicherneinstellungen.h"

#include "core/errorbox.h"
#include "session/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace vk {

SichernEinstellungen::SichernEinstellungen(Session& session, QWidget* parent)
    : QDialog(parent), m_s(session), m_logic(session) {
  setObjectName(QStringLiteral("SichernEinstellungen"));
  setWindowTitle(QStringLiteral("Zusätzliches Sichern Einstellungen"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  build();
  m_logic.load();
  // The toggled signal is already connected in build, so setting the box hands the loaded value
  // back to the logic.
  m_on->setChecked(m_logic.switchedOn());
  fillVolumes();
  const QString stored = m_logic.folder();
  if (!stored.isEmpty()) {
    // The tree is rooted at the stored folder's volume before the folder is selected; selecting it
    // fires onFolderChanged, which passes it to the logic again.
    showVolume(QStorageInfo(stored).rootPath());
    openFolder(stored);
  } else {
    // Nothing chosen yet: show the home folder without choosing it.
    showVolume(QStorageInfo(QDir::homePath()).rootPath());
    const QModelIndex home = m_model->index(QDir::homePath());
    m_tree->expand(home);
    m_tree->scrollTo(home, QAbstractItemView::PositionAtTop);
  }
  // Set from the logic after the tree moved, since selecting a folder passes through chooseFolder.
  m_folder->setText(m_logic.folder());
}

void SichernEinstellungen::build() {
  auto* root = new QVBoxLayout(this);
  root->setSizeConstraint(QLayout::SetFixedSize);
  root->addWidget(new QLabel(QStringLiteral("Sicherungslaufwerk"), this));
  m_volumes = new QComboBox(this);
  m_volumes->setObjectName(QStringLiteral("Drive1"));
  root->addWidget(m_volumes);
  root->addWidget(new QLabel(QStringLiteral("Sicherungsordner"), this));

  m_model = new QFileSystemModel(this);
  // Only folders are listed, without "." and "..", and the tree cannot rename or move them.
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  m_model->setReadOnly(true);
  m_tree = new QTreeView(this);
  m_tree->setObjectName(QStringLiteral("Dir1"));
  m_tree->setModel(m_model);
  // Every column after the name (size, type, date) is hidden.
  for (int c = 1; c < m_model->columnCount(); ++c)
    m_tree->hideColumn(c);
  m_tree->header()->hide();
  m_tree->setFixedSize(380, 260);
  root->addWidget(m_tree);

  auto* newFolder = new QPushButton(QStringLiteral("&Neuer Ordner"), this);
  newFolder->setObjectName(QStringLiteral("NewFolder"));
  root->addWidget(newFolder, 0, Qt::AlignLeft);
  root->addWidget(new QLabel(QStringLiteral("Ordner in den gesichert wird"), this));
  m_folder = new QLineEdit(this);
  m_folder->setObjectName(QStringLiteral("Text1"));
  m_folder->setReadOnly(true);
  root->addWidget(m_folder);
  m_on = new QCheckBox(QStringLiteral("Zusätzliches &Sichern EIN"), this);
  m_on->setObjectName(QStringLiteral("Check1"));
  root->addWidget(m_on);

  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
  cancel->setObjectName(QStringLiteral("Cancel"));
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName(QStringLiteral("Ok"));
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  root->addLayout(buttons);
  for (QPushButton* b : findChildren<QPushButton*>())
    b->setAutoDefault(false);

  // activated fires only on a user's choice, not on setCurrentIndex in showVolume, so the two
  // never call each other.
  connect(m_volumes, &QComboBox::activated, this, [this](int i) { showVolume(m_volumes->itemData(i).toString()); });
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &SichernEinstellungen::onFolderChanged);
  connect(newFolder, &QPushButton::clicked, this, &SichernEinstellungen::onNewFolder);
  connect(m_on, &QCheckBox::toggled, this, [this](bool on) { m_logic.setSwitchedOn(on); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, &SichernEinstellungen::onOk);
}

void SichernEinstellungen::fillVolumes() {
  m_volumes->clear();
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid())
      continue;
    // A named volume is listed as "root [name]"; the item data is always the bare root path, which
    // showVolume and findData use.
    const QString label = v.name().isEmpty() ? v.rootPath() : v.rootPath() + QStringLiteral(" [") + v.name() + ']';
    m_volumes->addItem(label, v.rootPath());
  }
  // "/" is put first when no mounted volume reported it, so showVolume's fallback root is always
  // in the list.
  if (m_volumes->findData(QStringLiteral("/")) < 0)
    m_volumes->insertItem(0, QStringLiteral("/"), QStringLiteral("/"));
}

void SichernEinstellungen::showVolume(const QString& rootPath) {
  const QString root = rootPath.isEmpty() ? QStringLiteral("/") : rootPath;
  // Asks again until the volume is ready or ShowErrorBox returns false; then the volume list is
  // reloaded and the tree keeps its old root.
  for (;;) {
    if (QStorageInfo(root).isReady())
      break;
    if (!ShowErrorBox(*m_s.prompter, QStringLiteral("Das Laufwerk %1 ist nicht bereit.").arg(root))) {
      fillVolumes();
      return;
    }
  }
  const int i = m_volumes->findData(root);
  if (i >= 0)
    m_volumes->setCurrentIndex(i);
  // The model starts at that path and its index becomes the tree's top.
  m_tree->setRootIndex(m_model->setRootPath(root));
}

void SichernEinstellungen::openFolder(const QString& path) {
  const QString volume = QStorageInfo(path).rootPath();
  // The volume is switched only when the path lies outside the current root: with root "/" any
  // absolute path already starts with it, so nothing changes.
  if (!volume.isEmpty() && m_model->rootPath() != volume && !path.startsWith(m_model->rootPath()))
    showVolume(volume);
  // A folder the model cannot find gives an invalid index, and the tree stays where it is.
  const QModelIndex index = m_model->index(BackupSettingsLogic::Normalised(path));
  if (!index.isValid())
    return;
  m_tree->setCurrentIndex(index);
  m_tree->scrollTo(index);
  m_tree->expand(index);
}

QString SichernEinstellungen::currentFolder() const {
  const QModelIndex i = m_tree->currentIndex();
  return i.isValid() ? m_model->filePath(i) : QString();
}

void SichernEinstellungen::onFolderChanged() {
  const QString path = currentFolder();
  if (path.isEmpty())
    return;
  // A returned folder means the choice was refused and the tree goes back to it; otherwise the
  // logic took the new folder and the text field shows it.
  if (const std::optional<QString> back = m_logic.chooseFolder(path)) {
    openFolder(*back);
    // A click selects its row after it made it current; once the click is
    // handled the tree is moved again, so the refused folder is not left
    // highlighted.
    QMetaObject::invokeMethod(
        this, [this, folder = *back] { openFolder(folder); }, Qt::QueuedConnection);
    return;
  }
  m_folder->setText(m_logic.folder());
}

void SichernEinstellungen::onNewFolder() {
  // The logic creates the folder under the current tree folder; when it returns none, the tree is
  // not moved.
  if (const std::optional<QString> created = m_logic.newFolder(currentFolder()))
    openFolder(*created);
}

void SichernEinstellungen::onOk() {
  // The window closes only when the logic accepts OK; otherwise it stays open.
  if (m_logic.ok())
    accept();
}

bool RunSichernEinstellungen(Session& session, QWidget* parent) {
  SichernEinstellungen w(session, parent);
  // True only when OK accepted the window; Cancel and the close button give false.
  return w.exec() == QDialog::Accepted;
}

} // namespace vk
