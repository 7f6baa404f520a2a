#pragma once

#include <QWidget>

namespace vantrel {

class Core;

// The Send Automatic page's automatic-delivery group and the automatic status
// and reply logs.
class SendAutomaticListsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SendAutomaticListsPanel(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
