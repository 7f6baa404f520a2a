#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class CreateMsgPage final : public QWidget {
    Q_OBJECT
public:
    explicit CreateMsgPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
