// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QProgressBar;

// The progress of a long file operation: the current file, the items and bytes done so far,
// and Cancel. The dialog only shows what it is given; Cancel is reported to the runner, which
// asks the work to stop at its next item.
class CFileProgressDlg : public QDialog
{
    Q_OBJECT

public:
    enum
    {
        IDC_CURRENT = 44360,
        IDC_COUNTS = 44361,
        IDC_CANCEL = 44362,
        IDC_TIME_LEFT = 44363,
    };

    explicit CFileProgressDlg(QWidget* parent = nullptr);

    // What the dialog shows: the current item, what is done, and, once the work has counted
    // it, what the whole takes (totalItems 0 while it is not known).
    struct Progress
    {
        QString current;
        uint64_t items = 0;
        uint64_t bytes = 0;
        uint64_t totalItems = 0;
        uint64_t totalBytes = 0;
        int64_t elapsedMs = 0;
    };
    void Show(const Progress& progress);

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel* m_current;
    QLabel* m_counts;
    QLabel* m_timeLeft;
    QProgressBar* m_bar;
    bool m_cancelPressed = false;
};

// A byte count as the progress shows it: "512 bytes", "1.5 MB".
QString FormatByteCount(uint64_t bytes);

// The part of the work done, from 0 to 1: bytes and items together, each item counting as
// much as writing a small file, so that a copy of many small files and one of a few large
// ones both move evenly. Negative while the total is not known.
double DoneFraction(const CFileProgressDlg::Progress& progress);
// The seconds the rest will take at the pace so far; negative while too little is done to
// tell (the first two seconds, or under one hundredth of the work).
int64_t SecondsLeft(const CFileProgressDlg::Progress& progress);
// A duration as "0:05", "12:30" or "1:02:03".
QString FormatDuration(int64_t seconds);
