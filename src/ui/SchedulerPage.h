#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class SchedulerPage final : public QWidget {
    Q_OBJECT
public:
    explicit SchedulerPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
