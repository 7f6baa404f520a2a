#pragma once

#include "base/ControlState.h"
#include "base/TextFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

// The comm-port settings (MV\MVSettings1.txt) and the Settings page controls.
// The file format is two pure functions over Record; the page is filled from
// a record at start-up and read back into one at Save.
class CommSettings final : public QObject {
    Q_OBJECT
public:
    explicit CommSettings(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(CommSettings)

    struct Record {
        bool autoOpen = false;
        // The whole default-port token as shown in its label ("" when absent).
        QString defaultPortToken;
        // The one or two characters after "Port ", as shown ("" when absent).
        QString shownDigits;
        // 1 to 16, or 0 when the file names no usable port.
        int defaultPort = 0;
        bool master = false;

        // The digits a save writes: only a usable port survives.
        QString portDigits() const;
        bool operator==(const Record &other) const;
    };

    static Record parse(const QString &fileText);
    static QString format(const Record &record);

    void read(const QString &fileText);
    // The page's state as the record Save writes.
    Record collect() const;
    // Save: overwrites the file with the page's settings; the text box shows
    // the new text only once it is written.
    TextFile::WriteResult write(const QString &filePath);
    // The operator chose "Port N" in the list (index 0 to 15): the default port
    // the next Save writes. The port in use now stays as it is.
    void choosePort(int index);
    // When the file names a port outside 1 to 16: the line saying which port is
    // used instead; empty otherwise.
    QString portProblem() const;

    const Record &record() const { return m_record; }
    bool autoOpenOnLaunch() const { return m_record.autoOpen; }
    int defaultPortNumber() const { return m_record.defaultPort > 0 ? m_record.defaultPort : 1; }
    QString portDigits() const { return m_record.portDigits(); }
    // The monitor closed the port: the chosen port shows red.
    void showPortClosed() { portChosenLabel.setColor(StatusColor::Red); }

    FlagState autoOpen;
    FlagState master;
    ChoiceState portList;
    TextState defaultPortLabel;
    TextState portChosenLabel; // LblTab7PortChosen1
    TextState fileText; // the file as the Settings page shows it

private:
    void apply(const Record &record);

    Record m_record; // as read at start-up: what is in force for this run
    QString m_chosenDigits; // chosen in this run
};

} // namespace vantrel
