// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/resource/ResourceModule.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/window/DialogResult.h"
#include "platform/window/Window.h"

#include <QDialog>
#include <QHash>

#include <optional>

// A dialog or panel built from a dialog template of the current resource module. It is a
// window of the message layer: it has a handle, takes window messages and window timers,
// and finds its controls by id. Panels are created modeless as children of the main frame
// (Create); dialogs run modally (DoModal).
class CDialog : public QDialog, public IMessageTarget
{
    Q_OBJECT

public:
    explicit CDialog(int templateId, QWidget* parent = nullptr);
    ~CDialog() override;

    // Builds the dialog as a child window of parent and runs OnInitDialog. False when the
    // template is missing or the window exists already.
    bool Create(QWidget* parent);
    // The same with the template chosen now (panels take theirs by screen shape).
    bool Create(int templateId, QWidget* parent);
    // Builds the dialog, runs OnInitDialog and then the dialog modally; IDOK or IDCANCEL
    // (or the value given to EndDialog). -1 when the template is missing.
    int DoModal();
    void EndDialog(int result);

    bool IsCreated() const { return m_created; }
    int TemplateId() const { return m_templateId; }
    HWND GetSafeHwnd() const { return m_hwnd; }
    QWidget* GetDlgItem(int id) const { return m_controls.byId.value(id); }
    template <class T> T* Item(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);

    // Lays the controls out again from another template of the same controls (the
    // portrait and landscape forms of a dialog). False when it is missing.
    bool RelayoutFromTemplate(int templateId);
    // The area the template is scaled to: the client area less the soft-key bar.
    QRect TemplateArea() const;
    // The height kept free at the bottom for the soft-key bar.
    void SetBottomReserve(int pixels);

    // IMessageTarget
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool StartTimer(uint32_t id, uint32_t ms) override;
    void StopTimer(uint32_t id) override;

    // The screen as the program sees it: the client area of the main window, which on a
    // phone is the screen. Set by the main frame; the default is 240 x 320.
    static QSize ScreenSize();
    static void SetScreenSize(const QSize& size);

    // Whether a window of this size is a phone's screen (its shorter side at most
    // PHONE_MAX_SIDE logical pixels). There a dialog fills the screen, as phone dialogs do;
    // above it a dialog is laid out at the size its text needs, centred over its owner.
    static constexpr int PHONE_MAX_SIDE = 600;
    static bool IsPhoneSized(const QSize& screen);
    // The desktop's text size against the text the templates are drawn for (9 pt at 96 dots
    // per inch, 12 pixels): 1.5 when the desktop's font is half as large again, or its font
    // resolution (QT_FONT_DPI) is 144.
    static double TextScale();
    // Pixels per template unit of a dialog laid out at its text's size, before the widening
    // that a long text asks for (TemplateUnitFor).
    static constexpr double DESKTOP_UNIT = 1.5;
    static double DesktopUnit() { return DESKTOP_UNIT * TextScale(); }
    // Pixels per template unit of a pop-up that sizes itself (a small dialog over its owner):
    // the screen's width over the design's 240 on a phone, DesktopUnit() above it.
    static double PopupUnit();

protected:
    virtual bool OnInitDialog() { return true; }
    // Button clicks and soft-key commands arrive here; IDOK and IDCANCEL end a modal dialog.
    virtual void OnCommand(int id);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnTimer(uint32_t id) { Q_UNUSED(id); }
    virtual void OnSize(int width, int height);
    virtual LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam);

    const DialogTemplate& Template() const { return m_template; }
    // The pixels per template unit at which every caption of the dialog's controls (labels of
    // one line, buttons, check boxes, radio buttons, group box titles) fits its place, at
    // least DesktopUnit() and at most MAX_TEXT_WIDENING times it.
    static constexpr double MAX_TEXT_WIDENING = 1.6;
    double TemplateUnitForText() const;
    // Lays a dialog of the template's style "fullscreen" out at the size its text needs
    // (TemplateUnitForText), within the screen, centred over its owner window (or the
    // screen); on a phone-sized screen the dialog instead takes the screen's size and its
    // owner's place, so it covers the owner and its soft-key bar. DoModal calls it once the
    // dialog is initialised.
    void PlaceModal();
    const BuiltControls& Controls() const { return m_controls; }

    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void reject() override;
    void accept() override;

private:
    bool Build();

    int m_templateId;
    HWND m_hwnd = 0;
    bool m_created = false;
    bool m_inModal = false;
    int m_bottomReserve = 0;
    DialogTemplate m_template;
    DialogTemplate m_layoutTemplate;  // the template the controls are placed by now
    BuiltControls m_controls;
    QHash<uint32_t, int> m_timers;  // window timer id -> Qt timer id
};
