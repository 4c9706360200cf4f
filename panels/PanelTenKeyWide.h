#pragma once

#include "panels/PanelTenKey.h"

// The landscape form of the 10 Key panel.
class CPanelTenKeyWide : public CPanelTenKey
{
    Q_OBJECT

public:
    using CPanelTenKey::CPanelTenKey;
};
