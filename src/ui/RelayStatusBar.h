#pragma once

#include "base/ControlState.h"

#include <QDateTime>
#include <QStatusBar>

class QLabel;

namespace vantrel {

class MainClock;
class RelayStatus;

// The line below every page that answers "is the relay working?": the receive
// port, the time since the last alert, the queue, the signs of the automatic
// group and how the last automatic delivery went.
class RelayStatusBar final : public QStatusBar {
    Q_OBJECT
public:
    RelayStatusBar(const RelayStatus &status, MainClock &clock, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(RelayStatusBar)

    // The texts it shows, one per part.
    static QString portText(const RelayStatus &status);
    static QString lastAlertText(const QDateTime &lastAlert, const QDateTime &now);
    static QString queueText(int length);
    static QString groupText(int signs);
    static QString resultText(const RelayStatus &status);

private:
    void sync();
    void showLastAlert();

    const RelayStatus &m_status;
    QDateTime m_now;
    TextState m_port;
    TextState m_queue;
    TextState m_group;
    TextState m_result;
    QLabel *m_lastAlert;
};

} // namespace vantrel
