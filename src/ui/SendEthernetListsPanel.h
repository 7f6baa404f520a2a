#pragma once

#include <QWidget>

namespace vantrel {

class Core;

// The Send Ethernet page's recipient, group and outgoing lists and the manual
// status and reply logs.
class SendEthernetListsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SendEthernetListsPanel(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
