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

namespace {

}  // namespace

QString FormatByteCount(uint64_t bytes)
{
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
    m_current->setTextFormat(Qt::PlainText);
    m_current->setMinimumWidth(1);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QString::number(IDC_COUNTS));
    m_counts->setTextFormat(Qt::PlainText);
    // The work knows no total in advance, so the bar shows that it is busy.
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 0);
    auto* cancel =
        new QPushButton(LoadResString(IDS_PROGRESS_CANCEL, QStringLiteral("Cancel")), this);
    cancel->setObjectName(QString::number(IDC_CANCEL));
    connect(cancel, &QPushButton::clicked, this, &CFileProgressDlg::reject);
    layout->addWidget(m_current);
    layout->addWidget(m_counts);
    layout->addWidget(m_bar);
    layout->addWidget(cancel);
    Show(QString(), 0, 0);
}

void CFileProgressDlg::Show(const QString& current, uint64_t items, uint64_t bytes)
{
    const QFontMetrics metrics(m_current->font());
    m_current->setText(metrics.elidedText(current, Qt::ElideMiddle, std::max(40, width() - 24)));
    m_counts->setText(
        CTextFormat::Format(LoadResString(IDS_PROGRESS_COUNTS, QStringLiteral("%s items, %s")),
                            {QString::number(items), FormatByteCount(bytes)}));
}

void CFileProgressDlg::reject()
{
    // The dialog stays until the work has stopped; the runner closes it.
    if (!m_cancelPressed) {
        m_cancelPressed = true;
        emit cancelRequested();
    }
}
