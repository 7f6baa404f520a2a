#pragma once

#include "base/ControlState.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

// The Scheduler settings (MV\MVDurationSettings1.txt).
class DurationSettings final : public QObject {
    Q_OBJECT
public:
    explicit DurationSettings(QObject *parent = nullptr);

    enum Option { RunBlankPage = 0, RunDateTime = 1, RunPage = 2 };

    void read(const QString &fileText);
    QString write(const QString &filePath);

    QString durationPage() const { return m_durationPage; }
    QString updateHour() const { return m_updateHour; }
    QString updateMinute() const { return m_updateMinute; }
    QString pageAfterUpdate() const { return m_pageAfterUpdate; }
    void setUpdateTime(const QString &hour, const QString &minute);
    void setPageAfterUpdate(const QString &page);
    void setDurationPage(const QString &page);
    const QStringList &tokens() const { return m_tokens; }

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
    QStringList m_tokens;
    QString m_durationPage = QStringLiteral("A");
    QString m_updateHour = QStringLiteral("03");
    QString m_updateMinute = QStringLiteral("00");
    QString m_pageAfterUpdate = QStringLiteral("B");
};

} // namespace vantrel
