#pragma once

#include "ScriptedDialogs.h"
#include "TestRoot.h"
#include "app/CapIntakeWiring.h"
#include "app/Core.h"
#include "base/Clock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QStringList>

namespace vantrel::test {

// An HTTP answer of the CAP push intake.
struct Reply {
    int status = 0;
    QJsonObject json;
    QByteArray raw;
};

// The core on virtual time with these sign addresses as its automatic group
// and no comm port opened; start() starts it and its CAP intake, listening on
// a free port of 127.0.0.1 with the token it made.
struct PushedCore {
    explicit PushedCore(const QStringList &signs);
    bool start();
    QByteArray token() const;
    // `authorization` "valid" sends the token; empty sends none.
    Reply request(const QByteArray &method, const QByteArray &body,
                  const QByteArray &contentType = "application/cap+xml",
                  const QByteArray &authorization = "valid");
    Reply post(const QByteArray &body) { return request("POST", body); }
    // Moves virtual time on in steps, letting socket events run between.
    void run(int ms, int stepMs = 100);
    bool runUntilQueueEmpty(int maxMs = 60000);
    QString statusLog() const { return core.logs.autoStatus.text(); }
    QString errorLog() const { return core.logs.errorText.text(); }

    TestRoot root;
    ManualClock clock;
    ScriptedDialogs dialogs;
    Core core { clock, dialogs, root.path() };
    CapIntakeWiring cap { core };
    QNetworkAccessManager network;
};

} // namespace vantrel::test
