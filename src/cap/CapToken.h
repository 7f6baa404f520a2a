#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

// The shared secret of the push intake: the first line of MV/MVCapToken1.txt,
// which only its owner may read.
namespace CapToken {

struct Loaded {
    QByteArray token; // empty when none could be had; `problem` says why
    bool made = false; // the file was missing and has been written now
    QString problem;
};

// The token in the file; a missing file is made with a fresh random one.
Loaded loadOrMake(const QString &path);
// 32 random bytes from the system's generator, in hex.
QByteArray fresh();
// Whether the two are equal, in a time that does not depend on where they differ.
bool sameSecret(const QByteArray &given, const QByteArray &token);

} // namespace CapToken
} // namespace vantrel
