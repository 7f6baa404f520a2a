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
    Q_DISABLE_COPY_MOVE(DurationSettings)

    enum Option { NoOption = -1, RunBlankPage = 0, RunDateTime = 1, RunPage = 2 };

    struct Record {
        bool activate = true;
        int option = RunBlankPage;
        QString durationPage = QStringLiteral("A");
        bool autoUpdate = true;
        int updateHour = 3; // 0 to 23
        int updateMinute = 0; // 0 to 59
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
    int updateHour() const { return m_record.updateHour; }
    int updateMinute() const { return m_record.updateMinute; }
    QString pageAfterUpdate() const { return m_record.pageAfterUpdate; }
    // The set button: the hour, minute and page chosen in the lists go into
    // the record in memory and show beside them.
    void takeChosenUpdateTime();
    void setPageAfterUpdate(const QString &page);
    void setDurationPage(const QString &page);
    // "07 : 05", as the update time shows.
    static QString updateTimeText(int hour, int minute);

    FlagState activateDuration;
    ChoiceState durationOption; // index 0..2 for options 1..3
    TextState durationPageLabel;
    FlagState autoTimeUpdate;
    TextState resetTimeLabel;
    TextState pageAfterResetLabel;
    ChoiceState hourList;
    ChoiceState minuteList;
    ChoiceState pageList;
    TextState fileText;

private:
    void apply(const Record &record);
    void showResetTime();

    Record m_record;
};

} // namespace vantrel
