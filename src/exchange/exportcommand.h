#pragma once

#include "core/prompter.h"
#include "core/textfile.h"
#include "session/session.h"
#include "core/programinfo.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vk {


// "Keine Logeinträge vorhanden zu exportieren!"
QString NoEntriesText();

// The target name: a name not ending in ".log" / ".adi" (any case) gets ".LOG" / ".ADI".
QString CabrilloFileName(const QString& chosen);
QString AdifFileName(const QString& chosen);

// The claimed score: the final sum the result window shows.
double ClaimedScore(const Session& s);

// The Cabrillo text of the open log, rows in the given grid order (also what a
// submission sends).
QStringList SessionCabrilloLines(const Session& s, const std::vector<int>& displayOrder,
                                 const ProgramInfo& program = ProgramInfo::Current());

// The command "&Cabrillo-Datei erzeugen": asks for the target file, writes the
// text and offers to open it. `displayOrder` holds the record indices of the
// grid's rows in the order it shows them. Returns the path written, or an empty
// text when nothing was written.
QString ExportCabrilloFile(Session& s, const std::vector<int>& displayOrder, const OpenFileFn& open,
                           const ProgramInfo& program = ProgramInfo::Current());

// The command "&ADIF-Datei erzeugen", the same way.
QString ExportAdifFile(Session& s, const std::vector<int>& displayOrder, const OpenFileFn& open,
                       const ProgramInfo& program = ProgramInfo::Current());


} // namespace vk
