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
    };

    explicit CFileProgressDlg(QWidget* parent = nullptr);

    void Show(const QString& current, uint64_t items, uint64_t bytes);
    bool CancelPressed() const { return m_cancelPressed; }

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel* m_current;
    QLabel* m_counts;
    QProgressBar* m_bar;
    bool m_cancelPressed = false;
};

// A byte count as the progress shows it: "512 bytes", "1.5 MB".
QString FormatByteCount(uint64_t bytes);
