/*
 * Checks an installation folder without sending anything, and builds a text report with an exit
 * status. start reads the folder and the data files at once, collecting problems, which fail the
 * result, and notes, which do not. It then tests that the receive port opens and starts a TCP
 * connect to each automatic-group sign that has a usable IPv4 address, with the CAP check running
 * alongside. m_pending counts the open connects plus one for the CAP check, and each one ending
 * counts it down. The single-shot timer ends any connect still open after ConnectMs, and finish
 * runs at zero, builds the report and emits finished, only once because of m_finished.
 */
#include "app/CommissionCheck.h"

#include "app/CapIntakeWiring.h"
#include "app/DataFiles.h"
#include "base/Clock.h"
#include "base/InstallFolder.h"
#include "base/TextFile.h"
#include "cap/CapCheck.h"
#include "recipients/Recipients.h"
#include "serial/CommPort.h"
#include "serial/CommSettings.h"
#include "serial/SerialLink.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

namespace vantrel {

namespace {

// Columns padded to the widest entry, so the report reads in a terminal and in
// the journal alike.
QStringList aligned(const QVector<QStringList> &rows)
{
    QVector<qsizetype> widths;
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c + 1 < row.size(); ++c) {
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = std::max(widths[c], row.at(c).size());
        }
    }
    QStringList lines;
    for (const QStringList &row : rows) {
        QString line = QStringLiteral("  ");
        for (qsizetype c = 0; c < row.size(); ++c)
            line += c + 1 < row.size() ? row.at(c).leftJustified(widths.at(c) + 2) : row.at(c);
        // A row with only blank cells becomes an empty line rather than a run of spaces.
        lines.append(line.trimmed().isEmpty() ? QString() : line);
    }
    return lines;
}

QString relative(int number)
{
    return InstallFolder::display(QString::fromLatin1(DataFiles::file(number).relativePath));
}

} // namespace

