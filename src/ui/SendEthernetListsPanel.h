#pragma once

#include "recipients/Recipients.h"

#include <QWidget>

namespace vantrel {

class Logs;

// The Send Ethernet page's recipient, group and outgoing lists and the manual
// status and reply logs.
class SendEthernetListsPanel final : public QWidget {
    Q_OBJECT
public:
    SendEthernetListsPanel(Recipients &recipients, const Recipients::Lists &lists, Logs &logs,
                           QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SendEthernetListsPanel)
};

} // namespace vantrel
