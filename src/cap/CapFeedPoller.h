#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

class QNetworkReply;

namespace vantrel {

struct CapAlert;
class CapIntake;
class Clock;
class Timer;

// The CAP feeds of MV/MVCapFeeds1.txt, each asked at its own interval: an
// Atom feed whose entries hold or link CAP alerts, or one CAP document. Asks
// conditionally (ETag, Last-Modified); a feed that fails says so once, and
// once again when it works, and is asked again after a growing pause.
class CapFeedPoller final : public QObject {
    Q_OBJECT
public:
    struct Feed {
        QUrl url;
        int seconds = 60;
        QStringList codes; // empty: every area
    };

    CapFeedPoller(CapIntake &intake, Clock &clock, QObject *parent = nullptr);
    ~CapFeedPoller() override;
    Q_DISABLE_COPY_MOVE(CapFeedPoller)

    // Lines "URL;seconds;codes*"; the problems of the lines not taken.
    static std::vector<Feed> readFeeds(const QString &text, QStringList *problems = nullptr);
    QStringList setFeeds(const QString &text);
    // Asks every feed now, then at its interval.
    void start();
    // The pause before the next try of feed `index`, in seconds.
    int pauseSeconds(int index) const;

    // Polls by how they ended: ok, not_modified, failed.
    const QMap<QString, quint64> &results() const { return m_results; }

Q_SIGNALS:
    void statusLine(const QString &line);
    void errorLine(const QString &line);
    // One poll of feed `index` ended (after the alerts it linked were fetched).
    void pollEnded(int index);

private:
    struct State;
    static QNetworkRequest requestFor(const QUrl &url);
    // The reply is aborted once it brings more than `limit` bytes.
    QNetworkReply *get(const QNetworkRequest &request, qint64 limit);
    void poll(State &state);
    void handleFeed(State &state, QNetworkReply *reply);
    void handleLinked(State &state, QNetworkReply *reply, const QString &link);
    // The document is a feed or an alert; the links of its entries that hold no alert.
    QStringList takeDocument(State &state, const QByteArray &body, QString *problem);
    // False when the journal could not keep it: the poll is tried again.
    bool take(State &state, const CapAlert &alert);
    static QString notKeptReason();
    void fetchNextLink(State &state);
    void succeeded(State &state, const char *result);
    void failed(State &state, const QString &reason);
    void schedule(State &state);

    CapIntake &m_intake;
    Clock &m_clock;
    QNetworkAccessManager m_network;
    std::vector<std::unique_ptr<State>> m_feeds;
    QMap<QString, quint64> m_results;
};

} // namespace vantrel
