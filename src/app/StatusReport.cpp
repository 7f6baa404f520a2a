/*
 * Turns a RelayStatus snapshot into three outputs: a JSON health object, Prometheus text-format
 * metrics and an HTML page that reloads itself. All three share the health rule and small
 * functions that map enums to fixed lowercase words. Every value is read from RelayStatus at the
 * call, and nothing is kept between calls. Times appear as epoch seconds in the metrics, as UTC
 * ISO text in the JSON, and as "yyyy-MM-dd HH:mm:ss" text on the page. Label values and page text
 * are escaped before they are written.
 */
#include "app/StatusReport.h"

#include "app/RelayStatus.h"

#include <QJsonValue>

namespace vantrel::StatusReport {

namespace {

// Closed, and any value outside the enum, fall out of the switch to "closed"; outcomeName and
// healthName use the same shape for their last case.
QLatin1String portStateName(RelayStatus::PortState state)
{
    switch (state) {
    case RelayStatus::PortState::Open:
        return QLatin1String("open");
    case RelayStatus::PortState::Failing:
        return QLatin1String("failing");
    case RelayStatus::PortState::Closed:
        break;
    }
    return QLatin1String("closed");
}

QLatin1String outcomeName(DeliveryResult::Outcome outcome)
{
    switch (outcome) {
    case DeliveryResult::Outcome::Delivered:
        return QLatin1String("delivered");
    case DeliveryResult::Outcome::Partial:
        return QLatin1String("partial");
    case DeliveryResult::Outcome::Failed:
        break;
    }
    return QLatin1String("failed");
}

QLatin1String healthName(Health health)
{
    switch (health) {
    case Health::Ok:
        return QLatin1String("ok");
    case Health::Degraded:
        return QLatin1String("degraded");
    case Health::Failing:
        break;
    }
    return QLatin1String("failing");
}

// Why a sign missed a delivery, as a label value.
QByteArray failureLabel(const std::optional<SignJudgement::Failure> &failure)
{
    // No recorded failure means the sign was never judged before the delivery ended, labelled
    // cut_off; Failure::None gives "none".
    if (!failure)
        return "cut_off";
    switch (*failure) {
    case SignJudgement::Failure::Refused:
        return "refused";
    case SignJudgement::Failure::NoConnection:
        return "no_connection";
    case SignJudgement::Failure::NoAnswer:
        return "no_answer";
    case SignJudgement::Failure::OtherAnswer:
        return "other_answer";
    case SignJudgement::Failure::None:
        break;
    }
    return "none";
}

// Seconds since the epoch with milliseconds, as Prometheus timestamps are.
QByteArray epochSeconds(const QDateTime &at)
{
    // Three decimals keep the milliseconds: 1700000000123 ms gives 1700000000.123.
    return QByteArray::number(static_cast<double>(at.toMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

QByteArray html(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QString timeText(const QDateTime &at)
{
    // An invalid time, such as a sign that never acknowledged, reads "never".
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("never");
}

QString ageText(const QDateTime &at, const QDateTime &now)
{
    if (!at.isValid())
        return QStringLiteral("no alert since the start");
    // A time after now counts as 0 s, never negative. Integer division drops the rest: 150 s gives
    // "2 min", 7199 s gives "119 min", and 7200 s gives "2 h".
    const qint64 s = std::max<qint64>(0, at.secsTo(now));
    QString age = s < 120 ? QStringLiteral("%1 s").arg(s)
        : s < 7200        ? QStringLiteral("%1 min").arg(s / 60)
                          : QStringLiteral("%1 h").arg(s / 3600);
    return timeText(at) + QStringLiteral(" (") + age + QStringLiteral(" ago)");
}

} // namespace

QByteArray labelValue(const QString &text)
{
    QByteArray out;
    // Backslash, double quote and newline are escaped as label values in the text format need.
    // Bytes are examined after UTF-8 encoding, and multi-byte sequences hold none of those ASCII
    // bytes, so they pass unchanged. For example, a"b becomes a\"b.
    for (const char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

void family(QByteArray &out, const char *name, const char *type, const char *help)
{
    // The HELP line, then the TYPE line, written once before the family's samples.
    out += QByteArray("# HELP ") + name + ' ' + help + '\n';
    out += QByteArray("# TYPE ") + name + ' ' + type + '\n';
}

Health health(const RelayStatus &status)
{
    // Order decides: a port that is not open is failing whatever the last delivery did, a failed
    // delivery beats a partial one, and a journal problem gives degraded only when nothing worse
    // applies.
    if (status.portState() != RelayStatus::PortState::Open)
        return Health::Failing;
    const std::optional<DeliveryResult> last = status.lastAutomaticResult();
    if (last && last->outcome() == DeliveryResult::Outcome::Failed)
        return Health::Failing;
    if (last && last->outcome() == DeliveryResult::Outcome::Partial)
        return Health::Degraded;
    // Alerts still go out, but a restart now would lose them.
    if (!status.journalProblem().isEmpty())
        return Health::Degraded;
    return Health::Ok;
}

QJsonObject healthJson(const RelayStatus &status, const QDateTime &now)
{
    QJsonObject port { { QStringLiteral("name"), status.portName() },
                       { QStringLiteral("state"), portStateName(status.portState()) } };
    // How long no alert could come in: the first thing a watcher needs when the port is not open.
    if (const QDateTime since = status.portNotOpenSince(); since.isValid()) {
        port.insert(QStringLiteral("notOpenSince"), since.toUTC().toString(Qt::ISODate));
        // Clamped to 0 so that a start time after now never shows negative seconds.
        port.insert(QStringLiteral("secondsNotOpen"),
                    static_cast<double>(std::max<qint64>(0, since.secsTo(now))));
    }
    // Null rather than left out, so every key of the object is present on each call;
    // lastAlertOrigin does the same when empty.
    QJsonValue sinceAlert = QJsonValue::Null;
    if (status.lastAlertAt().isValid())
        sinceAlert = static_cast<double>(std::max<qint64>(0, status.lastAlertAt().secsTo(now)));
    QJsonValue lastDelivery = QJsonValue::Null;
    if (const std::optional<DeliveryResult> last = status.lastAutomaticResult()) {
        lastDelivery = QJsonObject { { QStringLiteral("result"), outcomeName(last->outcome()) },
                                     { QStringLiteral("signs"), last->signs },
                                     { QStringLiteral("delivered"), last->delivered() },
                                     { QStringLiteral("text"), last->text() } };
    }
    return { { QStringLiteral("status"), healthName(health(status)) },
             { QStringLiteral("port"), port },
             { QStringLiteral("secondsSinceLastAlert"), sinceAlert },
             { QStringLiteral("lastAlertOrigin"),
               status.lastAlertOrigin().isEmpty() ? QJsonValue() : QJsonValue(status.lastAlertOrigin()) },
             { QStringLiteral("queueLength"), status.queueLength() },
             { QStringLiteral("queueJournal"),
               status.journalProblem().isEmpty() ? QJsonValue(QStringLiteral("kept"))
                                                 : QJsonValue(status.journalProblem()) },
             { QStringLiteral("groupSize"), status.groupSize() },
             { QStringLiteral("lastDelivery"), lastDelivery } };
}

QByteArray metrics(const RelayStatus &status, const ProcessFacts &process)
{
    QByteArray out;
    // A size guess only: 2048 bytes of fixed text plus 160 per sign, so 10 signs reserve 3648
    // bytes; the output may grow past it.
    out.reserve(2048 + 160 * status.groupSize());
    // An empty version or an invalid start time leaves the whole family out, HELP and TYPE
    // included.
    if (!process.version.isEmpty()) {
        family(out, "vantrel_build_info", "gauge", "Always 1; the version of the running program.");
        out += "vantrel_build_info{version=\"" + labelValue(process.version) + "\"} 1\n";
    }
    if (process.startedAt.isValid()) {
        family(out, "process_start_time_seconds", "gauge",
               "Start time of the process since the epoch, in seconds.");
        out += "process_start_time_seconds " + epochSeconds(process.startedAt) + '\n';
    }
    family(out, "vantrel_alerts_received_total", "counter", "Alerts read from the receive port.");
    out += "vantrel_alerts_received_total " + QByteArray::number(status.alertsReceived()) + '\n';
    family(out, "vantrel_alerts_acknowledged_total", "counter", "Alerts acknowledged to the alert receiver.");
    out += "vantrel_alerts_acknowledged_total " + QByteArray::number(status.alertsAcknowledged()) + '\n';

    family(out, "vantrel_deliveries_total", "counter", "Ended deliveries by path and result.");
    // Every path and result pair is written, zeros included, so six samples always appear.
    for (const auto path : { RelayStatus::Path::Automatic, RelayStatus::Path::Manual }) {
        const char *pathName = path == RelayStatus::Path::Automatic ? "automatic" : "manual";
        for (const auto outcome : { DeliveryResult::Outcome::Delivered, DeliveryResult::Outcome::Partial,
                                    DeliveryResult::Outcome::Failed }) {
            out += QByteArray("vantrel_deliveries_total{path=\"") + pathName + "\",result=\""
                + QByteArray(outcomeName(outcome).data()) + "\"} "
                + QByteArray::number(status.deliveries(path, outcome)) + '\n';
        }
    }

    family(out, "vantrel_delivery_duration_seconds", "histogram",
           "From dispatch until every sign of the delivery was judged.");
    for (const auto path : { RelayStatus::Path::Automatic, RelayStatus::Path::Manual }) {
        const QByteArray pathName = path == RelayStatus::Path::Automatic ? "automatic" : "manual";
        const RelayStatus::Durations &durations = status.durations(path);
        const auto &bounds = RelayStatus::durationBounds();
        // One bucket per bound, with le written to 6 significant digits and holding the count at
        // or below it; the +Inf bucket and _count both carry the total count.
        for (size_t i = 0; i < bounds.size(); ++i) {
            out += "vantrel_delivery_duration_seconds_bucket{path=\"" + pathName + "\",le=\""
                + QByteArray::number(bounds[i], 'g', 6) + "\"} " + QByteArray::number(durations.atOrBelow[i])
                + '\n';
        }
        out += "vantrel_delivery_duration_seconds_bucket{path=\"" + pathName + "\",le=\"+Inf\"} "
            + QByteArray::number(durations.count) + '\n';
        out += "vantrel_delivery_duration_seconds_sum{path=\"" + pathName + "\"} "
            + QByteArray::number(durations.sumSeconds, 'f', 3) + '\n';
        out += "vantrel_delivery_duration_seconds_count{path=\"" + pathName + "\"} "
            + QByteArray::number(durations.count) + '\n';
    }

    const QVector<SignTile> &tiles = status.signBoard().tiles();
    // A sign not judged yet (none since the start, or in the delivery under
    // way) has no sample: "down" would be a guess, and an alert rule would
    // fire after every start.
    family(out, "vantrel_sign_up", "gauge",
           "1 when the sign acknowledged its last judged session, 0 when it missed it; absent until judged.");
    for (const SignTile &tile : tiles) {
        const bool up = tile.state == SignTile::State::Up;
        // Sending and unknown tiles write no sample, and a retrying sign counts as 0.
        if (up || tile.state == SignTile::State::Down || tile.state == SignTile::State::Retrying)
            out += "vantrel_sign_up{address=\"" + labelValue(tile.address) + "\"} " + (up ? "1" : "0") + '\n';
    }
    family(out, "vantrel_sign_last_ack_timestamp_seconds", "gauge",
           "When the sign last acknowledged a message; absent until it has.");
    for (const SignTile &tile : tiles) {
        if (tile.lastAcknowledged.isValid())
            out += "vantrel_sign_last_ack_timestamp_seconds{address=\"" + labelValue(tile.address) + "\"} "
                + epochSeconds(tile.lastAcknowledged) + '\n';
    }

    family(out, "vantrel_sign_failures_total", "counter",
           "Deliveries a sign of the automatic group missed, by why (after the retry).");
    const auto &failures = status.signFailures();
    // Each key pairs an address with an optional failure; an empty failure is labelled cut_off.
    for (auto failure = failures.cbegin(); failure != failures.cend(); ++failure) {
        out += "vantrel_sign_failures_total{address=\"" + labelValue(failure.key().first) + "\",reason=\""
            + failureLabel(failure.key().second) + "\"} " + QByteArray::number(failure.value()) + '\n';
    }

    family(out, "vantrel_queue_items", "gauge", "Alerts waiting for or in automatic delivery.");
    out += "vantrel_queue_items " + QByteArray::number(status.queueLength()) + '\n';
    family(out, "vantrel_serial_port_open", "gauge", "1 while the receive port is open.");
    out += QByteArray("vantrel_serial_port_open ")
        + (status.portState() == RelayStatus::PortState::Open ? "1" : "0") + '\n';
    family(out, "vantrel_last_alert_timestamp_seconds", "gauge",
           "When the last alert was read; absent until one has been.");
    // HELP and TYPE are written even when no sample follows.
    if (status.lastAlertAt().isValid())
        out += "vantrel_last_alert_timestamp_seconds " + epochSeconds(status.lastAlertAt()) + '\n';
    return out;
}

QByteArray page(const RelayStatus &status, const QDateTime &now, int refreshSeconds)
{
    const Health state = health(status);
    QByteArray out;
    out.reserve(2048 + 300 * status.groupSize());
    // refreshSeconds goes into the meta refresh, so the browser reloads the page by itself; the
    // health word serves both as the badge's CSS class and as its text.
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"refresh\" content=\""
        + QByteArray::number(refreshSeconds)
        + "\">\n<title>Vantrel status</title>\n<style>\n"
          "body{font-family:sans-serif;margin:1.5em;background:#f4f4f4;color:#111}\n"
          "h1{font-size:1.4em;margin:0 0 .6em}\n"
          ".facts{display:grid;grid-template-columns:max-content auto;gap:.3em 1.2em;margin-bottom:1.2em}\n"
          ".facts dt{font-weight:bold}.facts dd{margin:0}\n"
          ".badge{display:inline-block;padding:.1em .6em;border-radius:.3em;color:#000}\n"
          ".ok{background:#3c3}.degraded{background:#fc3}.failing{background:#e33;color:#fff}\n"
          ".board{display:flex;flex-wrap:wrap;gap:.6em;list-style:none;padding:0}\n"
          ".tile{width:19em;padding:.6em;border-radius:.4em;border:1px solid #555}\n"
          ".tile.up{background:#3c3}.tile.down{background:#e33;color:#fff}"
          ".tile.unknown,.tile.sending{background:#ccc}.tile.retrying{background:#fc3}\n"
          ".tile .address{font-weight:bold;font-family:monospace;font-size:1.1em}\n"
          ".tile .ack{font-size:.85em;white-space:nowrap}\n"
          "</style>\n</head>\n<body>\n<h1>Vantrel relay <span class=\"badge "
        + QByteArray(healthName(state).data()) + "\">" + QByteArray(healthName(state).data())
        + "</span></h1>\n<dl class=\"facts\">\n";
    // Every value goes through html(), so an address or origin holding < or & shows as text, not
    // markup.
    const auto fact = [&out](const char *name, const QString &value) {
        out += QByteArray("<dt>") + name + "</dt><dd>" + html(value) + "</dd>\n";
    };
    QString port = status.portName() + QStringLiteral(": ") + portStateName(status.portState());
    // The port line adds when it stopped being open and how long ago, only when that time is
    // valid.
    if (const QDateTime since = status.portNotOpenSince(); since.isValid())
        port += QStringLiteral(", not open since ") + ageText(since, now);
    fact("Receive port", port);
    fact("Last alert",
         status.lastAlertOrigin().isEmpty()
             ? ageText(status.lastAlertAt(), now)
             : ageText(status.lastAlertAt(), now) + QStringLiteral(", from ") + status.lastAlertOrigin());
    fact("Queue", QString::number(status.queueLength()) + QStringLiteral(" waiting"));
    const std::optional<DeliveryResult> last = status.lastAutomaticResult();
    fact("Last delivery", last ? last->text() : QStringLiteral("none since the start"));
    fact("Page time", timeText(now));
    out += "</dl>\n<h2>Automatic group (" + QByteArray::number(status.groupSize()) + " signs)</h2>\n";
    out += "<ul class=\"board\">\n";
    for (const SignTile &tile : status.signBoard().tiles()) {
        // The state word is also the tile's CSS class; any state not named here falls back to
        // "unknown".
        const char *kind = tile.state == SignTile::State::Up ? "up"
            : tile.state == SignTile::State::Down            ? "down"
            : tile.state == SignTile::State::Retrying        ? "retrying"
            : tile.state == SignTile::State::Sending         ? "sending"
                                                             : "unknown";
        out += QByteArray("<li class=\"tile ") + kind + "\"><div class=\"address\">" + html(tile.address)
            + "</div><div class=\"description\">" + html(tile.description)
            + "</div><div class=\"ack\">last acknowledged: " + html(timeText(tile.lastAcknowledged))
            + "</div></li>\n";
    }
    out += "</ul>\n</body>\n</html>\n";
    return out;
}

} // namespace vantrel::StatusReport
