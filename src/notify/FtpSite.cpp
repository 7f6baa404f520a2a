/*
 * Builds an FtpSite from the settings text: the trimmed text is the host unless it holds exactly
 * one colon, not at the start, followed by a number from 1 to 65535.
 */
#include "notify/FtpSite.h"

#include <tuple>

namespace vantrel {

FtpSite FtpSite::fromText(const QString &siteText, const QString &user, const QString &password)
{
    FtpSite site;
    site.user = user;
    site.password = password;
    const QString text = siteText.trimmed();
    site.host = text;
    const int colon = static_cast<int>(text.lastIndexOf(QLatin1Char(':')));
    // "files.example:2121" gives host "files.example" and port 2121. Text with two colons, a
    // leading colon or a non-numeric tail stays whole as the host, with port 21.
    if (colon > 0 && text.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const uint port = text.mid(colon + 1).toUInt(&ok);
        if (ok && port > 0 && port <= 65535) {
            site.host = text.left(colon);
            site.port = static_cast<quint16>(port);
        }
    }
    return site;
}

bool FtpSite::operator==(const FtpSite &o) const
{
    // All four fields take part, so a changed password alone makes a different site.
    return std::tie(host, port, user, password) == std::tie(o.host, o.port, o.user, o.password);
}

} // namespace vantrel
