#pragma once

#include <QWidget>

namespace vantrel {

class Logs;
class RecipientList;
class Recipients;

// The Send Automatic page's automatic-delivery group and the automatic status
// and reply logs.
class SendAutomaticListsPanel final : public QWidget {
    Q_OBJECT
public:
    SendAutomaticListsPanel(Recipients &recipients, RecipientList &automaticList, Logs &logs,
                            QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SendAutomaticListsPanel)
};

} // namespace vantrel
