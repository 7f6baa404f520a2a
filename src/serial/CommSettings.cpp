#include "serial/CommSettings.h"

#include "base/SettingsText.h"
#include "base/TextFile.h"

namespace vantrel {

namespace {

const QStringList commKeys { QStringLiteral("DefaultCommPort;"), QStringLiteral("AutoOpenCommPort1;") };

} // namespace

CommSettings::CommSettings(QObject *parent)
    : QObject(parent)
{
    QStringList ports;
    for (int i = 1; i <= 16; ++i)
        ports << QStringLiteral("Port %1").arg(i);
    portList.setEntries(ports);
    connect(&portList, &ChoiceState::chosen, this, &CommSettings::choosePort);
}

void CommSettings::read(const QString &text)
{
    const QStringList tokens = tokenizeSettings(text, commKeys);
    m_record.defaultPortToken = tokens.at(0);
    m_record.autoOpenToken = tokens.at(1);

    autoOpen.setChecked(m_record.autoOpenToken.contains(QLatin1String("TRUE")));
    if (m_record.defaultPortToken.contains(QLatin1String("DefaultCommPort; Port *")))
        m_record.defaultPortToken = QStringLiteral("DefaultCommPort; Port 1*");
    defaultPortLabel.setText(m_record.defaultPortToken);

    const int key = static_cast<int>(m_record.defaultPortToken.indexOf(commKeys.at(0)));
    const int port
        = static_cast<int>(m_record.defaultPortToken.indexOf(QLatin1String("Port "), key < 0 ? 0 : key));
    if (port < 0)
        return;
    const QString two = m_record.defaultPortToken.mid(port + 5, 2);
    QString digits = two.left(1);
    if (two.size() == 2 && two.at(1).isDigit())
        digits += two.at(1);
    bool ok = false;
    const int number = digits.toInt(&ok);
    portChosenLabel.setText(QStringLiteral("Port ") + digits + QStringLiteral(" - 9600 Baud, 8,N,1"));
    if (ok && number >= 1 && number <= 16) {
        m_defaultPort = number;
        m_portDigits = digits;
    }
}

void CommSettings::choosePort(int index)
{
    if (index < 0 || index > 15)
        return;
    if (portList.index() != index)
        portList.setIndex(index);
    m_chosenDigits = QString::number(index + 1);
    defaultPortLabel.setText(QStringLiteral("Comm Port on Launch= Port ") + m_chosenDigits);
    Q_EMIT portChosen(index);
}

QString CommSettings::write(const QString &filePath)
{
    // Without a choice in this run the port read at start-up is kept, not lost.
    const QString digits = m_chosenDigits.isEmpty() ? m_portDigits : m_chosenDigits;
    const QString text = QStringLiteral("AutoOpenCommPort1;") + settingsFlag(autoOpen.isChecked()) + crlf()
        + QStringLiteral("DefaultCommPort; Port ") + digits + QStringLiteral("*") + crlf()
        + QStringLiteral("Master= ") + (master.isChecked() ? QStringLiteral("True") : QStringLiteral("False"))
        + QStringLiteral("*") + crlf();
    fileText.setText(text);
    TextFile::write(filePath, text + crlf());
    return text;
}

} // namespace vantrel
