// vkdrz edit: changes one QSO as the window "Logeintrag Bearbeiten..." does.
#include "logmgmt/editentry.h"
#include "tool/toolsession.h"

#include <array>

namespace vk::tool {
namespace {

// value points at the EditValues member that receives the field's accepted text.
struct EditOption {
  const char* name;
  EditField field;
  QString EditValues::*value;
};

// The options that are typed into a field of the window.
const std::array<EditOption, 9>& TypedOptions() {
  // The table is built once, on the first call, and both the option set and the typing loop read
  // it in this order.
  static const std::array<EditOption, 9> options = {{
      {"--call", EditField::Call, &EditValues::call},
      {"--time", EditField::Time, &EditValues::time},
      {"--date", EditField::Date, &EditValues::date},
      {"--rsts", EditField::RstSent, &EditValues::rstSent},
      {"--rstr", EditField::RstRcvd, &EditValues::rstRcvd},
      {"--district", EditField::District, &EditValues::district},
      {"--note", EditField::Note, &EditValues::note},
      {"--op", EditField::OpCall, &EditValues::opCall},
      {"--khz", EditField::Khz, &EditValues::khz},
  }};
  return options;
}

// Returns the usage code, so a caller can print the error and exit in one step.
int BadValue(const QString& option, const QString& value) {
  PrintErr(QStringLiteral("Ungültiger Wert für %1: %2").arg(option, value));
  return kExitUsage;
}

// The QSO must exist and must not be deleted. The values OpenEdit returns are the starting point
// that the options overwrite.
int Edit(const QStringList& argv, ToolContext& ctx) {
  QSet<QString> withValue = {QStringLiteral("--band"), QStringLiteral("--mode"), QStringLiteral("--qsl"),
                             QStringLiteral("--districts")};
  for (const EditOption& o : TypedOptions())
    withValue.insert(QString::fromLatin1(o.name));
  const auto a = ParseToolArgs(argv, withValue, {}, 2, 2);
  if (!a)
    return Usage();
  const auto qso = QsoNumberArg(a->positional[1]);
  if (!qso)
    return Usage();

  ToolSession t(ctx);
  if (!t.open(a->positional[0], a->districts(), ctx))
    return ctx.loadFailure;
  Session& s = t.session;
  if (size_t(*qso) >= s.store.Records.size() || s.store.Records[size_t(*qso)].Status == kStatusDeleted) {
    PrintNoSuchQso(a->positional[1]);
    return kExitRefused;
  }
  std::optional<EditValues> v = OpenEdit(s, *qso);
  if (!v)
    return kExitRefused;

  // Options not given keep the QSO's values; a given one replaces the field's
  // text as if typed into the emptied field.
  for (const EditOption& o : TypedOptions()) {
    const QString name = QString::fromLatin1(o.name);
    if (!a->has(name))
      continue;
    // A text the field refuses ends the command with a usage error before SaveEdit runs, so the
    // log stays unchanged.
    const auto typed = TypeIntoEditField(o.field, a->value(name), s.seps);
    if (!typed)
      return BadValue(name, a->value(name));
    (*v).*(o.value) = *typed;
  }
  if (a->has(QStringLiteral("--band"))) {
    const QString band = a->value(QStringLiteral("--band"));
    // The band is given as a bare number and stored with an "m". For example, "80" becomes "80m",
    // while "80m" itself is refused.
    if (band != QLatin1String("40") && band != QLatin1String("80") && band != QLatin1String("30"))
      return BadValue(QStringLiteral("--band"), band);
    v->bandText = band + QLatin1Char('m');
    // Choosing a band sets its default frequency; --khz still wins.
    const QString khz = v->khz;
    // If --khz was given, the value typed in the loop above is put back after the default. For
    // example, "--band 40 --khz 7050" keeps 7050.
    SetDefaultFrequency(*v);
    if (a->has(QStringLiteral("--khz")))
      v->khz = khz;
  }
  if (a->has(QStringLiteral("--mode"))) {
    // The mode is compared in upper case, so "cw" is accepted. The error message repeats the text
    // as typed.
    const QString mode = a->value(QStringLiteral("--mode")).toUpper();
    if (mode != QLatin1String("SSB") && mode != QLatin1String("CW"))
      return BadValue(QStringLiteral("--mode"), a->value(QStringLiteral("--mode")));
    v->modeText = mode;
  }
  if (a->has(QStringLiteral("--qsl"))) {
    const QString qsl = a->value(QStringLiteral("--qsl"));
    if (qsl != QLatin1String("0") && qsl != QLatin1String("1"))
      return BadValue(QStringLiteral("--qsl"), qsl);
    v->qsl = qsl.toInt();
  }

  // Each save result maps to an exit code. The return after the switch is reached only for a value
  // outside the three cases.
  switch (SaveEdit(s, *qso, *v).result) {
  case EditSaveResult::Saved:
    return kExitOk;
  case EditSaveResult::Refused:
    return kExitRefused;
  case EditSaveResult::Cancelled:
    return kExitUsage;
  }
  return kExitRefused;
}

} // namespace

VK_TOOL_COMMAND("edit",
                "edit LOG QSO [--call C] [--band 40|80|30] [--mode SSB|CW] [--time HH:MM] "
                "[--date TT.MM.JJJJ] [--rsts R] [--rstr R] [--district XX] [--qsl 0|1] [--note TEXT] "
                "[--op CALL] [--khz NNN] [--districts DATEI]",
                Edit);

} // namespace vk::tool
