/*
 * Polls each configured feed on its own single-shot timer and hands every CAP alert it finds to
 * CapIntake. A poll asks conditionally with the stored ETag and Last-Modified, and the answer is
 * either one CAP alert or an Atom feed whose entries hold alerts inline or link to them. Linked
 * alerts not yet taken are then fetched one at a time, and only when the last is queued are the
 * new validators kept. Each poll ends in succeeded() or failed(), which re-arm the timer and emit
 * pollEnded(); failures stretch the pause.
 */
#include "cap/CapFeedPoller.h"

#include "base/Clock.h"
#include "cap/CapAlert.h"
#include "cap/CapIntake.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

namespace vantrel {

namespace {

const QLatin1String atom("http://www.w3.org/2005/Atom");
constexpr int PauseFactor = 8;
constexpr int TransferTimeoutMs = 30000;
// A feed of many entries, each an alert of the largest size, is still far below this.
constexpr qint64 FeedLimitBytes = 16 * CapAlert::MaximumDocumentBytes;

} // namespace

// Per-feed poll state, owned by m_feeds. Timer callbacks and reply handlers hold a plain pointer
// or reference to it.
struct CapFeedPoller::State {
    Feed feed;
    int index = 0;
    Timer *timer = nullptr;
    QByteArray etag;
    QByteArray lastModified;
    // Those of the answer being taken: kept only once all its alerts are queued,
    // so a poll cut short asks for the whole feed again.
    QByteArray newEtag;
    QByteArray newLastModified;
    // An alert of this poll could not be queued for want of the journal.
    bool notKept = false;
    // failing makes the error line and the recovery line each appear once per failing run.
    // failures counts failed polls in a row and sets the pause.
    bool failing = false;
    int failures = 0;
    // Set from poll() until succeeded() or failed(); a poll asked for meanwhile is dropped.
    bool busy = false;
    // Entry links fetched and taken, so a changed feed fetches only its new entries.
    QSet<QString> linksTaken;
    // Links of the current poll still to fetch, taken from the front one by one.
    QStringList linksToFetch;
    QSet<QString> linksInFeed;
};

CapFeedPoller::CapFeedPoller(CapIntake &intake, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_intake(intake)
    , m_clock(clock)
{
}

CapFeedPoller::~CapFeedPoller() = default;

std::vector<CapFeedPoller::Feed> CapFeedPoller::readFeeds(const QString &text, QStringList *problems)
{
    std::vector<Feed> feeds;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(';'));
        Feed feed;
        feed.url = QUrl(parts.value(0).trimmed());
        bool number = false;
        // A missing or non-numeric second field fails toInt, and the line is refused below. E.g.
        // "...;120;012345, 06789*" gives 120 seconds and the codes 012345 and 06789, with the
        // trailing * dropped.
        feed.seconds = parts.value(1).trimmed().toInt(&number);
        QString codes = parts.value(2).trimmed();
        if (codes.endsWith(QLatin1Char('*')))
            codes.chop(1);
        for (const QString &code :
             codes.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
            feed.codes.append(code);
        const QString scheme = feed.url.scheme();
        if (!feed.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            if (problems)
                problems->append(
                    QStringLiteral("'%1' names no http or https address; the line is left out").arg(line));
            continue;
        }
        if (!number || feed.seconds < 1) {
            if (problems)
                problems->append(
                    QStringLiteral(
                        "'%1' gives no interval of a whole number of seconds; the line is left out")
                        .arg(line));
            continue;
        }
        feeds.push_back(feed);
    }
    return feeds;
}

QStringList CapFeedPoller::setFeeds(const QString &text)
{
    QStringList problems;
    // A reply still under way for a feed that goes is dropped with its timer.
    for (const auto &state : m_feeds)
        delete state->timer;
    m_feeds.clear();
    for (const Feed &feed : readFeeds(text, &problems)) {
        auto state = std::make_unique<State>();
        state->feed = feed;
        // The index is the feed's position among the accepted lines, and it is what pollEnded()
        // and pauseSeconds() use.
        state->index = static_cast<int>(m_feeds.size());
        state->timer = m_clock.createTimer(this);
        state->timer->setSingleShot(true);
        State *raw = state.get();
        // Each State lives on the heap behind its unique_ptr, so raw stays valid when the vector
        // grows and moves the pointers.
        connect(state->timer, &Timer::timeout, this, [this, raw] { poll(*raw); });
        m_feeds.push_back(std::move(state));
    }
    return problems;
}

void CapFeedPoller::start()
{
    for (const auto &state : m_feeds)
        poll(*state);
}

int CapFeedPoller::pauseSeconds(int index) const
{
    const State &state = *m_feeds.at(static_cast<size_t>(index));
    // The pause doubles per failure up to three. With 60 seconds the pauses are 60, 120, 240, then
    // 480 from the third failure on, which equals the cap of 60 × 8.
    const qint64 grown = static_cast<qint64>(state.feed.seconds) << std::min(state.failures, 3);
    return static_cast<int>(std::min<qint64>(grown, static_cast<qint64>(state.feed.seconds) * PauseFactor));
}

void CapFeedPoller::schedule(State &state)
{
    state.timer->start(pauseSeconds(state.index) * 1000);
}

QNetworkRequest CapFeedPoller::requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(TransferTimeoutMs);
    // NoLessSafeRedirectPolicy follows redirects except those from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QNetworkReply *CapFeedPoller::get(const QNetworkRequest &request, qint64 limit)
{
    QNetworkReply *reply = m_network.get(request);
    // A document past its bound is not read into memory whole.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64) {
        if (received <= limit)
            return;
        // The mark lets replyProblem() tell this abort apart from other network errors.
        reply->setProperty("tooLarge", limit);
        reply->abort();
    });
    return reply;
}

