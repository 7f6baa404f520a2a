/*
 * Declares the Send Ethernet page, which receives everything it shows in one Parts bundle so the
 * constructor takes a single argument.
 */
#pragma once

#include "recipients/Recipients.h"
#include "ui/Page.h"

namespace vantrel {

class Composer;
class Logs;
class MainClock;
class ManualDelivery;

class SendEthernetPage final : public Page {
    Q_OBJECT
public:
    // Every member but lists is a reference and must be bound when the bundle is made; lists is
    // held by value.
    struct Parts {
        Composer &composer;
        MainClock &clock;
        Recipients &recipients;
        Recipients::Lists lists;
        Logs &logs;
        ManualDelivery &manual;
    };
    explicit SendEthernetPage(const Parts &parts, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SendEthernetPage)
};

} // namespace vantrel
