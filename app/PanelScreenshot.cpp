// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelScreenshot.h"

#include "app/OptionDialogs.h"
#include "app/TimerApp.h"
#include "platform/ui/TavrelStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

QSize ParseSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return QSize();
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

// Runs the steps one after the other on the event loop, so every step sees the program as
// the user would after the previous one.
class CScreenshotRun : public QObject
{
public:
    CScreenshotRun(CTimerApp& app, QString file, QStringList steps)
        : QObject(QCoreApplication::instance()), m_app(app), m_file(std::move(file)),
          m_steps(std::move(steps))
    {
    }

    void Next()
    {
        if (m_steps.isEmpty()) {
            Save();
            return;
        }
        const QString step = m_steps.takeFirst().trimmed();
        int delay = 50;
        CDialog* panel = m_app.CurrentPanel();
        // Controls are clicked in the dialog a command opened, while one is open.
        CDialog* window = TopDialog() ? TopDialog() : panel;
        if (step.startsWith(QLatin1String("wait:"))) {
            delay = std::max(0, step.mid(5).toInt());
        } else if (step.startsWith(QLatin1String("cmd:"))) {
            // A command may open a modal dialog, whose loop runs until the dialog closes: it
            // is sent from the event loop, so the steps go on inside the dialog's loop.
            const int id = step.mid(4).toInt();
            if (auto* target = dynamic_cast<ICommandTarget*>(window)) {
                QPointer<QObject> alive(window);
                QTimer::singleShot(0, this, [target, alive, id] {
                    if (alive)
                        target->OnCommand(id);
                });
            }
            delay = 400;
        } else if (step.startsWith(QLatin1String("dialog:"))) {
            // The option dialog of a command as the command opens it, also while the menu
            // greys the command (Today is shown but not offered).
            const int id = step.mid(7).toInt();
            QPointer<QWidget> parent(panel);
            QTimer::singleShot(0, this, [this, parent, id] {
                if (parent)
                    OptionDialogs::RunOptionDialog(id, parent, m_app.Profile());
            });
            delay = 400;
        } else if (step == QLatin1String("panel:simple")) {
            m_app.ShowSimplePanel();
        } else if (step == QLatin1String("panel:tenkey")) {
            m_app.ShowTenKeyPanel();
        } else if (step == QLatin1String("panel:custom")) {
            m_app.ShowCustomAlarmPanel();
        } else if (step == QLatin1String("panel:alarm")) {
            m_app.ShowAlarmClockPanel();
        } else if (step.startsWith(QLatin1String("size:"))) {
            const QSize size = ParseSize(step.mid(5));
            if (size.isValid() && m_app.MainFrame())
                m_app.MainFrame()->resize(size);
            delay = 200;
        } else if (auto* modal = qobject_cast<CDialog*>(QApplication::activeModalWidget());
                   modal && !step.isEmpty()) {
            // On an open dialog a button may open another one, so it is clicked from the
            // event loop too.
            QPointer<QAbstractButton> button =
                qobject_cast<QAbstractButton*>(modal->GetDlgItem(step.toInt()));
            if (button)
                QTimer::singleShot(0, button, [button] { button->click(); });
            else
                QTextStream(stderr) << "tavrel: screenshot step not understood: " << step << "\n";
            delay = 300;
        } else if (!step.isEmpty()) {
            bool ok = false;
            const int id = step.toInt(&ok);
            QAbstractButton* button =
                ok && window ? qobject_cast<QAbstractButton*>(window->GetDlgItem(id)) : nullptr;
            if (button)
                button->click();
            else
                QTextStream(stderr) << "tavrel: screenshot step not understood: " << step << "\n";
        }
        QTimer::singleShot(delay, this, [this] { Next(); });
    }

private:
    // The modal dialog open now, if any.
    static CDialog* TopDialog()
    {
        return qobject_cast<CDialog*>(QApplication::activeModalWidget());
    }

    void Save()
    {
        // The picture is of the dialog a command opened, else of the main window.
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown)
            shown = m_app.MainFrame();
        // The strongest compression keeps the pictures in the repository small.
        const bool saved = shown && shown->grab().save(m_file, "PNG", 0);
        if (!saved)
            QTextStream(stderr) << "tavrel: cannot write the screenshot " << m_file << "\n";
        // This ends the loops of open dialogs too; a dialog ended so has been cancelled.
        QCoreApplication::exit(saved ? 0 : 1);
    }

    CTimerApp& m_app;
    QString m_file;
    QStringList m_steps;
};

}  // namespace

namespace PanelScreenshot {

void ApplyEnvironment(CAppEnvironment& environment)
{
    if (!qEnvironmentVariableIsSet("TAVREL_SCREENSHOT"))
        return;
    const QSize size = ParseSize(qEnvironmentVariable("TAVREL_SCREENSHOT_SIZE"));
    if (size.isValid())
        environment.windowSize = size;
    const QString devices = qEnvironmentVariable("TAVREL_SCREENSHOT_DEVICES");
    if (!devices.isEmpty()) {
        environment.deviceRoots.sysfsRoot = devices + QStringLiteral("/sys");
        environment.deviceRoots.devfsRoot = devices + QStringLiteral("/dev");
    }
    const QString scheme = qEnvironmentVariable("TAVREL_SCREENSHOT_SCHEME");
    if (scheme == QLatin1String("dark"))
        CTavrelStyle::ApplyScheme(CTavrelStyle::Scheme::Dark);
    else if (scheme == QLatin1String("light"))
        CTavrelStyle::ApplyScheme(CTavrelStyle::Scheme::Light);
}

bool Arm(CTimerApp& app)
{
    const QString file = qEnvironmentVariable("TAVREL_SCREENSHOT");
    if (file.isEmpty())
        return false;
    const QStringList steps =
        qEnvironmentVariable("TAVREL_SCREENSHOT_STEPS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto* run = new CScreenshotRun(app, file, steps);
    // The first step waits until the panels have been laid out and painted once.
    QTimer::singleShot(300, run, [run] { run->Next(); });
    return true;
}

}  // namespace PanelScreenshot
