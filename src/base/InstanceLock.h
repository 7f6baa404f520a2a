#pragma once

#include <QString>
#include <QtGlobal>

namespace vantrel {

// One program per installation folder: two on one folder would fight over the
// receive port and write the same files. The lock is an flock on a file in
// the folder, which the kernel releases however the holder ends (SIGKILL and
// power cuts included), so a lock left by a dead process never keeps a new one out.
class InstanceLock final {
public:
    enum class Result {
        Taken, // this process holds the folder
        HeldElsewhere, // another running process holds it: holderPid() says which
        Unavailable // no lock file can be made here; start-up reports the folder itself
    };

    // The lock file below `root`; nothing is touched until take().
    explicit InstanceLock(const QString &root);
    ~InstanceLock();
    Q_DISABLE_COPY_MOVE(InstanceLock)

    // Below the installation folder.
    static QString fileName() { return QStringLiteral("MV/.lock"); }
    // What a refused start says, on stderr and in its box.
    static QString refusalText(const QString &root, qint64 pid);

    // Never waits: a held lock is refused at once.
    Result take();
    // Valid after take() returned HeldElsewhere; 0 when the holder could not be told.
    qint64 holderPid() const { return m_holderPid; }
    // Why the lock is Unavailable.
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

private:
    // The pid the holder wrote into the file; 0 when it cannot be read.
    qint64 findHolder() const;

    QString m_root;
    QString m_path;
    QString m_error;
    qint64 m_holderPid = 0;
    int m_fd = -1;
};

} // namespace vantrel
