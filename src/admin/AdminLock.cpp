#include "admin/AdminLock.h"

#include "admin/AdminPassword.h"
#include "base/TextFile.h"
#include "base/UserDialogs.h"

#include <QFileInfo>

namespace vantrel {

AdminLock::AdminLock(UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_adminIds(defaultAdminIds())
{
    passwordBox.setColor(StatusColor::Red);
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

QStringList AdminLock::defaultAdminIds()
{
    // Five letters and a digit, two letters, four capitals.
    return { QStringLiteral("Vadmn7"), QStringLiteral("Mv"), QStringLiteral("VTRL") };
}

void AdminLock::setLockSet(const QList<ActionState *> &buttons)
{
    m_lockSet = buttons;
}

void AdminLock::setStoredPassword(const QString &text, const QString &filePath)
{
    m_storedPassword = text;
    m_passwordPath = filePath;
    // A file from before it was kept private is made private now.
    if (QFileInfo::exists(filePath))
        TextFile::restrictToOwner(filePath);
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
    if (!holdsAdminId())
        return;
    if (AdminPassword::isUnset(m_storedPassword))
        askForNewPassword();
    if (AdminPassword::matches(m_storedPassword, passwordBox.text())) {
        if (!AdminPassword::isHashLine(AdminPassword::withoutLineEnds(m_storedPassword)))
            upgradeClearText(passwordBox.text());
        unlock();
    }
    idBox.setText(QString());
}

void AdminLock::askForNewPassword()
{
    const QString answer
        = m_dialogs.passwordInput(passwordBoxTitle(), passwordBoxPrompt(), QStringLiteral("1"))
              .value_or(QString());
    passwordBox.setText(answer + crlf());
    // The stored text keeps the old value: the new password holds from the next launch.
    // An empty answer is kept as the empty line it is; it never unlocks.
    const QString line = answer.isEmpty() ? QString() : AdminPassword::hashLine(answer);
    TextFile::writeOwnerOnly(m_passwordPath, TextFile::printed(line + crlf()));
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
    for (ActionState *button : std::as_const(m_lockSet))
        button->setEnabled(true);
    passwordBox.setColor(StatusColor::Green);
}

void AdminLock::lock()
{
    for (ActionState *button : std::as_const(m_lockSet))
        button->setEnabled(false);
    passwordBox.setColor(StatusColor::Red);
}

} // namespace vantrel
