// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/fileops/FilePropertyDlg.h"

#include "filesel/fileops/FileAttributes.h"
#include "filesel/fileops/FilePath.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QTimeZone>

#include <sys/stat.h>

namespace {

// Ties a check box to the attribute bit it shows. OnInitDialog and OnOK both walk the table, so a
// further flag needs a row here, and a place in FROM_BOXES if OK is to read its box.
struct AttributeBox
{
    int id;
    uint32_t flag;
};

constexpr AttributeBox BOXES[] = {
    {CFSDFilePropertyDlg::IDC_READONLY, CFileAttributes::READONLY},
    {CFSDFilePropertyDlg::IDC_HIDDEN, CFileAttributes::HIDDEN},
    {CFSDFilePropertyDlg::IDC_ARCHIVE, CFileAttributes::ARCHIVE},
    {CFSDFilePropertyDlg::IDC_SYSTEM, CFileAttributes::SYSTEM},
    {CFSDFilePropertyDlg::IDC_INROM, CFileAttributes::INROM},
    {CFSDFilePropertyDlg::IDC_TEMPORARY, CFileAttributes::TEMPORARY},
};

// The flags OK may change. Only read-only has a meaning that can be set here: hidden is a
// name that begins with ".", which only a rename changes, and archive, system and temporary
// do not exist on this system.
constexpr uint32_t CHANGEABLE = CFileAttributes::READONLY;
// INROM is left out: its box only displays, and OnOK carries the bit over unchanged.
constexpr uint32_t FROM_BOXES = CFileAttributes::READONLY | CFileAttributes::HIDDEN |
                                CFileAttributes::ARCHIVE | CFileAttributes::SYSTEM |
                                CFileAttributes::TEMPORARY;

}  // namespace

// The values must be set before the dialog runs, since OnInitDialog copies them into the controls
// once.
CFSDFilePropertyDlg::CFSDFilePropertyDlg(QWidget* parent) : CDialog(IDD_FILE_PROPERTY, parent) {}

// Folder and name are stored first because Path() is built from them. The members belong together
// only after true: a failure on the way leaves size and time as they were.
bool CFSDFilePropertyDlg::FillFrom(const QString& folder, const QString& name)
{
    m_folder = folder;
    m_name = name;
    const QString path = Path();
    const uint32_t attributes = CFileAttributes::Get(path);
    if (attributes == CFileAttributes::INVALID)
        return false;
    m_attributes = attributes;
    struct stat info;
    // stat follows symbolic links, so size and time are those of the target.
    if (::stat(NativePath(path).c_str(), &info) != 0)
        return false;
    // A folder's st_size says nothing about its contents, so folders get 0.
    m_size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    m_lastWriteTime = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC);
    return true;
}

// A comma goes in wherever the digits still to come are a multiple of three: in 1234567 before the
// 2 (six left) and the 5 (three left), giving "1,234,567".
QString CFSDFilePropertyDlg::SizeText(uint64_t size)
{
    const QString digits = QString::number(size);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // The test for i > 0 keeps "123" from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return grouped + LoadResString(IDS_BYTE, QStringLiteral(" Byte"));
}

QString CFSDFilePropertyDlg::TimeText(const QDateTime& time)
{
    // A time that was never set is invalid and leaves its field empty.
    if (!time.isValid())
        return QString();
    // Converted before date and clock are taken, as the day can change too: 23:30 UTC is 1:30 of
    // the next day at UTC+2.
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return CTextFormat::Format(
        LoadResString(IDS_TIME_FORMAT, QStringLiteral("%d/%d/%d %d:%02d:%02d")),
        {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()});
}

// FillFrom and OnOK both go through here, so flags are written to the item that the folder and
// name denote.
QString CFSDFilePropertyDlg::Path() const
{
    return m_name.isEmpty() ? m_folder : JoinPath(m_folder, m_name);
}

