#pragma once

#include "panels/PanelBase.h"

// FIXME: shows its dialog template only; its behaviour comes with the panel work.
class CPanelAlarm : public CPanelBase
{
    Q_OBJECT

public:
    using CPanelBase::CPanelBase;
};
