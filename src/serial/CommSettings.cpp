/*
 * Reads and writes the comm-port settings text and keeps the Settings page controls in step with
 * it. parse turns the text into a Record, and read stores that as the record in force for the run,
 * which apply then shows on the switches and labels. choosePort only notes the operator's pick,
 * while collect lays that pick and the switches over the stored record for write to format into
 * the file. Nothing chosen during a run changes m_record, so portProblem and defaultPortNumber
 * keep describing the port read at start-up.
 */
#include "serial/CommSettings.h"

#include "base/SettingsText.h"
#include "base/TextFile.h"

#include <tuple>

namespace vantrel {

namespace {

const QString portKey = QStringLiteral("DefaultCommPort;");
const QString autoOpenKey = QStringLiteral("AutoOpenCommPort1;");
// parse takes the port token from index 0 and the auto-open token from index 1, so this order must
// stay as it is.
const QStringList commKeys { portKey, autoOpenKey };

} // namespace

QString CommSettings::Record::portDigits() const
{
    // With no usable port a save writes "Port *", which parse reads back as Port 1. For example, a
    // file naming Port 17 gives defaultPort 0, is saved as "Port *" and reopens as Port 1.
    return defaultPort > 0 ? shownDigits : QString();
}

bool CommSettings::Record::operator==(const Record &o) const
{
    return std::tie(autoOpen, defaultPortToken, shownDigits, defaultPort, master)
        == std::tie(o.autoOpen, o.defaultPortToken, o.shownDigits, o.defaultPort, o.master);
}

CommSettings::CommSettings(QObject *parent)
    : QObject(parent)
{
    QStringList ports;
    for (int i = 1; i <= 16; ++i)
        ports << QStringLiteral("Port %1").arg(i);
    portList.setEntries(ports);
    connect(&portList, &ChoiceState::chosen, this, &CommSettings::choosePort);
}

CommSettings::Record CommSettings::parse(const QString &text)
{
    const QStringList tokens = tokenizeSettings(text, commKeys);
    Record r;
    r.autoOpen = tokens.at(1).contains(QLatin1String("TRUE"));
    r.defaultPortToken = tokens.at(0);
    // The master line is written last and never classified, so it is not read back.
    if (r.defaultPortToken.contains(QLatin1String("DefaultCommPort; Port *")))
        r.defaultPortToken = QStringLiteral("DefaultCommPort; Port 1*");

    const int key = static_cast<int>(r.defaultPortToken.indexOf(portKey));
    const int port = static_cast<int>(r.defaultPortToken.indexOf(QLatin1String("Port "), key < 0 ? 0 : key));
    if (port < 0)
        return r;
    // The first character is always kept, and the second only if it is a digit. So "Port 12*"
    // gives "12", "Port 3*" gives "3", and "Port 17*" gives "17", which leaves defaultPort at 0.
    const QString two = r.defaultPortToken.mid(port + 5, 2);
    r.shownDigits = two.left(1);
    if (two.size() == 2 && two.at(1).isDigit())
        r.shownDigits += two.at(1);
    bool ok = false;
    const int number = r.shownDigits.toInt(&ok);
    // A character such as "X" fails toInt, but shownDigits stays non-empty, so portProblem still
    // reports it.
    if (ok && number >= 1 && number <= 16)
        r.defaultPort = number;
    return r;
}

QString CommSettings::format(const Record &r)
{
    return autoOpenKey + settingsFlag(r.autoOpen) + crlf() + QStringLiteral("DefaultCommPort; Port ")
        + r.portDigits() + QStringLiteral("*") + crlf() + QStringLiteral("Master= ")
        + (r.master ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral("*") + crlf();
}

void CommSettings::read(const QString &text)
{
    m_record = parse(text);
    apply(m_record);
}

void CommSettings::apply(const Record &r)
{
    autoOpen.setChecked(r.autoOpen);
    master.setChecked(r.master);
    defaultPortLabel.setText(r.defaultPortToken);
    // A port outside 1 to 16 is not the one opened: the label names the one that is.
    if (!r.shownDigits.isEmpty())
        portChosenLabel.setText(QStringLiteral("Port ")
                                + (r.defaultPort > 0 ? r.shownDigits : QStringLiteral("1"))
                                + QStringLiteral(" - 9600 Baud, 8,N,1"));
}

QString CommSettings::portProblem() const
{
    if (m_record.shownDigits.isEmpty() || m_record.defaultPort > 0)
        return QString();
    return QStringLiteral("**ERROR-The settings name Port ") + m_record.shownDigits
        + QStringLiteral(" as the default comm port; only Port 1 to Port 16 exist, so Port ")
        + QString::number(defaultPortNumber()) + QStringLiteral(" is used.");
}

CommSettings::Record CommSettings::collect() const
{
    Record r = m_record;
    r.autoOpen = autoOpen.isChecked();
    r.master = master.isChecked();
    // Without a choice in this run the port read at start-up is kept, not lost.
    if (!m_chosenDigits.isEmpty()) {
        r.shownDigits = m_chosenDigits;
        // toInt cannot fail here, because choosePort only stores 1 to 16.
        r.defaultPort = m_chosenDigits.toInt();
        r.defaultPortToken = QStringLiteral("DefaultCommPort; Port ") + m_chosenDigits + QStringLiteral("*");
    }
    return r;
}

TextFile::WriteResult CommSettings::write(const QString &filePath)
{
    return writeSettingsFile(filePath, format(collect()), fileText);
}

void CommSettings::choosePort(int index)
{
    if (index < 0 || index > 15)
        return;
    // Keeps the list's selection in step when the call did not come from the list itself.
    if (portList.index() != index)
        portList.setIndex(index);
    m_chosenDigits = QString::number(index + 1);
    defaultPortLabel.setText(QStringLiteral("Comm Port on Launch= Port ") + m_chosenDigits);
}

} // namespace vantrel
