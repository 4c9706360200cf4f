// Every dialog of every language module, at the screen sizes Tavrel runs on: a translated
// text may not need more room than its control gives where the English text fits.
#include "tests/language/LanguageFixture.h"

#include "filesel/ui/controls/SelectionControls.h"
#include "platform/ui/Dialog.h"
#include "settings/ui/FSDStatic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextLayout>

#include <map>

namespace {

// The height text takes at width, broken as the dialogs break their captions (or only at
// its line feeds), with the line heights of the fonts that draw it: a Japanese text may come
// from a fallback font whose lines are higher than those of the control's font.
qreal HeightAt(const QString& text, const QFont& font, int width, bool wrap = true)
{
    qreal height = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption wrapping;
        wrapping.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            height += line.height();
        }
        layout.endLayout();
    }
    return height;
}

QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// How far the control's text overflows it, in pixels across or down (0 or less: it fits).
qreal Overflow(QWidget* control)
{
    const QFontMetrics metrics(control->font());
    auto widest = [&metrics](const QString& text) {
        int width = 0;
        for (const QString& line : text.split(u'\n'))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const QString text = Plain(label->text());
        const qreal down = HeightAt(text, label->font(), label->width(), label->wordWrap()) -
                           label->height() - metrics.descent();
        if (label->wordWrap())
            return down;
        return std::max<qreal>(down, widest(text) - label->width());
    }
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        auto* button = static_cast<QAbstractButton*>(control);
        const int mark = control->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                         control->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        return HeightAt(Plain(button->text()), button->font(), button->width() - mark - 4) -
               button->height() - metrics.descent();
    }
    // Push buttons do not wrap: each line of the caption must fit beside the frame.
    if (auto* button = qobject_cast<QPushButton*>(control))
        return widest(Plain(button->text())) - (button->width() - 6);
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return widest(Plain(group->title())) - (group->width() - 16);
    return 0;
}

// id -> how far its text overflows it, for every control of dialog templateId.
std::map<int, qreal> FitOfDialog(int templateId, QSize screen)
{
    std::map<int, qreal> fit;
    CDialog::SetScreenSize(screen);
    CDialog dialog(templateId);
    if (!dialog.Create(nullptr))
        return fit;
    dialog.resize(screen);
    dialog.show();
    QApplication::processEvents();
    int unnamed = -100000;
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        // Controls without an id are told apart by their order, the same in both builds.
        const QVariant property = control->property("controlId");
        const int id = property.isValid() ? property.toInt() : -1;
        fit[id == -1 ? unnamed-- : id] = Overflow(control);
    }
    // With TAVREL_DIALOG_SHOTS set to a folder, the pictures of the dialogs land there.
    const QString folder = qEnvironmentVariable("TAVREL_DIALOG_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        dialog.grab().save(
            QDir(folder).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                      .arg(QFileInfo(CResources::Current().Root()).fileName())
                                      .arg(templateId)
                                      .arg(screen.width())
                                      .arg(screen.height())));
    }
    dialog.close();
    return fit;
}

}  // namespace

class DialogLayoutTest : public LanguageFixture
{
protected:
    void SetUp() override
    {
        LanguageFixture::SetUp();
        CFSDStatic::RegisterControlClass();
        RegisterSelectionControlClasses();
    }
    void TearDown() override
    {
        CDialog::SetScreenSize(QSize(240, 320));
        LanguageFixture::TearDown();
    }
};

TEST_F(DialogLayoutTest, TranslatedTextsNeedNoMoreRoomThanTheControlsOrTheEnglishTexts)
{
    const QString german = InstallGerman();
    const QString japanese = InstallJapanese();
    const QList<QSize> screens{{240, 320}, {480, 640}, {480, 800}, {320, 240}, {800, 480}};
    const auto builtin = CResourceModule::Builtin();

    for (const QString& path : {german, japanese}) {
        LanguageModuleInfo info;
        ASSERT_TRUE(OpenLanguageModule(path, info));
        const auto module = info.module->Resources(info.module);
        for (int id = 1; id < 1000; ++id) {
            const auto dialogTemplate = builtin->Dialog(id);
            if (!dialogTemplate)
                continue;
            // A template is shown on screens of its own shape: the program picks the
            // landscape forms for landscape screens and the portrait forms otherwise.
            const bool landscape = dialogTemplate->size.width() > dialogTemplate->size.height();
            for (const QSize& screen : screens) {
                if ((screen.width() > screen.height()) != landscape)
                    continue;
                CResources::SetCurrent(builtin);
                const auto english = FitOfDialog(id, screen);
                CResources::SetCurrent(module);
                const auto translated = FitOfDialog(id, screen);
                // A translation may overflow only where the English text overflows as far.
                for (const auto& [control, overflow] : translated) {
                    const auto it = english.find(control);
                    if (it == english.end() || overflow <= 0 || overflow <= it->second)
                        continue;
                    ADD_FAILURE() << QFileInfo(path).fileName().toStdString() << ": dialog " << id
                                  << " control " << control << " is clipped at " << screen.width()
                                  << "x" << screen.height();
                }
            }
        }
    }
    CResources::SetCurrent(nullptr);
}
