#pragma once

#include "core/textfile.h"
#include "scoring/districtlist.h"
#include "session/session.h"

#include <QMainWindow>

class QPainter;

namespace vk {

// The A4 page of the district list in millimetres.
inline constexpr double kA4WidthMm = 210;
inline constexpr double kA4HeightMm = 297;

// Paints the district list page with its top left corner at the painter's
// origin, in millimetres of the painter's device.
void PaintDistrictList(QPainter& painter, const std::vector<DistrictListLine>& lines);

// The district list "Bezirke Liste": the A4 page with all districts in a
// scrollable area, printable from its menu "&Datei".
class BezirkeListe : public QMainWindow {
  Q_OBJECT

public:
  explicit BezirkeListe(Session& session, QWidget* parent = nullptr);

  // "&Drucken": asks, then prints the page (or writes it as a PDF).
  void printList();
  // The page as the window shows it.
  QImage pageImage() const;

  void setOpenFile(OpenFileFn open) { m_open = std::move(open); }

private:
  Session& m_s;
  std::vector<DistrictListLine> m_lines;
  QWidget* m_page = nullptr;
  OpenFileFn m_open;
};

} // namespace vk
