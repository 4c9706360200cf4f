// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/Dialog.h"

#include "platform/ui/FocusRing.h"
#include "platform/ui/access/AccessibleNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>

#include <algorithm>

namespace {

QSize g_screenSize(240, 320);

// The text size the templates are drawn for: 9 points at 96 dots per inch.
constexpr double DESIGN_TEXT_PIXELS = 12.0;

// The width a control needs for its caption, with the dialog's font, in pixels, when it is
// lines lines high; 0 for a control whose text may wrap freely or that has no caption.
int CaptionWidth(const QWidget* control, const QFont& font, int lines)
{
    const QFontMetrics metrics(font);
    const auto plain = [](QString text) {
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text.simplified();
    };
    const QStyle* style = control->style();
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
        const auto* button = static_cast<const QAbstractButton*>(control);
        if (button->text().isEmpty())
            return 0;
        // A check box of several lines breaks its caption between words (FitButtonTexts of
        // the option dialogs): it needs a share of the whole width, and its longest word.
        const QString text = plain(button->text());
        int longestWord = 0;
        for (const QString& word : text.split(QLatin1Char(' ')))
            longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
        const int shared = lines > 1 ? metrics.horizontalAdvance(text) * 5 / (4 * lines)
                                     : metrics.horizontalAdvance(text);
        return std::max(longestWord, shared) +
               style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, control) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, control) + 6;
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        if (button->text().isEmpty())
            return 0;
        return metrics.horizontalAdvance(plain(button->text())) + 12;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title().isEmpty() ? 0 : metrics.horizontalAdvance(plain(group->title())) + 20;
    // Only a plain label of one line: labels of classes of their own draw what they like.
    if (const auto* label = qobject_cast<const QLabel*>(control);
        label && label->metaObject() == &QLabel::staticMetaObject && !label->wordWrap() &&
        label->textFormat() != Qt::RichText && !label->text().isEmpty()) {
        int width = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width + 2 * label->margin() + 4;
    }
    return 0;
}

}  // namespace

CDialog::CDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId)
{
    m_hwnd = RegisterWindow(this);
    // Every panel and dialog is worked by key as well as by touch, so the control with the
    // focus is marked in all of them.
    CFocusRing::Install();
}

CDialog::~CDialog()
{
    UnregisterWindow(m_hwnd);
    for (int qtId : std::as_const(m_timers))
        killTimer(qtId);
}

QSize CDialog::ScreenSize()
{
    return g_screenSize;
}

void CDialog::SetScreenSize(const QSize& size)
{
    if (size.isValid() && !size.isEmpty())
        g_screenSize = size;
}

bool CDialog::IsPhoneSized(const QSize& screen)
{
    return std::min(screen.width(), screen.height()) <= PHONE_MAX_SIDE;
}

double CDialog::TextScale()
{
    // The pixels of the application's font follow the desktop's font size and the font
    // resolution, so the dialogs grow with both; QT_SCALE_FACTOR scales the whole window
    // and needs no share here.
    const int pixels = QFontInfo(QApplication::font()).pixelSize();
    if (pixels <= 0)
        return 1.0;
    return std::clamp(pixels / DESIGN_TEXT_PIXELS, 0.5, 4.0);
}

double CDialog::PopupUnit()
{
    const QSize screen = ScreenSize();
    return IsPhoneSized(screen) ? screen.width() / 240.0 : DesktopUnit();
}

double CDialog::TemplateUnitForText() const
{
    const double unit = DesktopUnit();
    const int lineSpacing = std::max(1, QFontMetrics(font()).lineSpacing() + 4);
    double needed = unit;
    const int n = std::min<int>(m_layoutTemplate.controls.size(), m_controls.all.size());
    for (int i = 0; i < n; ++i) {
        const QWidget* control = m_controls.all[i];
        const int units = m_layoutTemplate.controls[i].rect.width();
        if (units <= 0 || control->isHidden())
            continue;
        const int lines =
            std::max(1, int(m_layoutTemplate.controls[i].rect.height() * unit / lineSpacing));
        const int width = CaptionWidth(control, font(), lines);
        if (width > 0)
            needed = std::max(needed, double(width) / units);
    }
    return std::min(needed, unit * MAX_TEXT_WIDENING);
}

void CDialog::PlaceModal()
{
    if (!m_layoutTemplate.style.contains(QLatin1String("fullscreen")))
        return;
    const QSize screen = ScreenSize();
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (IsPhoneSized(screen)) {
        // A dialog takes its owner's place, so the window manager's offset for a new window
        // does not leave the owner's soft-key bar showing beside the dialog's.
        resize(screen);
        if (owner && owner->isVisible())
            move(owner->pos());
        return;
    }
    const QSize surface = m_layoutTemplate.size;
    if (surface.isEmpty())
        return;
    const double unit = TemplateUnitForText();
    QSize wanted(int(std::lround(surface.width() * unit)),
                 int(std::lround(surface.height() * unit)) + m_bottomReserve);
    const QScreen* shown =
        owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = shown ? shown->availableGeometry() : QRect(QPoint(0, 0), screen);
    wanted = wanted.boundedTo(room.size());
    resize(wanted);
    // Centred over the owner as desktop dialogs are, and kept on the screen.
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : room;
    // The dialog's frame is not known before it is shown; the owner's is the same kind.
    const QSize frame = owner ? owner->frameGeometry().size() - owner->size() : QSize();
    QRect placed(QPoint(0, 0), wanted + frame.expandedTo(QSize(0, 0)));
    placed.moveCenter(over.center());
    placed.moveLeft(std::clamp(placed.left(), room.left(),
                               std::max(room.left(), room.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), room.top(),
                              std::max(room.top(), room.bottom() + 1 - placed.height())));
    move(placed.topLeft());
}