bool CFSDFilePropertyDlg::OnInitDialog()
{
    if (m_softKeyBar.Create(this, IDR_MENUBAR_OK))
        SetBottomReserve(m_softKeyBar.Height());
    // For a folder without a separate name the name field stays empty, so its label would stand
    // alone.
    if (m_name.isEmpty() && (m_attributes & CFileAttributes::DIRECTORY)) {
        if (QWidget* label = GetDlgItem(IDC_NAME_LABEL))
            label->hide();
    }
    for (int id : {IDC_LINE_TOP, IDC_LINE_BOTTOM}) {
        if (auto* line = Item<QFrame>(id)) {
            line->setFrameStyle(QFrame::HLine | QFrame::Plain);
            line->setLineWidth(1);
        }
    }
    // A label and its text share a row whose text may take two lines: both start at the top.
    for (int id : {IDC_FOLDER_LABEL, IDC_FOLDER, IDC_NAME_LABEL, IDC_NAME, IDC_SIZE_LABEL, IDC_SIZE,
                   IDC_TIME_LABEL, IDC_TIME}) {
        if (auto* label = Item<QLabel>(id))
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    SetDlgItemText(IDC_FOLDER, m_folder);
    SetDlgItemText(IDC_NAME, m_name);
    SetDlgItemText(IDC_SIZE, SizeText(m_size));
    SetDlgItemText(IDC_TIME, TimeText(m_lastWriteTime));
    const bool inRom = m_attributes & CFileAttributes::INROM;
    for (const AttributeBox& box : BOXES) {
        auto* check = Item<QAbstractButton>(box.id);
        if (!check)
            continue;
        check->setChecked(m_attributes & box.flag);
        // An item in ROM has all boxes disabled, any other item all but read-only. A disabled box
        // still holds its check state, which OnOK reads back.
        check->setEnabled(!inRom && (box.flag & CHANGEABLE));
    }
    // Lays out the rows once everything that affects them, such as the space for the soft key bar,
    // is set.
    OnSize(width(), height());
    return true;
}

void CFSDFilePropertyDlg::OnSize(int width, int height)
{
    CDialog::OnSize(width, height);
    if (!IsCreated())
        return;
    const auto at = [this](int id) { return GetDlgItem(id); };
    for (int id : {IDC_FOLDER, IDC_NAME, IDC_SIZE, IDC_TIME, IDC_READONLY, IDC_ARCHIVE, IDC_INROM,
                   IDC_FOLDER_LABEL, IDC_NAME_LABEL, IDC_SIZE_LABEL, IDC_TIME_LABEL, IDC_HIDDEN,
                   IDC_SYSTEM, IDC_TEMPORARY, IDC_LINE_TOP, IDC_LINE_BOTTOM}) {
        // The lambdas below use the controls without a null check, so one missing control leaves
        // the whole layout alone.
        if (!at(id))
            return;
    }
    // The rows keep their size and spread over the height there is, in even gaps.
    const QRect area = TemplateArea();
    // The fixed pixels between the rows: two lines of 1, 5 between size and time, and 1 above each
    // of the last two check box rows.
    int sum = 9;
    for (int id : {IDC_FOLDER, IDC_NAME, IDC_SIZE, IDC_TIME, IDC_READONLY, IDC_ARCHIVE, IDC_INROM})
        sum += at(id)->height();
    // A negative gap would push the rows over each other, so a low area keeps the positions it
    // has.
    if (area.height() < sum)
        return;
    // Five of the seven shares lie above and between the rows, the other two stay free below the
    // last one. With 300 pixels of height and a sum of 244, g is 8.
    const int g = (area.height() - sum) / 7;
    const auto place = [&](int id, int y) { at(id)->move(at(id)->x(), y); };
    const auto bottom = [&](int id) { return at(id)->y() + at(id)->height(); };
    const auto line = [&](int id, int y) { at(id)->setGeometry(0, y, area.width(), 1); };

    place(IDC_FOLDER, area.top() + g);
    place(IDC_FOLDER_LABEL, at(IDC_FOLDER)->y());
    place(IDC_NAME, bottom(IDC_FOLDER));
    place(IDC_NAME_LABEL, at(IDC_NAME)->y());
    line(IDC_LINE_TOP, bottom(IDC_NAME) + g);
    // The line lies one gap below the name and is 1 pixel high; a second gap follows it.
    place(IDC_SIZE, bottom(IDC_NAME) + 2 * g + 1);
    place(IDC_SIZE_LABEL, at(IDC_SIZE)->y());
    place(IDC_TIME, bottom(IDC_SIZE) + 5);
    place(IDC_TIME_LABEL, at(IDC_TIME)->y());
    line(IDC_LINE_BOTTOM, bottom(IDC_TIME) + g);
    const int checks = bottom(IDC_TIME) + 2 * g + 1;
    place(IDC_READONLY, checks);
    place(IDC_HIDDEN, checks);
    // Rows are placed by the boxes HIDDEN and SYSTEM but summed by READONLY and ARCHIVE, so the
    // two boxes of a row need equal heights.
    place(IDC_ARCHIVE, bottom(IDC_HIDDEN) + 1);
    place(IDC_SYSTEM, bottom(IDC_HIDDEN) + 1);
    place(IDC_INROM, bottom(IDC_SYSTEM) + 1);
    place(IDC_TEMPORARY, bottom(IDC_SYSTEM) + 1);
}

void CFSDFilePropertyDlg::OnOK()
{
    // Starts from the bits that no box decides, such as DIRECTORY and INROM, so that they survive
    // the rebuild.
    uint32_t attributes = m_attributes & ~FROM_BOXES;
    for (const AttributeBox& box : BOXES) {
        if (!(box.flag & FROM_BOXES))
            continue;
        const auto* check = Item<QAbstractButton>(box.id);
        // Without its check box a flag keeps the value it had.
        if (check ? check->isChecked() : (m_attributes & box.flag))
            attributes |= box.flag;
    }
    // An unchanged set is not written at all. m_attributes follows only a successful write, so
    // after a failure Attributes() still gives the old flags, although the dialog closes with IDOK
    // either way.
    if (attributes != m_attributes) {
        if (CFileAttributes::Set(Path(), attributes) == 0)
            m_attributes = attributes;
        else
            ShowMessageBox(this, IDS_ATTRIBUTES_NOT_CHANGED, MbIcon::Stop, MbButtons::Ok);
    }
    EndDialog(IDOK);
}
