#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace vantrel {

class RelayStatus;

// The relay's status in the three forms a watcher asks for. Each reads the
// status as it is now and holds nothing, so a request costs one pass over the
// group and nothing between requests.
namespace StatusReport {

enum class Health { Ok, Degraded, Failing };

// Failing with the receive port not open or a delivery that reached no sign;
// degraded when the last delivery missed some signs.
Health health(const RelayStatus &status);
QJsonObject healthJson(const RelayStatus &status, const QDateTime &now);
// What the process is, for the metrics: its version and when it started.
struct ProcessFacts {
    QString version;
    QDateTime startedAt;
};
// A metric family's HELP and TYPE lines.
void family(QByteArray &out, const char *name, const char *type, const char *help);
// A label value: backslash, double quote and line feed escaped.
QByteArray labelValue(const QString &text);
// The Prometheus text format, version 0.0.4.
QByteArray metrics(const RelayStatus &status, const ProcessFacts &process = {});
// A page that refreshes itself every `refreshSeconds`; nothing loaded from elsewhere.
QByteArray page(const RelayStatus &status, const QDateTime &now, int refreshSeconds = 5);

} // namespace StatusReport
} // namespace vantrel
