#pragma once

#include <QString>

namespace vantrel {

// MV/MVCapSettings1.txt, one "Name=value" a line; a missing file or line keeps
// the default: Actual alerts only, info blocks in English first.
struct CapSettings {
    QString language = QStringLiteral("en"); // Language=
    bool exercises = false; // Exercise=yes
    bool tests = false; // Test=yes

    static CapSettings read(const QString &text);
};

} // namespace vantrel
