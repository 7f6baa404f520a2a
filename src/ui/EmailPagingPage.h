#pragma once

#include <QWidget>

namespace vantrel {

class ActionState;
class EmailPaging;
class EmailSettings;
class FunctionMenu;
class WavRecorder;

// Page 9: e-mail paging through the request file and WAV recording.
class EmailPagingPage final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        EmailSettings &settings;
        EmailPaging &paging;
        WavRecorder &recorder;
        FunctionMenu &functionMenu; // buttons 8 to 14
        ActionState &exitButton;
    };

    explicit EmailPagingPage(const Parts &parts, QWidget *parent = nullptr);
};

} // namespace vantrel
