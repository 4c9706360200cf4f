#include "app/PanelScreenshot.h"

#include "app/TimerApp.h"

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
        if (step.startsWith(QLatin1String("wait:"))) {
            delay = std::max(0, step.mid(5).toInt());
        } else if (step.startsWith(QLatin1String("open:"))) {
            // A command that opens a modal dialog runs from the event loop, so the steps go
            // on inside the dialog's own loop.
            const int command = step.mid(5).toInt();
            QTimer::singleShot(0, this, [this, command] {
                if (auto* target = dynamic_cast<ICommandTarget*>(m_app.CurrentPanel()))
                    target->OnCommand(command);
            });
            delay = 300;
        } else if (step.startsWith(QLatin1String("cmd:"))) {
            if (auto* target = dynamic_cast<ICommandTarget*>(panel))
                target->OnCommand(step.mid(4).toInt());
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
                ok && panel ? qobject_cast<QAbstractButton*>(panel->GetDlgItem(id)) : nullptr;
            if (button)
                button->click();
            else
                QTextStream(stderr) << "tavrel: screenshot step not understood: " << step << "\n";
        }
        QTimer::singleShot(delay, this, [this] { Next(); });
    }

private:
    void Save()
    {
        // An open dialog is what the user sees; otherwise the main window.
        QWidget* frame = QApplication::activeModalWidget();
        if (!frame)
            frame = m_app.MainFrame();
        const bool saved = frame && frame->grab().save(m_file, "PNG");
        if (!saved)
            QTextStream(stderr) << "tavrel: cannot write the screenshot " << m_file << "\n";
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
