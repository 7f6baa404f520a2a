/*
 * Provides a fresh installation root in a QTemporaryDir under the system temp folder. file
 * resolves names relative to it. bytes reads a file, and write and copyProgram create the parent
 * folders before they write.
 */
#include "TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrel::test {

TestRoot::TestRoot()
    : m_dir(QDir::tempPath() + QStringLiteral("/vantrel-test-XXXXXX"))
{
}

QString TestRoot::file(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QByteArray TestRoot::bytes(const QString &relative) const
{
    QFile f(file(relative));
    // A file that is missing or unreadable reads as empty, just like an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void TestRoot::write(const QString &relative, const QByteArray &bytes) const
{
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A failed open writes nothing and reports nothing.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool TestRoot::copyProgram(const QString &relative) const
{
    const QString p = file(relative);
    // The chain stops at its first failure. QFile::copy does not overwrite an existing target. The
    // copy ends up readable, writable and runnable by its owner only.
    return QDir().mkpath(QFileInfo(p).absolutePath()) && QFile::copy(QStringLiteral(VANTREL_BINARY_PATH), p)
        && QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace vantrel::test
