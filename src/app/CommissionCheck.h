#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QTcpSocket;

namespace vantrel {

class CapCheck;
class Clock;
class Timer;

// `vantrel --check`: reads the installation folder as a start would, without
// writing anything, tries the receive port and every sign of the automatic
// group at once, and reports what a service started on that folder would meet.
class CommissionCheck final : public QObject {
    Q_OBJECT
public:
    static constexpr int SignPort = 2000;
    static constexpr int ConnectMs = 3000;

    enum ExitStatus { AllWell = 0, NotReachable = 1, FolderUnreadable = 2 };

    CommissionCheck(Clock &clock, const QString &root, QObject *parent = nullptr);
    ~CommissionCheck() override;
    Q_DISABLE_COPY_MOVE(CommissionCheck)

    // Reads the files and the port at once, then tries the signs; finished()
    // follows once every sign has answered or the connect time is up.
    void start();
    // The report so far, one line each; whole once finished() came.
    const QStringList &report() const { return m_report; }
    int exitStatus() const { return m_exitStatus; }

Q_SIGNALS:
    void finished(int exitStatus);

private:
    struct Sign {
        int line = 0; // in the group file, from 1
        QString address;
        QString description;
        QString outcome; // empty while the connection is under way
        bool reached = false;
        QTcpSocket *socket = nullptr;
        qint64 startedMs = 0;
    };

    bool readFolder();
    // A missing file is a problem unless `mayBeMissing`; either way a note
    // names it among the files a start would make.
    QString readFile(int number, const char *what, bool mayBeMissing = false);
    void noteMissingFiles();
    void checkSettings(const QString &text);
    void checkPort();
    void readGroup(const QString &text);
    void checkRecipients(const QString &text);
    void startSigns();
    void handleSignDone(Sign &sign, bool reached, const QString &outcome);
    void handleConnectTimeout();
    void finish();

    Clock &m_clock;
    QString m_root;
    Timer *m_connectTimer;
    QStringList m_report;
    QStringList m_problems;
    // What an administrator may want to know, but that does not fail the check.
    QStringList m_notes;
    QVector<Sign> m_signs;
    CapCheck *m_cap;
    int m_portNumber = 1;
    bool m_portOpens = false;
    int m_pending = 0;
    int m_exitStatus = AllWell;
    bool m_finished = false;
};

} // namespace vantrel
