#pragma once

#include <QWidget>

namespace vantrel {

class Core;

class FtpTransferPage final : public QWidget {
    Q_OBJECT
public:
    explicit FtpTransferPage(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
