// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/SoundFailureNotice.h"

#include "output/SoundFailure.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace {

struct FailureText
{
    SoundFailure failure;
    unsigned id;  // of this program's own, which a language module may lack
    const char* fallback;
};

const FailureText TEXTS[] = {
    {SOUND_FAILURE_NO_SERVER, IDS_SOUND_NO_SERVER,
     "The alarm sound could not be played: no sound server could be reached."},
    {SOUND_FAILURE_UNPLAYABLE, IDS_SOUND_UNPLAYABLE,
     "The alarm sound could not be played: the sound is missing or is not a sound that can be "
     "played."},
    {SOUND_FAILURE_PLAYBACK, IDS_SOUND_PLAYBACK_FAILED,
     "The alarm sound could not be played: the sound server refused it or stopped while it "
     "played."},
};

// One box at a time: a count that repeats faster than the user answers must not pile them up.
bool g_boxOpen = false;

}  // namespace

QString SoundReplacementText(const SoundReplacement& replacement)
{
    const QString pattern = LoadResString(
        IDS_SOUND_REPLACED,
        QStringLiteral("The alarm sound could not be played, so the built-in sound rang "
                       "instead.\n\n%s\n(%s)"));
    return CTextFormat::Format(pattern, {replacement.sound, replacement.reason});
}

void NotifySoundFailure(QWidget* parent, uint32_t soundFailure,
                        const std::function<void()>& bringForward,
                        const SoundReplacement* replacement)
{
    if (soundFailure == SOUND_FAILURE_REPLACED) {
        if (!replacement || g_boxOpen)
            return;
        g_boxOpen = true;
        QTimer::singleShot(0, [owner = QPointer<QWidget>(parent),
                               text = SoundReplacementText(*replacement)] {
            try {
                ShowComposedMessageBox(owner.data(), IDS_SOUND_REPLACED, text, MbIcon::Exclamation,
                                       MbButtons::Ok);
            } catch (...) {
                MessageBeep();
            }
            g_boxOpen = false;
        });
        return;
    }
    const FailureText* text = nullptr;
    for (const FailureText& t : TEXTS) {
        if (t.failure == soundFailure)
            text = &t;
    }
    if (!text)
        return;
    if (bringForward)
        bringForward();
    if (g_boxOpen)
        return;
    g_boxOpen = true;
    // The end message is sent synchronously from the alert's waiter thread; the box waits
    // for the user, so it opens after the handler has returned.
    QTimer::singleShot(0, [owner = QPointer<QWidget>(parent), text] {
        try {
            ShowMessageBox(owner.data(), text->id, MbIcon::Stop, MbButtons::Ok,
                           QString::fromUtf8(text->fallback));
        } catch (...) {
            // A toolkit failure (memory, a resource) leaves the error beep instead.
            MessageBeep();
        }
        g_boxOpen = false;
    });
}
