// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/SoundFailureNotice.h"

#include "output/SoundFailure.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "res/ResourceIds.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>

namespace {

// Turns the code of an alert sound that failed into a message, and shows such a message as a
// one-line note over a panel. The TEXTS table serves both lookups: a code listed there has a
// message and counts as silent, while a replaced sound is handled apart, since something was
// heard. The label keeps the full text and the largest font allowed, and fits the line anew
// whenever its text, place or size changes.
struct FailureText
{
    SoundFailure failure;
    unsigned id;  // of this program's own, which a language module may lack
    const char* fallback;
};

// A row added here also makes its code a silent failure for IsSilentSoundFailure.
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

}  // namespace

QString SoundReplacementText(const SoundReplacement& replacement)
{
    const QString pattern = LoadResString(
        IDS_SOUND_REPLACED,
        QStringLiteral("The alarm sound could not be played, so the built-in sound rang "
                       "instead.\n\n%s\n(%s)"));
    return CTextFormat::Format(pattern, {replacement.sound, replacement.reason});
}

QString SoundFailureText(uint32_t soundFailure, const SoundReplacement* replacement)
{
    // The replaced case has no row in the table; without its details the text is empty.
    if (soundFailure == SOUND_FAILURE_REPLACED)
        return replacement ? SoundReplacementText(*replacement) : QString();
    for (const FailureText& t : TEXTS) {
        if (t.failure == soundFailure)
            return LoadResString(t.id, QString::fromUtf8(t.fallback));
    }
    return QString();
}

bool IsSilentSoundFailure(uint32_t soundFailure)
{
    for (const FailureText& t : TEXTS) {
        if (t.failure == soundFailure)
            return true;
    }
    return false;
}

CSoundFailureReport::CSoundFailureReport(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("soundFailureReport"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
    // The colours of a tooltip: a note over the panel that every theme shows legibly.
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    // Plain text keeps a file name containing markup characters from being read as rich text.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void CSoundFailureReport::Report(const QString& text)
{
    m_text = text;
    setToolTip(text);
    setAccessibleName(text);
    Elide();
    show();
    raise();
}

void CSoundFailureReport::Place(const QRect& rect, const QFont& font)
{
    // The font is stored before the geometry, as a resize calls Elide at once. The call below
    // covers a new font in an unchanged rectangle.
    m_largest = font;
    setGeometry(rect);
    Elide();
    raise();
}

void CSoundFailureReport::Elide()
{
    // One line: the paragraphs of the text follow each other.
    const QString line = m_text.simplified();
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    // Each fit starts from the largest font, not the current one, so the line grows again when
    // there is room.
    QFont fitted = m_largest;
    // The panel's fonts are sized in pixels or in points; 9 px is about the smallest legible.
    constexpr int SMALLEST_PIXELS = 9;
    // Qt reports a pixel size of -1 for a font sized in points.
    const bool pixels = fitted.pixelSize() > 0;
    while (QFontMetrics(fitted).horizontalAdvance(line) > room) {
        if (pixels) {
            if (fitted.pixelSize() <= SMALLEST_PIXELS)
                break;
            // Integer division still shrinks every size above the limit: 12 goes to 10, then 9,
            // where the loop ends.
            fitted.setPixelSize(std::max(SMALLEST_PIXELS, fitted.pixelSize() * 9 / 10));
        } else {
            if (fitted.pointSizeF() <= 7.0)
                break;
            fitted.setPointSizeF(std::max(7.0, fitted.pointSizeF() * 0.9));
        }
    }
    setFont(fitted);
    setText(QFontMetrics(fitted).elidedText(line, Qt::ElideRight, room));
}

void CSoundFailureReport::mousePressEvent(QMouseEvent* event)
{
    // Only the note is hidden; Text() still returns the last report.
    hide();
    QLabel::mousePressEvent(event);
}

void CSoundFailureReport::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}
