// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelTenKey.h"

// The landscape form of the 10 Key panel: the count display at the top left, the After
// Countdown controls at the top right and the keys below. Hiding the After Countdown
// controls widens the display to the right edge of Start.
class CPanelTenKeyWide : public CPanelTenKey
{
    Q_OBJECT

public:
    explicit CPanelTenKeyWide(IPanelHost& host);

    void ShowCountOptions(bool show) override;

protected:
    void OnActivate() override;
};
