// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelBase.h"
#include "res/ResourceIds.h"

// The 10 Key panel: digit keys 0 to 9 and 00 shift digits in from the right into a field of
// four, five or six digits, shown in the entry colour until three seconds after the last key
// (or Start, Clear, Full Screen), when they become the count value. This is the portrait
// form; CPanelTenKeyWide is the landscape one, and the application shows the one that fits.
// Both share one entry, held by the count.
class CPanelTenKey : public CPanelBase
{
    Q_OBJECT

public:
    // The digit keys, numbered in order from 0 to 9 and then 00.
    enum DigitKeyId : int
    {
        IDC_KEY_0 = 1013,
        IDC_KEY_1 = 1014,
        IDC_KEY_2 = 1015,
        IDC_KEY_3 = 1016,
        IDC_KEY_4 = 1017,
        IDC_KEY_5 = 1018,
        IDC_KEY_6 = 1019,
        IDC_KEY_7 = 1020,
        IDC_KEY_8 = 1021,
        IDC_KEY_9 = 1022,
        IDC_KEY_00 = 1023,
    };
    static constexpr uint32_t TENKEY_IDLE_MS = 3000;
    explicit CPanelTenKey(IPanelHost& host);

    void EnableInput(bool enable) override;
    void CheckOrientation() override;
    // The 10 Key panels never move Start and Clear.
    void LayoutButtons() override {}
    void OnCommand(int id) override;

    // The label of the Display button for the entry state: what a press switches to.
    QString DisplayButtonLabel() const;

protected:
    CPanelTenKey(IPanelHost& host, bool landscape);

    void SetupFocusGrid() override;
    void OnActivate() override;
    void OnStartStop() override;
    void OnClear() override;
    void OnFullScreen() override;
    void OnChangeDisplay() override;
    void OnIdleTimer() override;
    void ApplyControlFonts() override;
    // The number keys of a keyboard type digits as the digit keys do.
    bool OnPanelKey(int key) override;
    // True when the screen's orientation is the other panel's.
    bool OrientationMismatch() const;
    void ResyncAfterActivation();
    // Swaps to the other form once the current show has finished.
    void QueueOrientationCheck();

private:
    void OnDigitKey(int id);
    void EndEntry();
    void UpdateDisplayButton();

    bool m_landscape = false;
};
