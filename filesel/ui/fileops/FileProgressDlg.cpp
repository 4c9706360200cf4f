// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/fileops/FileProgressDlg.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "res/ResourceIds.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What one item weighs against bytes in the part done: about what a small file costs.
constexpr double ITEM_BYTES = 64.0 * 1024;
constexpr int64_t FIRST_ESTIMATE_MS = 2000;
constexpr double FIRST_ESTIMATE_FRACTION = 0.01;
// Show scales the fraction to this range and cuts off the rest, so 0.2567 puts the bar at 256.
constexpr int BAR_STEPS = 1000;

}  // namespace

// For a delete of 12 items the byte total is 0 and only the item weights count: 3 items done give
// 3/12, or 0.25.
double DoneFraction(const CFileProgressDlg::Progress& progress)
{
    // Leaving here also keeps the division below from running on a whole of zero.
    if (progress.totalItems == 0)
        return -1;
    const double whole =
        double(progress.totalBytes) + double(progress.totalItems) * ITEM_BYTES;
    // Each part is capped by itself. Surplus bytes would otherwise make up for items still to be
    // done, which the final clamp of the sum could not tell.
    const double done = double(std::min(progress.bytes, progress.totalBytes)) +
                        double(std::min(progress.items, progress.totalItems)) * ITEM_BYTES;
    return std::clamp(done / whole, 0.0, 1.0);
}

// Assumes that the rest runs at the average pace so far: a quarter done after 6000 ms leaves 6000
// * 0.75 / 0.25 = 18000 ms, so 18 seconds.
int64_t SecondsLeft(const CFileProgressDlg::Progress& progress)
{
    const double fraction = DoneFraction(progress);
    // The -1 for an unknown total is below the threshold too, so it ends here, and the division
    // below never sees a zero or negative fraction.
    if (fraction < FIRST_ESTIMATE_FRACTION || progress.elapsedMs < FIRST_ESTIMATE_MS)
        return -1;
    const double leftMs = double(progress.elapsedMs) * (1.0 - fraction) / fraction;
    // Adding a half before the cut rounds to the nearest second: 2600 ms gives 3, 2400 ms gives 2.
    return int64_t(leftMs / 1000.0 + 0.5);
}

// 3723 seconds split into 1 hour, 62 % 60 = 2 minutes and 3 seconds, shown as "1:02:03". Show
// passes only values from 0 up.
QString FormatDuration(int64_t seconds)
{
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds / 60 % 60;
    const QString rest =
        QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Minutes are padded to two digits only behind an hour; without one, 5 seconds read "0:05".
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

QString FormatByteCount(uint64_t bytes)
{
    // The traditional format counts in steps of 1024, with one decimal and the separator of the
    // system's locale.
    return QLocale::system().formattedDataSize(static_cast<qint64>(bytes), 1,
                                               QLocale::DataSizeTraditionalFormat);
}

CFileProgressDlg::CFileProgressDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadResString(IDS_PROGRESS_TITLE, QStringLiteral("File Operation")));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    m_current = new QLabel(this);
    m_current->setObjectName(QString::number(IDC_CURRENT));
    // Plain text keeps a file name that contains markup characters from being drawn as rich text.
    m_current->setTextFormat(Qt::PlainText);
    // Lets the label become narrower than its text, so that a long name does not force the dialog
    // wider.
    m_current->setMinimumWidth(1);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QString::number(IDC_COUNTS));
    m_counts->setTextFormat(Qt::PlainText);
    m_timeLeft = new QLabel(this);
    m_timeLeft->setObjectName(QString::number(IDC_TIME_LEFT));
    m_timeLeft->setTextFormat(Qt::PlainText);
    // Until the work has counted what it takes, the bar shows only that it is busy.
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 0);
    auto* cancel =
        new QPushButton(LoadResString(IDS_PROGRESS_CANCEL, QStringLiteral("Cancel")), this);
    cancel->setObjectName(QString::number(IDC_CANCEL));
    // Escape and closing the window reach the same override, so every way out only asks for a
    // cancel.
    connect(cancel, &QPushButton::clicked, this, &CFileProgressDlg::reject);
    layout->addWidget(m_current);
    layout->addWidget(m_counts);
    layout->addWidget(m_timeLeft);
    layout->addWidget(m_bar);
    layout->addWidget(cancel);
    // An empty Progress has no totals, so this fills in zero counts and leaves the bar busy.
    Show(Progress());
}

void CFileProgressDlg::Show(const Progress& progress)
{
    const QFontMetrics metrics(m_current->font());
    // Shortening in the middle keeps the start and the end of the name readable. The floor of 40
    // pixels holds when the dialog is very narrow.
    m_current->setText(
        metrics.elidedText(progress.current, Qt::ElideMiddle, std::max(40, width() - 24)));
    // The bar is not touched on this path and keeps the busy range from the constructor.
    if (progress.totalItems == 0) {
        m_counts->setText(CTextFormat::Format(
            LoadResString(IDS_PROGRESS_COUNTS, QStringLiteral("%s items, %s")),
            {QString::number(progress.items), FormatByteCount(progress.bytes)}));
        m_timeLeft->clear();
        return;
    }
    // Bytes only where the work writes them: a move within one disk and a delete write none.
    const uint64_t items = std::min(progress.items, progress.totalItems);
    m_counts->setText(
        progress.totalBytes > 0
            ? CTextFormat::Format(LoadResString(IDS_PROGRESS_TOTALS,
                                                QStringLiteral("%s of %s items, %s of %s")),
                                  {QString::number(items), QString::number(progress.totalItems),
                                   FormatByteCount(std::min(progress.bytes, progress.totalBytes)),
                                   FormatByteCount(progress.totalBytes)})
            : CTextFormat::Format(
                  LoadResString(IDS_PROGRESS_ITEM_TOTALS, QStringLiteral("%s of %s items")),
                  {QString::number(items), QString::number(progress.totalItems)}));
    const int64_t left = SecondsLeft(progress);
    m_timeLeft->setText(left < 0 ? QString()
                                 : CTextFormat::Format(LoadResString(IDS_PROGRESS_TIME_LEFT,
                                                                     QStringLiteral("About %s left")),
                                                       {FormatDuration(left)}));
    // A range other than 0 to 0 ends the busy display, so this comes with the first known total;
    // repeating it later changes nothing.
    m_bar->setRange(0, BAR_STEPS);
    m_bar->setValue(int(DoneFraction(progress) * BAR_STEPS));
}

void CFileProgressDlg::reject()
{
    // The dialog stays until the work has stopped; the runner closes it.
    if (!m_cancelPressed) {
        // Set before the signal, so a slot that leads back here does not send it again. Nothing
        // resets it: one dialog reports one cancel.
        m_cancelPressed = true;
        emit cancelRequested();
    }
}
