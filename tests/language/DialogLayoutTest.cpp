// Every dialog of every language module, at the screen sizes Tavrel runs on: a translated
// text may not need more room than its control gives where the English text fits.
#include "tests/language/LanguageFixture.h"

#include "filesel/SelectionControls.h"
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

// The lines text takes at width, broken as the dialogs break their captions.
int LinesAt(const QString& text, const QFont& font, int width)
{
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Whether the control shows all of its text.
bool Fits(QWidget* control)
{
    const QFontMetrics metrics(control->font());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const QString text = Plain(label->text());
        if (label->wordWrap())
            return LinesAt(text, label->font(), label->width()) * metrics.lineSpacing() <=
                   label->height() + metrics.descent();
        for (const QString& line : text.split(u'\n')) {
            if (metrics.horizontalAdvance(line) > label->width())
                return false;
        }
        return true;
    }
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        auto* button = static_cast<QAbstractButton*>(control);
        const int mark = control->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                         control->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        const int lines =
            LinesAt(Plain(button->text()), button->font(), button->width() - mark - 4);
        return lines * metrics.lineSpacing() <= button->height() + metrics.descent();
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        // A caption may take two lines where the button is high enough for them.
        const QString text = Plain(button->text());
        const int room = button->width() - 4;
        if (metrics.horizontalAdvance(text) <= room)
            return true;
        return LinesAt(text, button->font(), room) * metrics.lineSpacing() <= button->height() - 4;
    }
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return metrics.horizontalAdvance(Plain(group->title())) <= group->width() - 16;
    return true;
}

// id -> whether it fits, for every control with text of dialog templateId.
std::map<int, bool> FitOfDialog(int templateId, QSize screen)
{
    std::map<int, bool> fit;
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
        fit[id == -1 ? unnamed-- : id] = Fits(control);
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

TEST_F(DialogLayoutTest, TranslatedTextsFitWhereTheEnglishOnesDo)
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
            if (!builtin->Dialog(id))
                continue;
            for (const QSize& screen : screens) {
                CResources::SetCurrent(builtin);
                const auto english = FitOfDialog(id, screen);
                CResources::SetCurrent(module);
                const auto translated = FitOfDialog(id, screen);
                for (const auto& [control, fits] : translated) {
                    const auto it = english.find(control);
                    if (it == english.end() || !it->second || fits)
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
