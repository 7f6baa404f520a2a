#pragma once

#include <QString>
#include <QtGlobal>

namespace vantrel {

// Where the FTP client logs in: the server and the account, as the settings
// hold them.
struct FtpSite {
    static constexpr quint16 DefaultPort = 21;

    QString host;
    quint16 port = DefaultPort;
    QString user;
    QString password;

    // "host" or "host:port"; a port lets the client reach a server that is not
    // on 21. Anything after a colon that is no port stays part of the host.
    static FtpSite fromText(const QString &site, const QString &user, const QString &password);

    bool operator==(const FtpSite &other) const;
    bool operator!=(const FtpSite &other) const { return !(*this == other); }
};

} // namespace vantrel
