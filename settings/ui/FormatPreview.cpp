// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/FormatPreview.h"

#include "settings/DisplayFormat.h"
#include "settings/ui/FSDStatic.h"

// Runs a count-down on an engine of its own and turns its value into the text of a preview
// control. Start begins again from fixed amounts, Update expands the format on the value reached,
// and Stop ends the count, as destruction does.
CFormatPreview::CFormatPreview(const IClock& clock) : m_engine(clock, nullptr) {}

CFormatPreview::~CFormatPreview()
{
    Stop();
}

void CFormatPreview::Start(HWND owner)
{
    Stop();
    m_engine.SetWakeUps(WakeUps::Never);
    m_engine.SetNotifyOwner(false);
    m_engine.SetAccumulated(ACCUMULATED_MS);
    m_engine.Start(owner, COUNT_MS, COUNT_MS, CountDirection::Down, ValueSide::BeforeEnd,
                   Period::Once, INTERVAL_MS, TIMER_ID);
}

void CFormatPreview::Stop()
{
    if (m_engine.IsRunning())
        m_engine.Stop(AlertOnStop::KeepPlaying);
}

void CFormatPreview::Update(CFSDStatic* control, const QString& format)
{
    if (!control || !m_engine.IsRunning())
        return;
    uint32_t value = 0;
    bool pastEnd = false;
    // A nonzero result shows the full starting count instead.
    if (m_engine.Update(value, pastEnd, 0) != 0)
        value = COUNT_MS;
    ExpandDisplayFormat(m_engine, m_expanded, format, value);
    if (m_expanded == control->GetText())
        return;
    control->SetText(m_expanded);
    control->Redraw();
}
