/*
 * Checks a typed admin password against the stored text, and makes the stored form of a new
 * password. A stored text is one of three things: the unset mark; a hash line of four
 * '$'-separated fields (scheme, iteration count, base64 salt, base64 key); or a password kept in
 * clear. matches and isUsable first cut the trailing line ends, then branch on which form the text
 * has. A hash line is checked by deriving the key again with the line's own salt and count, then
 * comparing the result byte by byte in sameBytes. Nothing is kept between calls.
 */
#include "admin/AdminPassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <optional>

namespace vantrel::AdminPassword {

namespace {

// A line edited to an absurd count must not hang the unlock.
constexpr int MaxIterations = 10000000;
// Must stay a multiple of sizeof(quint32): hashLine fills the salt as 16 / 4 = 4 whole 32-bit
// words.
constexpr int SaltBytes = 16;
// Length of the derived key, the size of one SHA-256 output.
constexpr int KeyBytes = 32;

QLatin1String scheme()
{
    return QLatin1String("PBKDF2-SHA256");
}

// The password goes in as UTF-8, so any character typed gives the same bytes each time.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              KeyBytes);
}

// Every byte is compared, so the time taken tells nothing about where a guess went wrong.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Only a length difference returns early, so the time shows the length but never the position
    // of a differing byte.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

struct HashLine {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Yields nothing unless the line has exactly four fields, the first is the scheme name, the count
// is an integer from 1 to MaxIterations, and both base64 fields decode strictly to non-empty
// bytes. For example, "PBKDF2-SHA256$150000$<salt>$<key>" gives count 150000, and a count of 0 or
// 20000000 gives nothing.
std::optional<HashLine> parseHash(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != scheme())
        return std::nullopt;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return std::nullopt;
    const auto salt
        = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key
        = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.isEmpty())
        return std::nullopt;
    return HashLine { iterations, salt.decoded, key.decoded };
}

// A line that does not parse matches no candidate, so a damaged hash can never unlock.
bool matchesHash(const QString &line, const QString &candidate)
{
    const auto hash = parseHash(line);
    return hash && sameBytes(derive(candidate, hash->salt, hash->iterations), hash->key);
}

} // namespace

QString unsetMark()
{
    return QStringLiteral("***");
}

// The mark counts anywhere in the text, so "***" with line ends or other text around it still
// reads as unset.
bool isUnset(const QString &storedText)
{
    return storedText.contains(unsetMark());
}

// Checked in order: unset first, then whether a hash line parses, and last whether a clear-text
// password has anything besides blanks.
bool isUsable(const QString &storedText)
{
    if (isUnset(storedText))
        return false;
    const QString stored = withoutLineEnds(storedText);
    if (isHashLine(stored))
        return parseHash(stored).has_value();
    return !stored.trimmed().isEmpty();
}

QString withoutLineEnds(const QString &text)
{
    // Only trailing CR and LF are cut: "abc\r\n" becomes "abc", while trailing spaces and leading
    // line ends stay.
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char('\r') || text.at(end - 1) == QLatin1Char('\n')))
        --end;
    return text.left(end);
}

QString hashLine(const QString &password, int iterations)
{
    // Each call draws a fresh salt, so hashing the same password twice gives two different lines;
    // matches accepts either one.
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          SaltBytes / sizeof(quint32));
    return scheme() + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(derive(password, salt, iterations).toBase64());
}

bool isHashLine(const QString &storedText)
{
    return storedText.startsWith(scheme() + QLatin1Char('$'));
}

bool matches(const QString &storedText, const QString &candidate)
{
    const QString typed = withoutLineEnds(candidate);
    // A candidate of nothing but line ends, such as "\r\n", is empty here and refused.
    if (typed.isEmpty() || isUnset(storedText))
        return false;
    const QString stored = withoutLineEnds(storedText);
    if (isHashLine(stored))
        return matchesHash(stored, typed);
    // A clear-text password must match exactly as UTF-8 bytes, case and inner spaces included;
    // only trailing line ends are ignored.
    return sameBytes(stored.toUtf8(), typed.toUtf8());
}

} // namespace vantrel::AdminPassword
