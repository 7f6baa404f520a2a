#pragma once

#include "base/ControlState.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vantrel {

// How a delivery ended, as the operator reads it at a glance once the retry
// has had its say.
struct DeliveryResult {
    // One walked sign and whether it took the message.
    struct SignOutcome {
        QString address; // without its line end
        QString description;
        bool acknowledged = false;
    };
    enum class Outcome { Delivered, Partial, Failed };

    // Walked lines that name a sign.
    int signs = 0;
    // The signs that never took the message: address, and the description
    // when their line has one.
    QStringList failed;
    // Every walked sign in slot order, so a watcher learns which signs are up
    // without reading the text.
    QVector<SignOutcome> outcomes;

    // Names one sign the way the failure list does.
    static QString signName(const QString &address, const QString &description);

    int delivered() const { return signs - static_cast<int>(failed.size()); }
    // A partial failure reads as a failure: the red is what an operator must
    // notice, and the list says which signs still show the old message.
    bool isSuccess() const { return signs > 0 && failed.isEmpty(); }
    // For counting: some signs took it and some did not is told apart here.
    Outcome outcome() const;
    QString text() const;
    StatusColor color() const { return isSuccess() ? StatusColor::Green : StatusColor::Red; }
};

} // namespace vantrel
