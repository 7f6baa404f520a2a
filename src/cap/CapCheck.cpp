/*
 * Checks, without writing anything, the CAP push token file and the feed list for the --check
 * report. start() first checks the token file synchronously, then reads the feed file and sends
 * one GET per feed. Each reply fills its own slot in a presized list, and the last reply to arrive
 * appends all slots to the report and emits finished(). Problems go both into the report text and
 * into a separate problems list.
 */
#include "cap/CapCheck.h"

#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "cap/CapAlert.h"
#include "cap/CapFeedPoller.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QXmlStreamReader>

namespace vantrel {

CapCheck::CapCheck(const QString &root, const QString &tokenFile, const QString &feedsFile, QObject *parent)
    : QObject(parent)
    , m_tokenPath(InstallFolder(root).path(tokenFile))
    , m_tokenName(InstallFolder::display(tokenFile))
    , m_feedsPath(InstallFolder(root).path(feedsFile))
    , m_feedsName(InstallFolder::display(feedsFile))
{
}

// finished() can be emitted before this returns (no feed file, or no usable feed line), so a
// caller has to connect to it first.
void CapCheck::start()
{
    checkToken();
    const std::optional<QString> feeds = TextFile::readWhole(m_feedsPath);
    if (!feeds) {
        m_report.append(QStringLiteral("CAP feeds: none (%1 is not there)").arg(m_feedsName));
        Q_EMIT finished();
        return;
    }
    QStringList problems;
    const std::vector<CapFeedPoller::Feed> list = CapFeedPoller::readFeeds(*feeds, &problems);
    for (const QString &problem : problems)
        m_problems.append(m_feedsName + QStringLiteral(": ") + problem);
    m_report.append(QStringLiteral("CAP feeds of %1: %2").arg(m_feedsName).arg(list.size()));
    // One empty line per feed, filled by index, so the report lists feeds in file order whatever
    // order their replies come in.
    m_feedLines = QStringList(static_cast<qsizetype>(list.size()), QString());
    m_pending = static_cast<int>(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        askFeed(static_cast<int>(i), list[i].url);
    // With no usable line no reply will ever arrive to emit finished().
    if (m_pending == 0)
        Q_EMIT finished();
}

void CapCheck::checkToken()
{
    const QString &name = m_tokenName;
    const QFileInfo info(m_tokenPath);
    if (!info.exists()) {
        m_report.append(
            QStringLiteral("CAP push token: %1 is not there; the first start with --cap-port makes it")
                .arg(name));
        return;
    }
    const std::optional<QByteArray> bytes = TextFile::readBytes(m_tokenPath);
    const QFileDevice::Permissions others
        = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Only the first line counts: a file whose first line is blank holds no token even if later
    // lines have text. A failed read is told apart as unreadable for this user.
    if (!bytes || bytes->split('\n').first().trimmed().isEmpty()) {
        m_problems.append(
            name
            + (bytes ? QStringLiteral(" holds no token.") : QStringLiteral(" cannot be read by this user.")));
        m_report.append(QStringLiteral("CAP push token: %1 NOT USABLE").arg(name));
    } else if (info.permissions() & others) {
        m_problems.append(name + QStringLiteral(" may be read by others than its owner (chmod 600 it)."));
        m_report.append(QStringLiteral("CAP push token: %1 readable by others").arg(name));
    } else {
        m_report.append(QStringLiteral("CAP push token: %1 ok, owner only").arg(name));
    }
}

void CapCheck::askFeed(int index, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(FeedTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, index, url, reply] {
        reply->deleteLater();
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QString outcome;
        // Code 0 means no HTTP status came back. A status of 400 or more is reported as e.g. "HTTP
        // 404", other failures by Qt's error text.
        if (reply->error() != QNetworkReply::NoError || code >= 400 || code == 0) {
            outcome = QStringLiteral("NOT REACHED: ")
                + (code >= 400 ? QStringLiteral("HTTP %1").arg(code) : reply->errorString());
            m_problems.append(QStringLiteral("CAP feed ") + url.toDisplayString()
                              + QStringLiteral(" cannot be read: ") + outcome.mid(13));
        } else {
            // Only the first start element is looked at, and at most one alert's worth of bytes is
            // read. The Atom test here goes by local name only.
            QXmlStreamReader reader(reply->read(CapAlert::MaximumDocumentBytes));
            const bool element = reader.readNextStartElement();
            const QString kind = !element                ? QStringLiteral("not XML")
                : CapAlert::isAlertElement(reader)       ? QStringLiteral("a CAP alert")
                : reader.name() == QLatin1String("feed") ? QStringLiteral("an Atom feed")
                                                         : QStringLiteral("neither feed nor alert");
            outcome = QStringLiteral("ok, HTTP %1, %2").arg(code).arg(kind);
        }
        m_feedLines[index] = QStringLiteral("  ") + url.toDisplayString() + QStringLiteral(": ") + outcome;
        // The last reply to finish, whichever feed it belongs to, publishes all lines at once.
        if (--m_pending > 0)
            return;
        m_report += m_feedLines;
        Q_EMIT finished();
    });
}

} // namespace vantrel