void CapFeedPoller::poll(State &state)
{
    if (state.busy)
        return;
    state.busy = true;
    // Cleared per poll; any take() of this poll that the journal cannot keep sets it again.
    state.notKept = false;
    QNetworkRequest request = requestFor(state.feed.url);
    if (!state.etag.isEmpty())
        request.setRawHeader("If-None-Match", state.etag);
    if (!state.lastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", state.lastModified);
    QNetworkReply *reply = get(request, FeedLimitBytes);
    // The timer is the connection's context, so once setFeeds() deletes it the handler no longer
    // runs on a freed State.
    connect(reply, &QNetworkReply::finished, state.timer,
            [this, &state, reply] { handleFeed(state, reply); });
}

namespace {

// Why the reply is no answer to use; empty when it is one.
QString replyProblem(QNetworkReply *reply)
{
    // Checked first, because the abort also sets a network error whose text would hide the size.
    // With the 4 MiB bound the text reads "over 4096 KiB".
    if (const QVariant limit = reply->property("tooLarge"); limit.isValid())
        return QStringLiteral("the document is over %1 KiB").arg(limit.toLongLong() / 1024);
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && code < 400)
        return reply->errorString();
    // Code 0 with no network error means no HTTP status at all, reported as "HTTP 0".
    if (code >= 400 || code == 0)
        return QStringLiteral("HTTP %1").arg(code);
    return QString();
}

} // namespace

void CapFeedPoller::handleFeed(State &state, QNetworkReply *reply)
{
    reply->deleteLater();
    if (const QString problem = replyProblem(reply); !problem.isEmpty()) {
        failed(state, problem);
        return;
    }
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 304 leaves the stored validators and the taken links unchanged.
    if (code == 304) {
        succeeded(state, "not_modified");
        return;
    }
    const QByteArray body = reply->readAll();
    QString problem;
    const QStringList links = takeDocument(state, body, &problem);
    if (!problem.isEmpty()) {
        failed(state, problem);
        return;
    }
    // The validators are not saved, so the next poll asks for the whole feed and retries the alert
    // the journal could not keep.
    if (state.notKept) {
        failed(state, notKeptReason());
        return;
    }
    state.newEtag = reply->rawHeader("ETag");
    state.newLastModified = reply->rawHeader("Last-Modified");
    // Links no longer in the feed are forgotten, so the set stays the feed's size.
    state.linksInFeed = QSet<QString>(links.cbegin(), links.cend());
    // E.g. if A and B were taken and the feed now lists B and C, taken becomes {B} and only C is
    // fetched.
    state.linksTaken.intersect(state.linksInFeed);
    state.linksToFetch.clear();
    for (const QString &link : links) {
        if (!state.linksTaken.contains(link))
            state.linksToFetch.append(link);
    }
    fetchNextLink(state);
}

