/*
 * Builds a dialog's controls from a resource template, places them above the bottom reserve, and
 * turns clicks, timers and resizes into virtual handlers for subclasses. Create and a first
 * DoModal both run Build, then the layout, then OnInitDialog, so that handler finds its controls
 * made and placed. Button clicks, accept and reject meet in OnCommand, whose base version leads
 * through OnOK or OnCancel to EndDialog. m_created stops a second build and holds back relayouts
 * until there are controls.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/FocusRing.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTimerEvent>

namespace {
QSize g_screenSize(240, 320);
}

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

bool CDialog::Build()
{
    if (m_created)
        return false;
    std::optional<DialogTemplate> found = CResources::Current().Dialog(m_templateId);
    if (!found)
        return false;
    m_template = *found;
    // Layout works from its own copy: RelayoutFromTemplate replaces this one, and later resizes
    // follow it, while m_template stays as built.
    m_layoutTemplate = m_template;
    if (!m_template.title.isEmpty())
        setWindowTitle(m_template.title);
    m_controls = CDialogBuilder::Build(m_template, this);
    for (QWidget* widget : std::as_const(m_controls.all)) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        const int id = ControlIdOf(widget);
        // Buttons with id -1 send no command. The id is captured by value because the click comes
        // long after this loop has ended.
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
        // m_inModal is still false here, so EndDialog called from OnInitDialog would only hide the
        // dialog; returning false is what keeps it from running.
        if (!OnInitDialog())
            return IDCANCEL;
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
