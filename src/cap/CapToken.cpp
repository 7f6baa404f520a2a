/*
 * Keeps the push token in a file. loadOrMake reads the first line of an existing file, or writes a
 * fresh token owner-only when the file is absent. sameSecret compares a sent token with it.
 */
#include "cap/CapToken.h"

#include "base/InstallFolder.h"
#include "base/TextFile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <array>

namespace vantrel::CapToken {

QByteArray fresh()
{
    // Eight 32-bit words are 32 bytes, 64 hex characters.
    std::array<quint32, 8> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex();
}

Loaded loadOrMake(const QString &path)
{
    Loaded loaded;
    // Only an absent file is made anew; one that exists but cannot be read is reported, not
    // replaced.
    if (!QFileInfo::exists(path)) {
        const QByteArray token = fresh();
        if (!TextFile::writeOwnerOnly(path, TextFile::printed(QString::fromLatin1(token)))) {
            loaded.problem
                = QStringLiteral("the token file %1 cannot be written").arg(InstallFolder::display(path));
            return loaded;
        }
        loaded.token = token;
        loaded.made = true;
        return loaded;
    }
    const std::optional<QByteArray> bytes = TextFile::readBytes(path);
    if (!bytes) {
        loaded.problem = QStringLiteral("the token file %1 cannot be read").arg(InstallFolder::display(path));
        return loaded;
    }
    // The owner-only permission is set again on each load of an existing file.
    TextFile::restrictToOwner(path);
    // Only the first line counts, and trimmed removes a '\r'; an empty one leaves the token empty
    // with a problem set.
    const qsizetype end = bytes->indexOf('\n');
    loaded.token = (end < 0 ? *bytes : bytes->left(end)).trimmed();
    if (loaded.token.isEmpty())
        loaded.problem = QStringLiteral("the token file %1 holds no token").arg(InstallFolder::display(path));
    return loaded;
}

bool sameSecret(const QByteArray &given, const QByteArray &token)
{
    // Every byte of the token is looked at whatever the given one holds.
    unsigned difference = given.size() == token.size() ? 0U : 1U;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const char other = i < given.size() ? given.at(i) : '\0';
        difference |= static_cast<unsigned>(static_cast<unsigned char>(other ^ token.at(i)));
    }
    // An empty token matches nothing, not even an empty `given`.
    return difference == 0 && !token.isEmpty();
}

} // namespace vantrel::CapToken
