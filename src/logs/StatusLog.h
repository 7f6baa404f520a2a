#pragma once

#include <QObject>
#include <QString>

namespace vantrel {

// An on-screen text log, newest line first.
class StatusLog final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The text becomes line, CR LF, old text, CR LF.
    void addSessionLine(const QString &line);
    // The text becomes line, CR LF, old text.
    void addStateLine(const QString &line);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void changed();

private:
    QString m_text;
};

// "date time" as every log line starts: short date, blank, long time.
QString logTimeStamp(const QDateTime &when);

} // namespace vantrel
