#pragma once

#include <QWidget>

namespace vantrel {

class EmailPaging;
class WavRecorder;

// The e-mail paging status and the WAV timer as pages 5 and 7 repeat them.
class NotifyStatusPanel final : public QWidget {
    Q_OBJECT
public:
    NotifyStatusPanel(EmailPaging &paging, WavRecorder &recorder, int page, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(NotifyStatusPanel)
};

} // namespace vantrel
