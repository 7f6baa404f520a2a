#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class MainPage final : public QWidget {
    Q_OBJECT
public:
    explicit MainPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
