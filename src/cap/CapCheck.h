#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>

namespace vantrel {

// The CAP part of `vantrel --check`: the push token file (there, and for its
// owner only) and each feed of the feed file asked once. Writes nothing.
class CapCheck final : public QObject {
    Q_OBJECT
public:
    static constexpr int FeedTimeoutMs = 3000;

    // The files by their paths below the installation folder `root`.
    CapCheck(const QString &root, const QString &tokenFile, const QString &feedsFile,
             QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(CapCheck)

    // Reads the files at once, then asks the feeds; finished() follows.
    void start();
    // Report lines, and the problems among them; whole once finished() came.
    const QStringList &report() const { return m_report; }
    const QStringList &problems() const { return m_problems; }

Q_SIGNALS:
    void finished();

private:
    void checkToken();
    void askFeed(int index, const QUrl &url);

    QString m_tokenPath;
    QString m_tokenName;
    QString m_feedsPath;
    QString m_feedsName;
    QNetworkAccessManager m_network;
    QStringList m_report;
    QStringList m_problems;
    QStringList m_feedLines;
    int m_pending = 0;
};

} // namespace vantrel
