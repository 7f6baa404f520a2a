#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vantrel::test {

// Debian's pyftpdlib with its own replies, on a loopback address and a free
// port, serving a fresh folder to "user".
class PyFtpServer {
public:
    static constexpr int WaitMs = 20000;

    explicit PyFtpServer(const QString &address = QStringLiteral("127.0.0.21"));
    ~PyFtpServer();
    Q_DISABLE_COPY_MOVE(PyFtpServer)

    static bool available();
    bool start(const QString &password = QStringLiteral("pass"), const QStringList &extra = {});

    quint16 port() const { return m_port; }
    QString site() const { return m_address + QLatin1Char(':') + QString::number(m_port); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QByteArray bytes(const QString &name) const;
    void put(const QString &name, const QByteArray &bytes) const;
    // The files the folder holds, by name.
    QStringList fileNames() const;

private:
    QString m_address;
    QProcess m_process;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
};

} // namespace vantrel::test
