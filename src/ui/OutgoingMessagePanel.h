#pragma once

#include <QWidget>

namespace vantrel {

class Composer;

// The Send Ethernet page's part of the composer: the requested action and the
// outgoing text box that Continue fills and manual send reads.
class OutgoingMessagePanel final : public QWidget {
    Q_OBJECT
public:
    explicit OutgoingMessagePanel(Composer &composer, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(OutgoingMessagePanel)
};

} // namespace vantrel
