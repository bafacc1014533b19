/*
 * Builds the ADIF import dialog and keeps it in step with an AdifImportFlow, which holds the
 * mapping, the chosen file and the preview rows. Every button first copies the fourteen mapping
 * lists into the flow through readCombos, so the flow works on what the user sees. It then calls
 * the flow and shows the flow's state again through showMapping and showPreview. The lists are
 * stored in m_combos by mapping index but laid out on screen in kScreenOrder. When the flow
 * reports records taken, the logChanged callback runs.
 */
#include "exchange/ui/adifimportwindow.h"

#include "core/ui/desktop.h"
#include "session/session.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vk {

namespace {

// The lists from top to bottom.
constexpr std::array<int, kAdifMappingCount> kScreenOrder = {
    kMapCall, kMapBand, kMapBezirk, kMapDatum,  kMapZeit,  kMapRstGeg,   kMapRstErh,
    kMapQsl,  kMapMode, kMapDupe,   kMapOpCall, kMapNotiz, kMapFrequenz, kMapMyBezirk};

} // namespace

ADIFImport::ADIFImport(Session& session, std::function<void()> logChanged, QWidget* parent)
    : QDialog(parent), m_s(session), m_flow(session), m_logChanged(std::move(logChanged)) {
  setObjectName(QStringLiteral("ADIFImport"));
  setWindowTitle(QStringLiteral("ADIF-Import"));
  // build must run first, because showMapping and showPreview fill the widgets it creates.
  build();
  showMapping();
  showPreview();
}

void ADIFImport::build() {
  auto* root = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  root->addLayout(left);

  auto* fileRow = new QHBoxLayout;
  auto* load = new QPushButton(QStringLiteral("ADIF-Datei laden..."), this);
  load->setObjectName(QStringLiteral("Command1"));
  connect(load, &QPushButton::clicked, this, &ADIFImport::loadFile);
  fileRow->addWidget(load);
  m_view = new QPushButton(QStringLiteral("ADIF-Datei ansehen"), this);
  m_view->setObjectName(QStringLiteral("Command11"));
  connect(m_view, &QPushButton::clicked, this, &ADIFImport::viewFile);
  fileRow->addWidget(m_view);
  left->addLayout(fileRow);
  m_file = new QLineEdit(this);
  m_file->setObjectName(QStringLiteral("Text1"));
  m_file->setReadOnly(true);
  m_file->setToolTip(QStringLiteral("Zu importierende ADIF-Datei"));
  m_file->setMinimumWidth(360);
  // The event filter turns a click in the read-only file box into loadFile.
  m_file->installEventFilter(this);
  left->addWidget(m_file);

  auto* frame = new QGroupBox(QStringLiteral("ADIF-Zuordnunen"), this);
  auto* grid = new QGridLayout(frame);
  for (int row = 0; row < kAdifMappingCount; ++row) {
    // Rows follow the screen order, but each list is stored and named by its mapping index, so a
    // lookup by name and m_combos find the same list.
    const int index = kScreenOrder[size_t(row)];
    auto* label = new QLabel(AdifMappingLabel(index), frame);
    auto* combo = new QComboBox(frame);
    combo->setObjectName(QStringLiteral("Combo1_%1").arg(index));
    // The list is editable so that a field name that was not offered can be typed; NoInsert keeps
    // typed names out of the item list.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(180);
    label->setBuddy(combo);
    if (index == kMapMyBezirk) {
      label->setToolTip(QStringLiteral("Eigener Bezikr"));
      combo->setToolTip(QStringLiteral("Eigener Bezikr"));
    }
    // Leaving a list turns its text to upper case without surrounding blanks.
    connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [combo] {
      const QString t = NormaliseMappingText(combo->currentText());
      if (t != combo->currentText())
        combo->setEditText(t);
    });
    m_combos[size_t(index)] = combo;
    grid->addWidget(label, row, 0);
    grid->addWidget(combo, row, 1);
  }
  left->addWidget(frame);

  auto* templates = new QHBoxLayout;
  for (int n = 1; n <= 4; ++n) {
    auto* box = new QGroupBox(QStringLiteral("Vorlage%1").arg(n), this);
    auto* row = new QHBoxLayout(box);
    auto* l = new QPushButton(QStringLiteral("L"), box);
    l->setObjectName(QStringLiteral("Load%1").arg(n));
    l->setToolTip(QStringLiteral("ADIF-Einstellungen %1 laden").arg(n));
    l->setFixedWidth(28);
    auto* s = new QPushButton(QStringLiteral("S"), box);
    s->setObjectName(QStringLiteral("Save%1").arg(n));
    s->setToolTip(QStringLiteral("Speichert die aktuellen ADIF-Einstellungen"));
    s->setFixedWidth(28);
    connect(l, &QPushButton::clicked, this, [this, n] { loadTemplate(n); });
    connect(s, &QPushButton::clicked, this, [this, n] { saveTemplate(n); });
    row->addWidget(l);
    row->addWidget(s);
    templates->addWidget(box);
  }
  left->addLayout(templates);

  auto* start = new QPushButton(QStringLiteral("Import &STARTEN"), this);
  start->setObjectName(QStringLiteral("Command10"));
  connect(start, &QPushButton::clicked, this, &ADIFImport::startImport);
  left->addWidget(start);
  left->addStretch();
  // Enter in a list or the file box presses no button.
  for (QPushButton* b : findChildren<QPushButton*>())
    b->setAutoDefault(false);

  // Column 0 of the preview holds the error text; the remaining columns hold the record's fields
  // in file order.
  const QStringList header = AdifImportFlow::PreviewHeader();
  m_preview = new QTableWidget(0, int(header.size()), this);
  m_preview->setObjectName(QStringLiteral("MSFlexGrid1"));
  m_preview->setHorizontalHeaderLabels(header);
  m_preview->verticalHeader()->hide();
  m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_preview->setMinimumSize(640, 480);
  root->addWidget(m_preview, 1);
}

