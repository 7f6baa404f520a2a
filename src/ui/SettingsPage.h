#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
