#pragma once

#include "base/ControlState.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

// The comm-port settings (MV\MVSettings1.txt) and the Settings page controls.
class CommSettings final : public QObject {
    Q_OBJECT
public:
    explicit CommSettings(QObject *parent = nullptr);

    struct Record {
        QString defaultPortToken;
        QString autoOpenToken;
        bool master = false;
    };

    void read(const QString &fileText);
    // Builds and writes the file; returns the text shown. Confirmation is the caller's.
    QString write(const QString &filePath);
    // The operator chose "Port N" in the list (index 0 to 15).
    void choosePort(int index);

    const Record &record() const { return m_record; }
    bool autoOpenOnLaunch() const { return m_record.autoOpenToken.contains(QLatin1String("TRUE")); }
    int defaultPortNumber() const { return m_defaultPort; }
    QString portDigits() const { return m_portDigits; }

    FlagState autoOpen; // ckSettings1
    FlagState master; // ckSettingsMaster1
    ChoiceState portList; // cboSettingsCommPort1
    TextState defaultPortLabel; // lblSettingsDefaultCommPort1
    TextState portChosenLabel; // LblTab7PortChosen1
    TextState fileText; // txtSettings1

Q_SIGNALS:
    // The current serial port follows the operator's choice at once.
    void portChosen(int index);

private:
    Record m_record;
    int m_defaultPort = 1;
    QString m_portDigits; // as read at start-up
    QString m_chosenDigits; // chosen in this run
};

} // namespace vantrel
