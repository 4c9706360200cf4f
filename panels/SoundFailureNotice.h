// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include <cstdint>

struct SoundReplacement;

// The text that tells which chosen sound could not be played and that the built-in one rang
// (IDS_SOUND_REPLACED, with the file and the reason).
QString SoundReplacementText(const SoundReplacement& replacement);

// What the end of an alert whose sound could not play says (the SoundFailure that
// WM_ACTION_FINISHED carries in its first parameter, and for SOUND_FAILURE_REPLACED the
// SoundReplacement it points to): why nothing was heard, or which file failed and that the
// built-in sound rang. Empty when the sound played (0) or for a value of no failure.
QString SoundFailureText(uint32_t soundFailure, const SoundReplacement* replacement);
// Whether the failure left the alert without any sound of its own (no server, nothing that
// could be played): the user must be reached another way.
bool IsSilentSoundFailure(uint32_t soundFailure);

// The panel's report of an alert's sound that could not play: one line over the panel,
// elided to its width (the whole text in its tooltip and for a screen reader). It tells
// without waiting for anyone, so a remote command is never held up by it; a tap, the next
// Start and Clear put it away.
class CSoundFailureReport : public QLabel
{
    Q_OBJECT

public:
    explicit CSoundFailureReport(QWidget* parent);

    void Report(const QString& text);
    const QString& Text() const { return m_text; }
    // Places the line over rect, shown or not, in the largest font up to font that lets the
    // text fit (the smallest size elides it).
    void Place(const QRect& rect, const QFont& font);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString m_text;
    QFont m_largest;
};
