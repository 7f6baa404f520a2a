#pragma once

#include "ui/Page.h"

namespace vantrel {

class EmailPaging;
class EmailSettings;
class FunctionMenu;
class WavRecorder;

// Page 9: e-mail paging through the request file and WAV recording.
class EmailPagingPage final : public Page {
    Q_OBJECT
public:
    static constexpr int PageIndex = 9;

    struct Parts {
        EmailSettings &settings;
        EmailPaging &paging;
        WavRecorder &recorder;
        FunctionMenu &functionMenu; // buttons 8 to 14
    };

    explicit EmailPagingPage(const Parts &parts, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(EmailPagingPage)
};

} // namespace vantrel
