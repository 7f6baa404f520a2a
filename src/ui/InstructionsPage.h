#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class InstructionsPage final : public QWidget {
    Q_OBJECT
public:
    explicit InstructionsPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