void ADIFImport::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The window asks for a file as soon as it is open.
  if (!m_askedOnShow) {
    m_askedOnShow = true;
    // The zero timer opens the file box after the window has appeared rather than inside
    // showEvent; the flag stops a later re-show from asking again.
    QTimer::singleShot(0, this, &ADIFImport::loadFile);
  }
}

bool ADIFImport::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_file && e->type() == QEvent::MouseButtonRelease) {
    loadFile();
    // Returning true consumes the release, so nothing else handles it.
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void ADIFImport::readCombos() {
  for (int i = 0; i < kAdifMappingCount; ++i)
    m_flow.mapping[size_t(i)] = NormaliseMappingText(m_combos[size_t(i)]->currentText());
}

void ADIFImport::showMapping() {
  const QStringList& offered = m_flow.offeredNames();
  for (int i = 0; i < kAdifMappingCount; ++i) {
    QComboBox* c = m_combos[size_t(i)];
    // Signals are blocked while items and text are set, so filling the lists does not fire their
    // handlers.
    const QSignalBlocker block(c);
    // New names are added below the ones a file loaded before offered.
    for (qsizetype k = c->count(); k < offered.size(); ++k)
      c->addItem(offered[k]);
    c->setEditText(m_flow.mapping[size_t(i)]);
  }
  m_file->setText(m_flow.file());
  // Viewing is enabled only once a file has been chosen.
  m_view->setEnabled(!m_flow.file().isEmpty());
}

void ADIFImport::showPreview() {
  // Setting zero rows first drops all the old items before the new count is set.
  m_preview->setRowCount(0);
  const auto& rows = m_flow.preview();
  m_preview->setRowCount(int(rows.size()));
  const int columns = m_preview->columnCount();
  for (int r = 0; r < int(rows.size()); ++r) {
    auto* error = new QTableWidgetItem(rows[size_t(r)].error);
    // Red: not taken; yellow: taken with a warning.
    error->setBackground(rows[size_t(r)].taken ? QColor(255, 255, 0) : QColor(255, 0, 0));
    m_preview->setItem(r, 0, error);
    const AdifFields& fields = rows[size_t(r)].fields;
    // The c - 1 offset skips the error column. A record with fewer fields than columns leaves the
    // remaining cells empty; fields beyond the header are not shown.
    for (int c = 1; c < columns && size_t(c - 1) < fields.size(); ++c)
      m_preview->setItem(r, c, new QTableWidgetItem(fields[size_t(c - 1)].value));
  }
  m_preview->resizeColumnsToContents();
}

void ADIFImport::loadFile() {
  // The mapping is read before loading, so the flow holds the current choices; showMapping then
  // shows the new file and any names it offers.
  readCombos();
  m_flow.loadFile();
  showMapping();
}

void ADIFImport::startImport() {
  readCombos();
  // The old preview is emptied before the flow runs; the callback passed to start lets the flow
  // show the preview while it is still working.
  m_preview->setRowCount(0);
  const AdifImportFlow::StartResult r = m_flow.start([this] { showPreview(); });
  showMapping();
  showPreview();
  // A negative focusMapping means no list needs attention; otherwise it is the mapping index of
  // the list to focus.
  if (r.focusMapping >= 0)
    m_combos[size_t(r.focusMapping)]->setFocus();
  // The callback is checked because logChanged may be empty.
  if (r.taken && m_logChanged)
    m_logChanged();
}

void ADIFImport::viewFile() { m_flow.viewFile(&OpenWithDesktop); }

void ADIFImport::saveTemplate(int n) {
  readCombos();
  m_flow.saveTemplate(n);
}

void ADIFImport::loadTemplate(int n) {
  readCombos();
  // The lists are redrawn only when the flow reports that the template was loaded.
  if (m_flow.loadTemplate(n))
    showMapping();
}

void RunAdifImport(Session& session, QWidget* parent, const std::function<void()>& logChanged) {
  // The window lives on the stack for the length of exec, so its flow and mapping state end when
  // the window closes.
  ADIFImport w(session, logChanged, parent);
  w.exec();
}

} // namespace vk
