// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/TickerLabel.h"

#include "platform/ui/DialogBuilder.h"

#include <QFontMetrics>
#include <QTimerEvent>

// Scrolls a text by stepping m_ticker on a Qt timer and showing its buffer after each step.
// StartTicker shows the first buffer and starts the timer, timerEvent hands that timer's ticks to
// OnTickerTimer, and the step that returns false ends it.
CTickerLabel::CTickerLabel(QWidget* parent) : QLabel(parent)
{
    // QLabel would otherwise guess the format and could render a note that looks like markup as
    // rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

CTickerLabel::~CTickerLabel()
{
    StopTimer();
}

void CTickerLabel::RegisterControlClass()
{
    CDialogBuilder::RegisterControlClass(QStringLiteral("CTickerLabel"),
                                         [](const ControlTemplate& c, QWidget* parent) {
                                             auto* label = new CTickerLabel(parent);
                                             label->setText(c.text);
                                             label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                                             if (c.style.contains(QLatin1String("border")))
                                                 label->setFrameShape(QFrame::Box);
                                             return label;
                                         });
}

int CTickerLabel::BlanksThatFill() const
{
    const int blank = QFontMetrics(font()).horizontalAdvance(QLatin1Char(' '));
    return blank > 0 ? contentsRect().width() / blank : 0;
}

void CTickerLabel::StartTicker(uint32_t intervalMs)
{
    // Going on after a refused start would overwrite m_qtTimer, and the timer already running
    // could no longer be stopped.
    if (!m_ticker.Start([this] { return BlanksThatFill(); }))
        return;
    setText(m_ticker.Buffer());
    m_qtTimer = startTimer(int(intervalMs), Qt::PreciseTimer);
}

void CTickerLabel::OnTickerTimer()
{
    const bool running = m_ticker.Step();
    // The buffer is shown after the last step too, so the label keeps the text the scroll ended
    // with.
    setText(m_ticker.Buffer());
    if (!running)
        StopTimer();
}

void CTickerLabel::StopTimer()
{
    if (m_qtTimer != 0)
        killTimer(m_qtTimer);
    m_qtTimer = 0;
}

void CTickerLabel::timerEvent(QTimerEvent* event)
{
    if (m_qtTimer != 0 && event->timerId() == m_qtTimer)
        OnTickerTimer();
    else
        QLabel::timerEvent(event);
}
