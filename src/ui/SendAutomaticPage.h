#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class SendAutomaticPage final : public QWidget {
    Q_OBJECT
public:
    explicit SendAutomaticPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
