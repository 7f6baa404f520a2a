#pragma once

#include "cap/CapAlert.h"

#include <QString>

namespace vantrel {

// What the signs show of a CAP alert, made by the same rules as a serial
// alert's page-Z command.
namespace CapText {

// Every character outside Latin-1 as the nearest Latin-1 letter (its base
// letter without accents, or a small table's), else a blank.
QString toLatin1(const QString &text);
// The first info block whose language starts with `language`, else the first;
// none for an alert without info.
const CapInfo *chosenInfo(const CapAlert &alert, const QString &language);
// From the severity; the keyword table on `body` when it is unknown; the
// colour of tests for exercises and tests.
QString colorTag(const CapAlert &alert, const CapInfo &info, const QString &body);
// The headline (or the event), and ": " and the instruction when there is one.
QString body(const CapInfo &info);
// The text as a serial alert would bring it: page Z, the body, run page Z.
QString rawText(const CapInfo &info);
// The queued command: page Z, the colour, the body; bounded, cleaned and closed.
QString signCommand(const CapAlert &alert, const CapInfo &info);

} // namespace CapText
} // namespace vantrel
