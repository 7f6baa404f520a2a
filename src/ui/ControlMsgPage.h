#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class ControlMsgPage final : public QWidget {
    Q_OBJECT
public:
    explicit ControlMsgPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
