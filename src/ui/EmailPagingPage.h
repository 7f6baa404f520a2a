#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class EmailPagingPage final : public QWidget {
    Q_OBJECT
public:
    explicit EmailPagingPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