QStringList CapFeedPoller::takeDocument(State &state, const QByteArray &body, QString *problem)
{
    QStringList links;
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement()) {
        *problem = reader.hasError() ? reader.errorString() : QStringLiteral("an empty document");
        return links;
    }
    // A single alert document yields no links. A failed read leaves its reason in problem, which
    // handleFeed() turns into a failure.
    if (CapAlert::isAlertElement(reader)) {
        const std::optional<CapAlert> alert = CapAlert::read(reader, problem);
        if (alert)
            take(state, *alert);
        return links;
    }
    // Anything else at the root is refused, including an element named feed outside the Atom
    // namespace.
    if (reader.name() != QLatin1String("feed") || reader.namespaceUri() != atom) {
        *problem = QStringLiteral("neither an Atom feed nor a CAP alert");
        return links;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("entry")) {
            reader.skipCurrentElement();
            continue;
        }
        // held is set once the entry's content gave an alert, and then its link is not fetched.
        bool held = false;
        QString link;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("link")) {
                const auto attributes = reader.attributes();
                const QString rel = attributes.value(QLatin1String("rel")).toString();
                const QString type = attributes.value(QLatin1String("type")).toString();
                // The CAP document of the entry, or its page when nothing says which is CAP.
                const bool page = rel.isEmpty() || rel == QLatin1String("alternate");
                // A link whose type contains "cap" wins over any earlier one. A page link (no rel,
                // or alternate) is kept only while nothing is chosen yet.
                if (type.contains(QLatin1String("cap")) || (link.isEmpty() && page))
                    link = attributes.value(QLatin1String("href")).toString();
                reader.skipCurrentElement();
            } else if (reader.name() == QLatin1String("content")) {
                while (reader.readNextStartElement()) {
                    if (CapAlert::isAlertElement(reader)) {
                        QString ignored;
                        // An inline alert that fails to read is passed over quietly, and the
                        // entry's link, if any, is fetched instead.
                        if (const std::optional<CapAlert> alert = CapAlert::read(reader, &ignored)) {
                            take(state, *alert);
                            held = true;
                        }
                    } else {
                        reader.skipCurrentElement();
                    }
                }
            } else {
                reader.skipCurrentElement();
            }
        }
        if (!held && !link.isEmpty())
            links.append(state.feed.url.resolved(QUrl(link)).toString());
    }
    // An XML error anywhere fails the whole poll, even when earlier entries were already taken.
    if (reader.hasError())
        *problem = QStringLiteral("not well-formed XML (line %1: %2)")
                       .arg(reader.lineNumber())
                       .arg(reader.errorString());
    return links;
}

QString CapFeedPoller::notKeptReason()
{
    return QStringLiteral("the queue cannot be kept on disk, the alert is asked for again");
}

bool CapFeedPoller::take(State &state, const CapAlert &alert)
{
    // Every result but NotKept counts as taken, duplicates and skipped alerts included.
    if (m_intake.take(alert, state.feed.codes).result != CapIntake::Outcome::Result::NotKept)
        return true;
    state.notKept = true;
    return false;
}

void CapFeedPoller::fetchNextLink(State &state)
{
    // All links are done, so the validators of this answer become the ones sent next time.
    if (state.linksToFetch.isEmpty()) {
        state.etag = state.newEtag;
        state.lastModified = state.newLastModified;
        succeeded(state, "ok");
        return;
    }
    const QString link = state.linksToFetch.takeFirst();
    // Links are fetched one after another, each bounded to one alert's size.
    QNetworkReply *reply = get(requestFor(QUrl(link)), CapAlert::MaximumDocumentBytes);
    connect(reply, &QNetworkReply::finished, state.timer,
            [this, &state, reply, link] { handleLinked(state, reply, link); });
}

void CapFeedPoller::handleLinked(State &state, QNetworkReply *reply, const QString &link)
{
    reply->deleteLater();
    if (const QString problem = replyProblem(reply); !problem.isEmpty()) {
        failed(state, link + QStringLiteral(": ") + problem);
        return;
    }
    const QByteArray body = reply->readAll();
    const std::optional<CapAlert> alert = [&] {
        QString problem;
        std::optional<CapAlert> parsed = CapAlert::parse(body, &problem);
        // A linked document that does not parse is reported as a status line, not as a feed
        // failure.
        if (!parsed)
            Q_EMIT statusLine(QStringLiteral("CAP feed entry %1 left out: %2.").arg(link, problem));
        return parsed;
    }();
    // On NotKept the link is not marked taken and failed() clears the rest, so the next full poll
    // fetches it again.
    if (alert && !take(state, *alert)) {
        failed(state, link + QStringLiteral(": ") + notKeptReason());
        return;
    }
    // Taken or not a CAP alert: either way not fetched again while the feed lists it.
    state.linksTaken.insert(link);
    fetchNextLink(state);
}

void CapFeedPoller::succeeded(State &state, const char *result)
{
    ++m_results[QLatin1String(result)];
    state.busy = false;
    // The recovery line follows only a failing run.
    if (state.failing)
        Q_EMIT statusLine(QStringLiteral("CAP feed %1 answers again.").arg(state.feed.url.toDisplayString()));
    state.failing = false;
    state.failures = 0;
    schedule(state);
    Q_EMIT pollEnded(state.index);
}

void CapFeedPoller::failed(State &state, const QString &reason)
{
    ++m_results[QStringLiteral("failed")];
    state.busy = false;
    // Drops the rest of this poll's links. The next poll works them out again from the feed, since
    // the validators were not kept.
    state.linksToFetch.clear();
    // The error line goes out only at the first failure of a run; later failures just lengthen the
    // pause.
    if (!state.failing)
        Q_EMIT errorLine(
            QStringLiteral("**ERROR-CAP feed %1 fails: %2; it is tried again with a growing pause.")
                .arg(state.feed.url.toDisplayString(), reason));
    state.failing = true;
    ++state.failures;
    schedule(state);
    Q_EMIT pollEnded(state.index);
}

} // namespace vantrel
