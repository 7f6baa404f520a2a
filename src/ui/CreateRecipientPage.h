#pragma once

#include "recipients/Recipients.h"
#include "ui/Page.h"

namespace vantrel {

class CreateRecipientPage final : public Page {
    Q_OBJECT
public:
    CreateRecipientPage(Recipients &recipients, const Recipients::Lists &lists, QWidget *parent = nullptr);
};

} // namespace vantrel
