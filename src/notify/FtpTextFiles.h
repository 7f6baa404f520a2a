#pragma once

#include "notify/FtpSession.h"

#include <QString>
#include <optional>

namespace vantrel {

class Clock;
class InstallFolder;

// The text files the FTP client uploads: each a new file in MVFtp1, named
// by the time it was written, holding its text and a CR LF.
class FtpTextFiles final {
public:
    FtpTextFiles(Clock &clock, const InstallFolder &folder);

    static QString folderName() { return QStringLiteral("MVFtp1"); }
    QString folderPath() const;
    // Creates the folder where it is missing.
    void prepare() const;

    // The file as it is to be sent, or nullopt with the reason in `error`.
    std::optional<FtpFile> write(const QString &text, QString &error) const;

private:
    Clock &m_clock;
    const InstallFolder &m_folder;
};

} // namespace vantrel
