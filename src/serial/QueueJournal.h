#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// The IncomingBuffer kept on disk, so an alert that was acknowledged to the
// receiver survives a power cut or a killed process until it is delivered.
// One item per line, with its line breaks and "%" written as %0D, %0A, %25;
// the file is replaced whole and synced each time, never left half-written.
class QueueJournal final {
public:
    explicit QueueJournal(const QString &path);

    QString path() const { return m_path; }
    // The items found in the file, oldest first; none when there is no file.
    QStringList read() const;
    // Replaces the file's items; false (see errorString()) when it could not.
    bool write(const QStringList &items);
    QString errorString() const { return m_error; }

    static QString encode(const QString &item);
    static QString decode(const QString &line);

private:
    QString m_path;
    QString m_error;
};

} // namespace vantrel