bool CDialog::Build()
{
    if (m_created)
        return false;
    // Before the controls exist: the bridge takes up each control's interface as it is made.
    AccessibleNames::Install();
    std::optional<DialogTemplate> found = CResources::Current().Dialog(m_templateId);
    if (!found)
        return false;
    m_template = *found;
    m_layoutTemplate = m_template;
    if (!m_template.title.isEmpty())
        setWindowTitle(m_template.title);
    m_controls = CDialogBuilder::Build(m_template, this);
    AccessibleNames::NameBuilt(this, m_template.title, m_controls);
    for (QWidget* widget : std::as_const(m_controls.all)) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        const int id = ControlIdOf(widget);
        if (button && id != -1)
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    m_created = true;
    return true;
}

bool CDialog::Create(QWidget* parent)
{
    if (m_created)
        return false;
    setParent(parent, Qt::Widget);
    if (!Build())
        return false;
    if (parent)
        setGeometry(parent->rect());
    // A hidden widget gets its resize event only when it is shown, so the controls are placed here
    // for OnInitDialog instead of waiting for OnSize.
    CDialogBuilder::Layout(m_layoutTemplate, m_controls, TemplateArea());
    OnInitDialog();
    return true;
}

bool CDialog::Create(int templateId, QWidget* parent)
{
    if (m_created)
        return false;
    m_templateId = templateId;
    return Create(parent);
}

int CDialog::DoModal()
{
    if (!m_created) {
        if (!Build())
            return -1;
        const QSize screen = ScreenSize();
        resize(screen);
        CDialogBuilder::Layout(m_layoutTemplate, m_controls, TemplateArea());
        if (!OnInitDialog())
            return IDCANCEL;
        // The texts are final once the dialog is initialised, so the size they need is known.
        PlaceModal();
        CDialogBuilder::FitTexts(m_controls);
    }
    m_inModal = true;
    const int result = exec();
    m_inModal = false;
    return result;
}

void CDialog::EndDialog(int result)
{
    // done() ends the exec() in DoModal and hands it result. Outside a modal run the window is
    // only hidden: it stays built, and result is dropped.
    if (m_inModal)
        done(result);
    else
        hide();
}

void CDialog::accept()
{
    OnCommand(IDOK);
}

void CDialog::reject()
{
    // The Escape key and the window's close button are the Cancel command.
    OnCommand(IDCANCEL);
}

QString CDialog::GetDlgItemText(int id) const
{
    QWidget* widget = GetDlgItem(id);
    if (!widget)
        return QString();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return widget->property("text").toString();
}

void CDialog::SetDlgItemText(int id, const QString& text)
{
    QWidget* widget = GetDlgItem(id);
    if (!widget)
        return;
    // QPlainTextEdit has no "text" property, and setting one would merely attach a dynamic
    // property without changing what is shown.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(text);
    else
        widget->setProperty("text", text);
}

bool CDialog::RelayoutFromTemplate(int templateId)
{
    std::optional<DialogTemplate> other = CResources::Current().Dialog(templateId);
    if (!other)
        return false;
    m_layoutTemplate = *other;
    CDialogBuilder::Relayout(m_layoutTemplate, m_controls, TemplateArea());
    return true;
}

QRect CDialog::TemplateArea() const
{
    QRect area = rect();
    // A height of 320 with a reserve of 30 leaves 290; a reserve larger than the window leaves 0,
    // not a negative height.
    area.setHeight(std::max(0, area.height() - m_bottomReserve));
    return area;
}

void CDialog::SetBottomReserve(int pixels)
{
    m_bottomReserve = std::max(0, pixels);
    if (m_created)
        CDialogBuilder::Relayout(m_layoutTemplate, m_controls, TemplateArea());
}

void CDialog::OnCommand(int id)
{
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void CDialog::OnSize(int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    if (m_created)
        CDialogBuilder::Relayout(m_layoutTemplate, m_controls, TemplateArea());
}

LRESULT CDialog::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    Q_UNUSED(message);
    Q_UNUSED(wParam);
    Q_UNUSED(lParam);
    return 0;
}

LRESULT CDialog::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        OnTimer(uint32_t(wParam));
        return 0;
    }
    return OnMessage(message, wParam, lParam);
}

bool CDialog::StartTimer(uint32_t id, uint32_t ms)
{
    // Starting an id that is already running replaces its timer. Without this, insert would
    // overwrite the old Qt id, and that timer would run on with nothing left to stop it by.
    StopTimer(id);
    const int qtId = startTimer(int(ms), Qt::PreciseTimer);
    if (qtId == 0)
        return false;
    m_timers.insert(id, qtId);
    return true;
}

void CDialog::StopTimer(uint32_t id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    killTimer(*it);
    m_timers.erase(it);
}

void CDialog::timerEvent(QTimerEvent* event)
{
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
        if (it.value() == event->timerId()) {
            WindowProc(WM_TIMER, it.key(), 0);
            // Leave at once: OnTimer may start or stop timers, which changes m_timers and can
            // invalidate the iterator.
            return;
        }
    }
    QDialog::timerEvent(event);
}

void CDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}
