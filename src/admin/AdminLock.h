#pragma once

#include "base/ControlState.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

class UserDialogs;

// The operator lock of the Main page. Locking disables the buttons with which
// an operator could change messages, recipients, delivery, the serial port or
// the settings; an administrator ID and the admin password enable them again.
class AdminLock final : public QObject {
    Q_OBJECT
public:
    explicit AdminLock(UserDialogs &dialogs, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(AdminLock)

    static QString instruction(); // shown above the two boxes
    static QString passwordBoxTitle(); // the first-run input box
    static QString passwordBoxPrompt();
    static QStringList defaultAdminIds();
    // Below the installation folder.
    static QString idsFile() { return QStringLiteral("MV/MVAdminIDs1.txt"); }

    TextState idBox; // txtTab7ID1
    TextState passwordBox; // txtTab7PW1: red while locked, green once unlocked

    // The buttons lock and unlock act on, all at once.
    void setLockSet(const QList<ActionState *> &buttons);
    const QList<ActionState *> &lockSet() const { return m_lockSet; }

    // Start-up: the stored password text (MV1.txt read whole) and the file it
    // came from, which the first unlock writes.
    void setStoredPassword(const QString &text, const QString &filePath);
    const QString &storedPassword() const { return m_storedPassword; }
    // The administrator IDs: one a line in their file, which start-up creates
    // with the default IDs when it is missing.
    void loadAdminIds(const QString &filePath);
    void setAdminIds(const QStringList &ids);
    const QStringList &adminIds() const { return m_adminIds; }

    // "&Continue": unlock when the ID box holds an administrator ID and the
    // password box the admin password; asks for a password while none is set.
    void continueUnlock();
    // "&Lock Controls".
    void lock();

private:
    bool holdsAdminId() const;
    void askForNewPassword();
    void unlock();
    // A password kept in clear by an earlier installation is stored as a hash
    // the first time it unlocks.
    void upgradeClearText(const QString &password);

    UserDialogs &m_dialogs;
    QList<ActionState *> m_lockSet;
    QString m_storedPassword;
    QString m_passwordPath;
    QStringList m_adminIds;
};

} // namespace vantrel
