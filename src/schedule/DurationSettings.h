#pragma once

#include "base/ControlState.h"
#include "base/TextFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

// The Scheduler settings (MV\MVDurationSettings1.txt). The file format is two
// pure functions over Record. The record read at start-up is what is in force
// for this run; the page's controls hold what Save writes.
class DurationSettings final : public QObject {
    Q_OBJECT
public:
    explicit DurationSettings(QObject *parent = nullptr);

    enum Option { NoOption = -1, RunBlankPage = 0, RunDateTime = 1, RunPage = 2 };

    struct Record {
        bool activate = true;
        int option = RunBlankPage;
        QString durationPage = QStringLiteral("A");
        bool autoUpdate = true;
        QString updateHour = QStringLiteral("03");
        QString updateMinute = QStringLiteral("00");
        QString pageAfterUpdate = QStringLiteral("B");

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

    const Record &record() const { return m_record; }
    QString durationPage() const { return m_record.durationPage; }
    QString updateHour() const { return m_record.updateHour; }
    QString updateMinute() const { return m_record.updateMinute; }
    QString pageAfterUpdate() const { return m_record.pageAfterUpdate; }
    void setUpdateTime(const QString &hour, const QString &minute);
    void setPageAfterUpdate(const QString &page);
    void setDurationPage(const QString &page);

    FlagState activateDuration; // chkActivateDuration1
    ChoiceState durationOption; // optDuration1 (index 0..2 for options 1..3)
    TextState durationPageLabel; // lblTab8Page1
    FlagState autoTimeUpdate; // ChkAutoTimeUpdate1
    TextState resetTimeLabel; // lblResetTime2
    TextState pageAfterResetLabel; // lblPageAfterReset1
    ChoiceState hourList; // cboHourSet1
    ChoiceState minuteList; // cboMinSet1
    ChoiceState pageList; // cboPageToRun1
    TextState fileText; // txtTab8DurationSettings1

private:
    void apply(const Record &record);

    Record m_record;
};

} // namespace vantrel
