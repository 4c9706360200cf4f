// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"
#include "settings/ui/SetDialogBase.h"

#include <QSize>
#include <QStringList>

class QComboBox;
class QSpinBox;

// The small pop-up in which one entry of a pattern is edited: its status and its time in
// units, as the time point (Past Time) or as the length (Time Interval). The pattern editor
// sets it up, runs it over itself and reads the result after OK.
class CEditLEDPatternDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_STATUS = 1133,
        IDC_STATUS_LABEL = 1145,
        // The time, with its up and down arrows in one control.
        IDC_TIME = 1038,
        IDC_TIME_LABEL = 1137,
    };
    // The values the time takes, in units.
    static constexpr int MAX_TIME = 0x8FFF;
    // Values from here on are refused by SetValue.
    static constexpr int VALUE_LIMIT = 0x9000;

    explicit CEditLEDPatternDlg(QWidget* parent = nullptr);

    // 1 Past Time, anything else Time Interval.
    void SetMode(int mode) { m_mode = mode; }
    // Ignored for values of VALUE_LIMIT and more.
    void SetValue(int value);
    // Adds a status text once; an empty text or one already there (after trimming) is not
    // added.
    void AddStatus(const QString& text);
    // Taken only when the text is in the list.
    void SelectStatus(const QString& text);
    void DisableStatus() { m_statusEnabled = false; }
    void DisableTime() { m_timeEnabled = false; }

    int Value() const { return m_value; }
    QString Status() const { return m_selected; }
    const QStringList& StatusTexts() const { return m_statuses; }

protected:
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnSize(int width, int height) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void Recentre();

    int m_mode = 1;
    int m_value = 0;
    QStringList m_statuses;
    QString m_selected;
    bool m_statusEnabled = true;
    bool m_timeEnabled = true;
    QSize m_firstSize;  // the size the dialog came up with; it keeps it
};