CommissionCheck::CommissionCheck(Clock &clock, const QString &root, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_root(root)
    , m_connectTimer(clock.createTimer(this))
    , m_cap(new CapCheck(root, CapIntakeWiring::tokenFile(), CapIntakeWiring::feedsFile(), this))
{
    // One timeout covers every sign; startSigns starts it once, after all the connects have begun.
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(ConnectMs);
    connect(m_connectTimer, &Timer::timeout, this, &CommissionCheck::handleConnectTimeout);
}

CommissionCheck::~CommissionCheck() = default;

void CommissionCheck::start()
{
    m_report.append(QStringLiteral("Vantrel check of the installation folder ")
                    + InstallFolder::display(m_root));
    // For an unreadable folder, the report holds only its header and the reason; finish then skips
    // the sign table and the result line.
    if (!readFolder()) {
        m_exitStatus = FolderUnreadable;
        finish();
        return;
    }
    // Settings come first, because checkSettings sets the m_portNumber that checkPort opens.
    const QString settings = readFile(DataFiles::Settings, "settings");
    checkSettings(settings);
    checkPort();
    // Sending by hand needs them; a service without windows may go without.
    checkRecipients(readFile(DataFiles::Recipients, "recipient list", true));
    readFile(DataFiles::Groups, "group list", true);
    readGroup(readFile(DataFiles::Automatic, "automatic group"));
    noteMissingFiles();
    // The feeds are asked beside the signs; the report waits for both.
    ++m_pending;
    // Connected before m_cap->start, so a finished signal emitted during start is still counted.
    connect(m_cap, &CapCheck::finished, this, [this] {
        if (--m_pending == 0)
            finish();
    });
    startSigns();
    m_cap->start();
}

bool CommissionCheck::readFolder()
{
    // The folder needs both read and execute permission to list and open its files; the first
    // check that fails names the reason.
    const QFileInfo info(m_root);
    QString why;
    if (!info.exists())
        why = QStringLiteral("it does not exist");
    else if (!info.isDir())
        why = QStringLiteral("it is not a folder");
    else if (!info.isReadable() || !info.isExecutable())
        why = QStringLiteral("this user may not read it");
    if (why.isEmpty())
        return true;
    m_report.append(QStringLiteral("The installation folder cannot be read: ") + why
                    + QStringLiteral(". Set VANTREL_ROOT to the folder the service uses."));
    return false;
}

// A missing file is a note when mayBeMissing is set, and a problem otherwise; an unreadable file
// is always a problem. In all three cases an empty text is returned, so the checks after it run on
// empty input.
QString CommissionCheck::readFile(int number, const char *what, bool mayBeMissing)
{
    const QString path = DataFiles::path(InstallFolder(m_root), number);
    const QString name = relative(number) + QStringLiteral(" (") + QLatin1String(what) + QLatin1Char(')');
    if (!QFileInfo::exists(path)) {
        if (mayBeMissing)
            m_notes.append(name + QStringLiteral(" is missing; a start makes it empty, which a service ")
                           + QStringLiteral("without windows can keep."));
        else
            m_problems.append(name + QStringLiteral(" is missing; a start makes it empty."));
        return QString();
    }
    const std::optional<QString> text = TextFile::readWhole(path);
    if (!text) {
        m_problems.append(name + QStringLiteral(" cannot be read by this user."));
        return QString();
    }
    return *text;
}

void CommissionCheck::noteMissingFiles()
{
    QStringList missing;
    // Only files that have initial content are listed, since only those are the ones a start
    // creates.
    for (const DataFile &file : DataFiles::table()) {
        if (file.initialContent != nullptr
            && !QFileInfo::exists(DataFiles::path(InstallFolder(m_root), file.number)))
            missing.append(relative(file.number));
    }
    if (!missing.isEmpty())
        m_notes.append(QStringLiteral("A start creates what is missing: ")
                       + missing.join(QStringLiteral(", "))
                       + QStringLiteral(" (as the service user, or create them yourself)."));
}

void CommissionCheck::checkSettings(const QString &text)
{
    const CommSettings::Record settings = CommSettings::parse(text);
    const QString file = relative(DataFiles::Settings);
    // Only a port of 1 or more is taken. Otherwise m_portNumber keeps its value, and the problem
    // line says whether no port was named or the named digits were out of range.
    if (settings.defaultPort >= 1) {
        m_portNumber = settings.defaultPort;
    } else if (settings.shownDigits.isEmpty()) {
        m_problems.append(file
                          + QStringLiteral(" names no receive port (\"DefaultCommPort; Port N*\"); a start ")
                          + QStringLiteral("opens Port 1."));
    } else {
        m_problems.append(file + QStringLiteral(" names Port ") + settings.shownDigits
                          + QStringLiteral(", outside 1..16; a start opens Port 1."));
    }
    if (!settings.autoOpen)
        m_problems.append(file
                          + QStringLiteral(" does not open the port at start (\"AutoOpenCommPort1;TRUE*\"): ")
                          + QStringLiteral("a start without windows receives no alert."));
}

void CommissionCheck::checkPort()
{
    // Opened and closed again at once; nothing is read or written on the line.
    CommPort port;
    // Port numbers count from 1 and CommPort indices from 0, so Port 1 is index 0.
    const int index = m_portNumber - 1;
    const QString name = QStringLiteral("Port ") + QString::number(m_portNumber) + QStringLiteral(" (")
        + CommPort::deviceName(index) + QLatin1Char(')');
    port.reset(index, SerialLink::RxQueueSize, SerialLink::TxQueueSize);
    // The port counts as opening when status returns zero or more.
    m_portOpens = port.status(index, -3) >= 0;
    const QString fault = port.fault(index);
    port.done(index);
    m_report.append(QStringLiteral("Receive port ") + name + QStringLiteral(": ")
                    + (m_portOpens ? QStringLiteral("opens") : QStringLiteral("cannot be opened: ") + fault));
}

void CommissionCheck::checkRecipients(const QString &text)
{
    const QStringList lines = RecipientLines::split(text);
    // Line numbers in the messages count from 1; blank lines are skipped, and any other line that
    // names no sign is a problem.
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        if (!line.trimmed().isEmpty() && !RecipientLines::namesSign(line))
            m_problems.append(relative(DataFiles::Recipients) + QStringLiteral(" line ")
                              + QString::number(n + 1) + QStringLiteral(" \"") + line
                              + QStringLiteral("\" has no address."));
    }
}

void CommissionCheck::readGroup(const QString &text)
{
    const QString file = relative(DataFiles::Automatic);
    const QStringList lines = RecipientLines::split(text);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        const QString where = file + QStringLiteral(" line ") + QString::number(n + 1) + QStringLiteral(" \"")
            + line + QStringLiteral("\" ");
        const RecipientEntry entry = RecipientLines::parse(line);
        if (!entry) {
            // The empty line a saved group file ends with is no sign.
            if (!line.trimmed().isEmpty())
                m_problems.append(where
                                  + QStringLiteral("has no address: a delivery walks it and sends nothing."));
            continue;
        }
        // Each parsed line becomes a Sign, even one with a bad address. Setting its outcome now
        // keeps it from being connected, and it shows in the report as NOT REACHED.
        Sign sign;
        sign.line = static_cast<int>(n + 1);
        sign.address = entry->address;
        sign.description = entry->description;
        QHostAddress host;
        if (sign.address.isEmpty()) {
            sign.outcome = QStringLiteral("no address (a \";\" without \"*\")");
            m_problems.append(where + QStringLiteral("has no address between \";\" and \"*\"."));
        } else if (!host.setAddress(sign.address) || host.protocol() != QAbstractSocket::IPv4Protocol) {
            // Names are not looked up: a delivery must not wait on a name server.
            sign.outcome = QStringLiteral("not an IPv4 address");
            m_problems.append(where + QStringLiteral("names \"") + sign.address
                              + QStringLiteral("\", which is no IPv4 address: use an IPv4 address ")
                              + QStringLiteral("(such as 192.168.10.21); host names are not looked up."));
        }
        m_signs.append(sign);
    }
    // Only lines that do not parse at all leave the list empty; a line with a bad address still
    // counts as a sign here.
    if (m_signs.isEmpty())
        m_problems.append(file + QStringLiteral(" holds no sign: alerts would wait in the queue."));
}

