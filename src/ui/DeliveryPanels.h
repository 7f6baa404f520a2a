#pragma once

#include <QWidget>

namespace vantrel {

class Core;

// Send Ethernet page: the send controls and the manual
// path's state.
class ManualSendPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ManualSendPanel(Core &core, QWidget *parent = nullptr);
};

// Send Automatic page: the IncomingBuffer, the item in process and the
// automatic path's state.
class AutomaticQueuePanel final : public QWidget {
    Q_OBJECT
public:
    explicit AutomaticQueuePanel(Core &core, QWidget *parent = nullptr);
};

// Main page: the automatic path's state and retry notice, as on the Send
// Automatic page.
class AutomaticStatusPanel final : public QWidget {
    Q_OBJECT
public:
    explicit AutomaticStatusPanel(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
