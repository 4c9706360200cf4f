#pragma once

#include "platform/ui/Dialog.h"

class CTimerApp;

// The counting panel: a modeless child dialog of the main frame that sets and runs a count.
class CPanelBase : public CDialog
{
    Q_OBJECT

public:
    explicit CPanelBase(CTimerApp& app) : CDialog(0), m_app(app) {}

protected:
    CTimerApp& App() const { return m_app; }

private:
    CTimerApp& m_app;
};
