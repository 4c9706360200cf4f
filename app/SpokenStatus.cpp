// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SpokenStatus.h"

#include "platform/resource/ResourceModule.h"
#include "platform/speech/SpeechDispatcher.h"
#include "res/ResourceIds.h"
#include "settings/SpokenCount.h"

CSpokenStatus::CSpokenStatus() = default;

CSpokenStatus::~CSpokenStatus() = default;

void CSpokenStatus::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_held.clear();
        if (m_speech)
            m_speech->Cancel();
    }
}

void CSpokenStatus::OnCountMoment(CountMoment moment, const CountView& view)
{
    if (!m_enabled)
        return;
    QString text;
    if (moment == CountMoment::CheckPoint && view.side == CountSide::Left)
        text = SpokenCount::Left(view.valueMs);
    else if (moment == CountMoment::EndPoint)
        text = SpokenCount::TimeIsUp();
    if (text.isEmpty())
        return;
    if (m_alertPlaying)
        m_held = text;
    else
        Speak(text);
}

void CSpokenStatus::OnAlertEvent(AlertEvent event)
{
    switch (event) {
    case AlertEvent::Started:
        m_alertPlaying = true;
        // Nothing is said over the alarm: what is being said stops.
        if (m_speech)
            m_speech->Cancel();
        break;
    case AlertEvent::StoppedByUser:
        // The user has answered: the time is up is no news any more.
        m_alertPlaying = false;
        m_held.clear();
        break;
    case AlertEvent::Ended:
        m_alertPlaying = false;
        if (!m_held.isEmpty() && m_enabled)
            Speak(m_held);
        m_held.clear();
        break;
    case AlertEvent::Missed:
        // An end point found too late rings nothing: its notice tells of it, and nothing that
        // was held back for an alarm is waiting.
        break;
    }
}

void CSpokenStatus::Speak(const QString& text)
{
    if (!m_speech)
        m_speech = std::make_unique<CSpeechDispatcher>();
    m_speech->Say(text, LoadResString(IDS_ACC_SPEECH_LANGUAGE, QStringLiteral("en")));
}
