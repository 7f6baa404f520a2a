#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class SendEthernetPage final : public QWidget {
    Q_OBJECT
public:
    explicit SendEthernetPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
