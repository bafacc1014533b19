/*
 * Helpers for writing text exports. They encode lines as Windows-1252 with CR LF, add a missing
 * extension, collect distinct calls and build the confirmation text. WriteTextAndOffer refuses a
 * path that is a log, builds and writes the bytes inside RunStep while the busy pointer shows, and
 * then asks whether to open the file.
 */
#include "core/textfile.h"

#include "core/codepage.h"
#include "core/errorbox.h"
#include "core/logfile.h"

namespace vk {

QByteArray TextFileBytes(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) {
    text += line;
    text += QStringLiteral("\r\n");
  }
  return ToCp1252(text);
}

QString WithExtension(const QString& chosen, const QString& extension, const QString& appended) {
  // For example, "x.Log" with ".log" stays as it is, while "x.txt" becomes "x.txt.LOG".
  if (chosen.endsWith(extension, Qt::CaseInsensitive))
    return chosen;
  return chosen + appended;
}

void AddDistinctCall(QStringList& calls, const QString& call) {
  if (!call.isEmpty() && !calls.contains(call))
    calls << call;
}

QString SavedFileQuestion(const QString& path) {
  return QStringLiteral("Datei gespeichert unter\n") + path +
         QStringLiteral("\n\nSoll die Datei im Editor geöffnet werden?");
}

bool WriteTextAndOffer(Prompter& prompter, const QString& path, const std::function<QStringList()>& build,
                       const OpenFileFn& open) {
  // A save dialog may point at a log that is open or being read: it stays.
  if (const std::optional<QString> why = LogTargetReason(path)) {
    prompter.message(TargetIsLogText(path, *why), Icon::Critical, Buttons::Ok);
    return false;
  }
  {
    BusyPointer busy(prompter);
    QByteArray bytes;
    // Building runs inside RunStep too, so an error while collecting the lines shows the common
    // error box and writes nothing.
    if (!RunStep(prompter, [&] { bytes = TextFileBytes(build()); }))
      return false;
    if (!RunStep(prompter, [&] { SaveFileAtomically(path, bytes); }))
      return false;
  }
  // The question is asked in every case, but the file is opened only on Yes and only when an open
  // function was given.
  if (prompter.message(SavedFileQuestion(path), Icon::Question, Buttons::YesNo) == Answer::Yes && open)
    open(path);
  return true;
}

} // namespace vk
