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
    // The same box again, to confirm; and the answer when the two differ.
    static QString passwordRepeatPrompt();
    static QString passwordsDifferText();
    static QStringList defaultAdminIds();
    // Below the installation folder.
    static QString idsFile() { return QStringLiteral("MV/MVAdminIDs1.txt"); }
    // Below the installation folder: whether the controls were locked, so a
    // restart does not open them.
    static QString stateFile() { return QStringLiteral("MV/MVLock1.txt"); }
    static QString lockedText(); // the Main page's notice while locked
    static QString notRecognisedText(); // the answer to a refused Continue

    TextState idBox;
    TextState passwordBox; // txtTab7PW1: red while locked, green once unlocked
    TextState lockedNotice; // lblTab7ControlsLocked1: shown while locked

    // The buttons lock and unlock act on, all at once. The lock holds them:
    // whatever else enables one, it stays disabled until the unlock, and then
    // shows the state its owner last gave it.
    void setLockSet(const QList<ActionState *> &buttons);
    const QList<ActionState *> &lockSet() const { return m_lockSet; }
    // The lists the lock disables with the buttons: choosing in them would
    // enable a locked button's action by another way.
    void setLockedChoices(const QList<ChoiceState *> &lists);
    const QList<ChoiceState *> &lockedChoices() const { return m_lockedChoices; }
    bool isLocked() const { return m_locked; }

    // Start-up: the lock state kept in `filePath`; a console that was locked
    // when the program ended starts locked.
    void restoreLockState(const QString &filePath);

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
    // Both boxes are emptied, so a later Continue needs the password again.
    void continueUnlock();
    // "&Lock Controls".
    void lock();

Q_SIGNALS:
    // A line for the error log: a file the lock needs could not be read or written.
    void errorOccurred(const QString &line);
    // A line for the status log: a refused unlock, a password set or not.
    void statusReported(const QString &line);

private:
    bool holdsAdminId() const;
    void askForNewPassword();
    void unlock();
    void refuse();
    void setLocked(bool locked);
    void keepLockState();
    // A password kept in clear by an earlier installation is stored as a hash
    // the first time it unlocks.
    void upgradeClearText(const QString &password);

    UserDialogs &m_dialogs;
    QList<ActionState *> m_lockSet;
    QList<ChoiceState *> m_lockedChoices;
    QString m_storedPassword;
    QString m_passwordPath;
    QString m_statePath;
    bool m_locked = false;
    QStringList m_adminIds;
};

} // namespace vantrel
