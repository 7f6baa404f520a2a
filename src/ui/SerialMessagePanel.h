#pragma once

#include <QWidget>

namespace vantrel {

class Core;

// The SendSerial page's message box: filled by the composer's Continue, typed
// by the operator, read by the serial send.
class SerialMessagePanel final : public QWidget {
    Q_OBJECT
public:
    explicit SerialMessagePanel(Core &core, QWidget *parent = nullptr);
};

} // namespace vantrel
