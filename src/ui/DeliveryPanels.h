#pragma once

#include <QWidget>

namespace vantrel {

class AutomaticDelivery;
class IncomingBuffer;
class ManualDelivery;
class TextState;

// The longest success a result label always shows whole: every slot of a path delivered.
QString widestSuccessText();

// Send Ethernet page: the send controls and the manual
// path's state.
class ManualSendPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ManualSendPanel(ManualDelivery &manual, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ManualSendPanel)
};

// Send Automatic page: the IncomingBuffer, the item in process and the
// automatic path's state.
class AutomaticQueuePanel final : public QWidget {
    Q_OBJECT
public:
    AutomaticQueuePanel(AutomaticDelivery &delivery, IncomingBuffer &buffer, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(AutomaticQueuePanel)
};

// Main page: the automatic path's state and retry notice, as on the Send
// Automatic page.
class AutomaticStatusPanel final : public QWidget {
    Q_OBJECT
public:
    explicit AutomaticStatusPanel(AutomaticDelivery &delivery, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(AutomaticStatusPanel)
};

} // namespace vantrel
