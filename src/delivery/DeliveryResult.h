#pragma once

#include "base/ControlState.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vantrel {

// How one sign's session was judged, the moment it was: acknowledged, or why not.
struct SignJudgement {
    enum class Failure {
        None, // it acknowledged
        Refused, // the connection was refused
        NoConnection, // no connection within 3 s
        NoAnswer, // connected, no answer within 15 s
        OtherAnswer, // answered, but not "OK" (or with "Resend")
    };
    int slot = 0;
    QString address;
    QString description;
    bool retry = false; // a session of the retry
    Failure failure = Failure::None;
    // What the sign answered instead, for OtherAnswer (its first part).
    QString answer;

    bool acknowledged() const { return failure == Failure::None; }
    // "refused", "no connection within 3 s", "no answer within 15 s" or
    // "answered something else: " and the answer.
    QString reasonText() const;
};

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
    // How far a delivery under way is: "2 of 3 signs have it", and while the
    // retry is due or running "; retrying " and the signs it is for.
    static QString progressText(int have, int signs, const QStringList &retrying);
    // " — 2 of 3 signs have it", the tail of a failure.
    static QString haveItText(int have, int signs);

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

Q_DECLARE_METATYPE(vantrel::SignJudgement)
