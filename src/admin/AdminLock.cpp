#include "admin/AdminLock.h"

#include "admin/AdminPassword.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"

#include <QFileInfo>
#include <optional>

namespace vantrel {

AdminLock::AdminLock(UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_adminIds(defaultAdminIds())
{
    passwordBox.setColor(StatusColor::Red);
    lockedNotice.set(lockedText(), StatusColor::Red);
    lockedNotice.setVisible(false);
}

QString AdminLock::lockedText()
{
    return QStringLiteral("Controls locked");
}

QString AdminLock::notRecognisedText()
{
    return QStringLiteral("ID or password not recognised.");
}

QString AdminLock::instruction()
{
    return QStringLiteral("Enter User ID and PW and Click Continue");
}

QString AdminLock::passwordBoxTitle()
{
    return QStringLiteral("Vantrel Admin PW") + QStringLiteral("Function");
}

QString AdminLock::passwordBoxPrompt()
{
    return QStringLiteral("Enter Your Admin Password and click OK.")
        + QStringLiteral("Then close and reopen this program and re-enter your PW.");
}

QString AdminLock::passwordRepeatPrompt()
{
    return QStringLiteral("Enter the same password again and click OK.");
}

QString AdminLock::passwordsDifferText()
{
    return QStringLiteral(
        "The two passwords differ. No admin password was set; click Continue to try again.");
}

QStringList AdminLock::defaultAdminIds()
{
    // Five letters and a digit, two letters, four capitals.
    return { QStringLiteral("Vadmn7"), QStringLiteral("Mv"), QStringLiteral("VTRL") };
}

void AdminLock::setLockSet(const QList<ActionState *> &buttons)
{
    m_lockSet = buttons;
}

void AdminLock::setLockedChoices(const QList<ChoiceState *> &lists)
{
    m_lockedChoices = lists;
    for (ChoiceState *list : lists)
        list->setHeld(m_locked);
}

void AdminLock::setStoredPassword(const QString &text, const QString &filePath)
{
    m_storedPassword = text;
    m_passwordPath = filePath;
    // A file from before it was kept private is made private now.
    if (QFileInfo::exists(filePath))
        TextFile::restrictToOwner(filePath);
    if (AdminPassword::isUnset(text) || AdminPassword::isUsable(text))
        return;
    // A password that can never be typed would lock the controls for good.
    m_storedPassword = AdminPassword::unsetMark() + crlf();
    Q_EMIT errorOccurred(QStringLiteral("**ERROR-") + QFileInfo(filePath).fileName()
                         + QStringLiteral(" holds no usable admin password; it counts as not set, and the "
                                          "next Continue with an administrator ID asks for a new one."));
}

void AdminLock::restoreLockState(const QString &filePath)
{
    m_statePath = filePath;
    if (!QFileInfo::exists(filePath))
        return;
    TextFile::restrictToOwner(filePath);
    const auto text = TextFile::readWhole(filePath);
    const QString state = text.value_or(QString()).trimmed();
    if (state == QLatin1String("Unlocked"))
        return;
    // Anything but a plain "Unlocked" keeps the controls locked: a damaged
    // file must not open them.
    if (state != QLatin1String("Locked"))
        Q_EMIT errorOccurred(QStringLiteral("**ERROR-The lock state in ") + QFileInfo(filePath).fileName()
                             + QStringLiteral(" cannot be read; the controls start locked."));
    lock();
}

void AdminLock::keepLockState()
{
    if (m_statePath.isEmpty())
        return;
    const QString text = m_locked ? QStringLiteral("Locked") : QStringLiteral("Unlocked");
    if (!TextFile::writeOwnerOnly(m_statePath, TextFile::printed(text)))
        Q_EMIT errorOccurred(QStringLiteral("**ERROR-The lock state cannot be kept in ")
                             + QFileInfo(m_statePath).fileName()
                             + QStringLiteral("; after a restart the controls may not be ")
                             + (m_locked ? QStringLiteral("locked.") : QStringLiteral("unlocked.")));
}

void AdminLock::loadAdminIds(const QString &filePath)
{
    if (!QFileInfo::exists(filePath))
        TextFile::write(filePath, defaultAdminIds().join(crlf()) + crlf());
    const auto text = TextFile::readWhole(filePath);
    if (!text)
        return; // unreadable: the default IDs stay
    QStringList ids;
    for (const QString &line : text->split(crlf())) {
        // A blank line is no ID: it would be found inside any text.
        if (!line.trimmed().isEmpty())
            ids << line.trimmed();
    }
    setAdminIds(ids);
}

void AdminLock::setAdminIds(const QStringList &ids)
{
    m_adminIds.clear();
    for (const QString &id : ids) {
        if (!id.isEmpty())
            m_adminIds << id;
    }
}

bool AdminLock::holdsAdminId() const
{
    const QString typed = idBox.text();
    for (const QString &id : m_adminIds) {
        if (typed.contains(id))
            return true;
    }
    return false;
}

void AdminLock::continueUnlock()
{
    const bool admin = holdsAdminId();
    if (admin && AdminPassword::isUnset(m_storedPassword))
        askForNewPassword();
    else if (admin && AdminPassword::matches(m_storedPassword, passwordBox.text())) {
        if (!AdminPassword::isHashLine(AdminPassword::withoutLineEnds(m_storedPassword)))
            upgradeClearText(passwordBox.text());
        unlock();
    } else {
        refuse();
    }
    idBox.setText(QString());
    passwordBox.setText(QString());
}

void AdminLock::refuse()
{
    // Which of the two was wrong is not said.
    m_dialogs.message(MessageIcon::Exclamation, passwordBoxTitle(), notRecognisedText());
    Q_EMIT statusReported(QStringLiteral("Unlock refused: ") + notRecognisedText());
}

void AdminLock::askForNewPassword()
{
    // Starts empty: a pre-filled answer would be typed after, not over.
    const QString answer
        = m_dialogs.passwordInput(passwordBoxTitle(), passwordBoxPrompt(), QString()).value_or(QString());
    // No answer leaves no password set, so the next Continue asks again
    // instead of storing a password nobody can type.
    if (answer.isEmpty()) {
        Q_EMIT statusReported(QStringLiteral("No admin password was set; the next Continue with an "
                                             "administrator ID asks again."));
        return;
    }
    // What is typed is never shown, so a slip is caught by typing it twice.
    const std::optional<QString> again
        = m_dialogs.passwordInput(passwordBoxTitle(), passwordRepeatPrompt(), QString());
    if (!again) {
        Q_EMIT statusReported(QStringLiteral("No admin password was set; the next Continue with an "
                                             "administrator ID asks again."));
        return;
    }
    if (*again != answer) {
        m_dialogs.message(MessageIcon::Exclamation, passwordBoxTitle(), passwordsDifferText());
        Q_EMIT statusReported(passwordsDifferText());
        return;
    }
    // The stored text keeps the old value: the new password holds from the next launch.
    if (TextFile::writeOwnerOnly(m_passwordPath, TextFile::printed(AdminPassword::hashLine(answer) + crlf())))
        Q_EMIT statusReported(QStringLiteral("Admin password set; it holds from the next start."));
    else
        Q_EMIT errorOccurred(QStringLiteral("**ERROR-The admin password cannot be written to ")
                             + QFileInfo(m_passwordPath).fileName()
                             + QStringLiteral("; no password is set."));
}

void AdminLock::upgradeClearText(const QString &password)
{
    const QString text
        = TextFile::printed(AdminPassword::hashLine(AdminPassword::withoutLineEnds(password)) + crlf());
    // Until the file holds the hash, the clear text stays the stored password, so
    // the next unlock tries again.
    if (TextFile::writeOwnerOnly(m_passwordPath, text))
        m_storedPassword = text;
}

void AdminLock::unlock()
{
    setLocked(false);
    passwordBox.setColor(StatusColor::Green);
}

void AdminLock::lock()
{
    setLocked(true);
    passwordBox.setText(QString());
    passwordBox.setColor(StatusColor::Red);
}

void AdminLock::setLocked(bool locked)
{
    for (ActionState *button : std::as_const(m_lockSet))
        button->setHeld(locked);
    for (ChoiceState *list : std::as_const(m_lockedChoices))
        list->setHeld(locked);
    lockedNotice.setVisible(locked);
    const bool changed = m_locked != locked;
    m_locked = locked;
    if (changed || locked)
        keepLockState();
}

} // namespace vantrel
