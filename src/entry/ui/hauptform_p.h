#pragma once

// Constants shared by the files of the main window.

#include <QColor>
#include <QFont>
#include <QString>

namespace vk::hauptform {

inline const QColor kFocusColour(0, 255, 255);
inline const QColor kLockedColour(192, 192, 192);
inline const QColor kManualColour(128, 255, 128);
inline const QString kSettings = QStringLiteral("Einstellungen");
inline const QString kPositions = QStringLiteral("FensterPos");

// Heights of the entry panel in twips.
constexpr int kEntryPanelShort = 540;
constexpr int kEntryPanelTall = 1080;

inline QFont FieldFont() {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSize(13);
  return f;
}

} // namespace vk::hauptform