void CommissionCheck::startSigns()
{
    // Only signs with no outcome yet are connected.
    for (Sign &sign : m_signs) {
        if (!sign.outcome.isEmpty())
            continue;
        // Every sign at once: the check takes the connect time once, not per sign.
        sign.socket = new QTcpSocket(this);
        sign.startedMs = m_clock.monotonicMs();
        ++m_pending;
        // The lambdas hold the address of this element, so m_signs must not grow or be reallocated
        // after this point.
        Sign *s = &sign;
        connect(sign.socket, &QTcpSocket::connected, this, [this, s] {
            handleSignDone(*s, true,
                           QStringLiteral("connected in %1 ms").arg(m_clock.monotonicMs() - s->startedMs));
        });
        connect(sign.socket, &QTcpSocket::errorOccurred, this,
                [this, s] { handleSignDone(*s, false, s->socket->errorString()); });
        sign.socket->connectToHost(QHostAddress(sign.address), SignPort);
    }
    if (m_pending == 0)
        finish();
    else
        m_connectTimer->start();
}

void CommissionCheck::handleSignDone(Sign &sign, bool reached, const QString &outcome)
{
    // The first outcome wins: a socket error after the timeout, or the timeout after a connect,
    // changes nothing and does not count down twice.
    if (!sign.outcome.isEmpty())
        return;
    sign.outcome = outcome;
    sign.reached = reached;
    // Nothing is sent: the connection only shows the sign listens.
    sign.socket->abort();
    if (--m_pending == 0)
        finish();
}

void CommissionCheck::handleConnectTimeout()
{
    for (Sign &sign : m_signs) {
        // Each sign still open is ended through handleSignDone, so the last one brings m_pending
        // to zero and calls finish.
        if (sign.socket && sign.outcome.isEmpty())
            handleSignDone(sign, false, QStringLiteral("no connection within %1 ms").arg(ConnectMs));
    }
}

void CommissionCheck::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_connectTimer->stop();
    if (m_exitStatus != FolderUnreadable) {
        // reached counts only signs whose connect succeeded; signs refused for their address are
        // counted as missed.
        const auto reached
            = std::count_if(m_signs.cbegin(), m_signs.cend(), [](const Sign &s) { return s.reached; });
        m_report.append(QStringLiteral("Automatic group: %1 sign(s), port %2 of each, %3 ms allowed")
                            .arg(m_signs.size())
                            .arg(SignPort)
                            .arg(ConnectMs));
        QVector<QStringList> rows;
        for (const Sign &sign : m_signs) {
            rows.append({ QStringLiteral("line %1").arg(sign.line), sign.address,
                          sign.description.isEmpty() ? QStringLiteral("-") : sign.description,
                          sign.reached ? QStringLiteral("ok") : QStringLiteral("NOT REACHED"),
                          sign.outcome });
        }
        m_report.append(aligned(rows));
        // The CAP check's problems are merged before the problem list is printed, so they count
        // toward the result line and the exit status.
        m_report += m_cap->report();
        m_problems += m_cap->problems();
        if (!m_problems.isEmpty()) {
            m_report.append(QStringLiteral("Problems in the settings and list files:"));
            for (const QString &problem : std::as_const(m_problems))
                m_report.append(QStringLiteral("  ") + problem);
        }
        if (!m_notes.isEmpty()) {
            m_report.append(QStringLiteral("Notes:"));
            for (const QString &note : std::as_const(m_notes))
                m_report.append(QStringLiteral("  ") + note);
        }
        const qsizetype missed = m_signs.size() - reached;
        // Any of the three fails the check; notes never do. For example, with the port opening, no
        // problems and 2 of 3 signs reached, missed is 1 and the status becomes NotReachable.
        if (!m_portOpens || missed > 0 || !m_problems.isEmpty())
            m_exitStatus = NotReachable;
        m_report.append(QStringLiteral("Result: receive port %1, %2 of %3 sign(s) reached, %4 problem(s)")
                            .arg(m_portOpens ? QStringLiteral("opens") : QStringLiteral("NOT OPEN"))
                            .arg(reached)
                            .arg(m_signs.size())
                            .arg(m_problems.size()));
    }
    Q_EMIT finished(m_exitStatus);
}

} // namespace vantrel
