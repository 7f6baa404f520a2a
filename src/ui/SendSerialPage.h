#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class SendSerialPage final : public QWidget {
    Q_OBJECT
public:
    explicit SendSerialPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
