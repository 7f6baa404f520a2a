#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class CreateRecipientPage final : public QWidget {
    Q_OBJECT
public:
    explicit CreateRecipientPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
