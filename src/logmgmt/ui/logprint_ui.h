#pragma once

#include "core/textfile.h"
#include "core/ui/printing.h"
#include "logmgmt/logprint.h"
#include "session/session.h"

#include <vector>

class QPainter;
class QPrinter;

namespace vk {

// Paints the printed log: Liberation Mono bold 8 pt, the page header on every
// page, a new page when the next line would not fit.
void PaintLogListing(QPainter& painter, QPrinter& printer, const std::vector<LogPrintRow>& rows,
                     const QString& ownDistrict);

// The print rows of the records in `order` (record indices, as the log grid
// shows them).
std::vector<LogPrintRow> LogPrintRows(const LogStore& store, const std::vector<int>& order);

// "Log &Drucken": the listing of the open log in the grid's order on the
// default printer (or, without one, as a PDF in "Tmp" opened with the
// desktop's viewer).
PrintOutcome LogDrucken(Session& s, const std::vector<int>& displayOrder, const OpenFileFn& open);

class MainWindowHost;
// Binds "Log &Drucken" (menu "&Datei") to the main window.
void AttachLogPrinting(MainWindowHost& host);

} // namespace vk
