/*
 * Declares the final page that edits recipients and groups from Recipients and its lists.
 */
#pragma once

#include "recipients/Recipients.h"
#include "ui/Page.h"

namespace vantrel {

class CreateRecipientPage final : public Page {
    Q_OBJECT
public:
    CreateRecipientPage(Recipients &recipients, const Recipients::Lists &lists, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(CreateRecipientPage)
};

} // namespace vantrel
