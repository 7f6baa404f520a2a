/*
 * Writes each FTP text as a new file in the install folder's MVFtp1 folder and hands back the file
 * to send. That file holds the saved path, the bare file name used on the server and the bytes
 * made from the same printed text that went to disk.
 */
#include "notify/FtpTextFiles.h"

#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/TextFile.h"

#include <QDir>

namespace vantrel {

FtpTextFiles::FtpTextFiles(Clock &clock, const InstallFolder &folder)
    : m_clock(clock)
    , m_folder(folder)
{
}

QString FtpTextFiles::folderPath() const
{
    return m_folder.path(folderName());
}

void FtpTextFiles::prepare() const
{
    QDir().mkpath(folderPath());
}

std::optional<FtpFile> FtpTextFiles::write(const QString &text, QString &error) const
{
    // The name changes only once a second, so two writes in the same second use the same path.
    const QString name = m_clock.now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".txt");
    const QString path = QDir(folderPath()).filePath(name);
    const QString printed = TextFile::printed(text);
    // On failure the reason goes to `error` and nullopt comes back, so no upload is made for that
    // text.
    if (const auto result = TextFile::save(path, printed); !result) {
        error = QStringLiteral("The FTP text file %1 could not be written: %2")
                    .arg(InstallFolder::display(path), result.reason);
        return std::nullopt;
    }
    return FtpFile { path, name, toBytes(printed) };
}

} // namespace vantrel
