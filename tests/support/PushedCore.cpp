/*
 * Prepares a root whose automatic group lists the given signs and whose settings leave the comm
 * port closed. start() then starts the core, passes the splash second of virtual time, and opens
 * the CAP intake on a free loopback port. request() sends one HTTP request to /cap and blocks for
 * up to 10 s of real time for its answer. run() steps virtual time with a brief real wait after
 * each step so socket events can run.
 */
#include "PushedCore.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace vantrel::test {

PushedCore::PushedCore(const QStringList &signs)
{
    QByteArray group;
    for (const QString &address : signs)
        group += "#Sign;" + address.toLatin1() + "*\r\n";
    root.write(QStringLiteral("MVAutomatic1.txt"), group + "\r\n");
    root.write(QStringLiteral("MV/MVSettings1.txt"),
               "AutoOpenCommPort1;FALSE*\r\nDefaultCommPort; Port 1*\r\n");
}

bool PushedCore::start()
{
    if (!core.start()) {
        // The dialogs the core showed are printed so the failed test says why.
        for (const auto &shown : dialogs.shown)
            qWarning("%s: %s", qPrintable(shown.title), qPrintable(shown.text));
        return false;
    }
    clock.advance(1000); // the splash second
    // Port 0 lets the system choose; a push port still reading 0 counts as a failed start.
    return cap.start(QHostAddress::LocalHost, 0) && cap.pushPort() != 0;
}

QByteArray PushedCore::token() const
{
    // The token is the first line of the token file, cut at the first CR and trimmed.
    return root.bytes(CapIntakeWiring::tokenFile()).split('\r').first().trimmed();
}

Reply PushedCore::request(const QByteArray &method, const QByteArray &body, const QByteArray &contentType,
                          const QByteArray &authorization)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/cap").arg(cap.pushPort())));
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    if (authorization == "valid")
        request.setRawHeader("Authorization", "Bearer " + token());
    else if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Reply out;
    // On time-out the Reply keeps status 0 and empty contents.
    if (!finished.wait(10000))
        return out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.raw = reply->readAll();
    out.json = QJsonDocument::fromJson(out.raw).object();
    reply->deleteLater();
    return out;
}

void PushedCore::run(int ms, int stepMs)
{
    // Time moves in whole steps, rounded up: run(250) advances 100 three times, 300 ms in all.
    for (int elapsed = 0; elapsed < ms; elapsed += stepMs) {
        clock.advance(stepMs);
        QTest::qWait(1);
    }
}

bool PushedCore::runUntilQueueEmpty(int maxMs)
{
    // The queue is checked once per 100 ms of virtual time.
    for (int elapsed = 0; elapsed < maxMs; elapsed += 100) {
        if (core.incomingBuffer.isEmpty())
            return true;
        run(100);
    }
    return core.incomingBuffer.isEmpty();
}

} // namespace vantrel::test
