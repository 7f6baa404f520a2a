#pragma once

#include "cap/CapAlert.h"
#include "cap/CapSeen.h"
#include "cap/CapSettings.h"
#include "queue/QueueItem.h"

#include <QObject>

namespace vantrel {

class Clock;
class IncomingBuffer;

// Where CAP alerts, pushed or polled, join the queue: the alert is judged,
// turned into the sign command, put in the queue (and so in its journal) and
// remembered, so the same alert twice is queued once.
class CapIntake final : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Result {
            Queued, // in the queue and its journal on disk
            Duplicate, // taken before
            Skipped, // a valid alert the relay does not show; `reason` says why
            Cancelled, // a cancel, applied to what it names
            Invalid, // not a CAP alert; `reason` says why
            NotKept, // the journal could not be written: nothing was queued
        };
        Result result = Result::Invalid;
        QString reason;
        QString identifier;
        quint64 item = 0;
    };

    // `folder` is where MV/MVCapSeen1.txt and MV/MVCapSettings1.txt are.
    CapIntake(Clock &clock, IncomingBuffer &buffer, const QString &seenPath, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(CapIntake)

    void setSettings(const CapSettings &settings) { m_settings = settings; }
    const CapSettings &settings() const { return m_settings; }
    // Reads the keys of the alerts taken by earlier runs.
    void load() { m_seen.load(); }

    // One document from a source; `codes` (empty: all) are the area codes it
    // is taken for.
    Outcome take(const QByteArray &document, const QStringList &codes = {});
    Outcome take(const CapAlert &alert, const QStringList &codes = {});

    // Why an alert is not shown; empty when it is.
    QString skipReason(const CapAlert &alert, const QStringList &codes) const;
    // Whether any area of the alert holds one of the codes (SAME or FIPS).
    static bool inArea(const CapAlert &alert, const QStringList &codes);

Q_SIGNALS:
    // The alert is queued and on disk: it may be dispatched.
    void alertQueued(const vantrel::QueueItem &alert);
    // A cancel of these alerts (keys) came; those still waiting are removed already.
    void cancelReceived(const QStringList &references);
    void statusLine(const QString &line);
    void errorLine(const QString &line);

private:
    Outcome queue(const CapAlert &alert, const CapInfo &info);
    Outcome cancel(const CapAlert &alert);
    void remember(const QString &key);

    Clock &m_clock;
    IncomingBuffer &m_buffer;
    CapSeen m_seen;
    CapSettings m_settings;
    bool m_seenFailing = false;
};

} // namespace vantrel
