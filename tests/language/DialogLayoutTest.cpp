// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog of every language module, at the screen sizes Tavrel runs on: a translated
// text may not need more room than its control gives where the English text fits.
#include "tests/language/LanguageFixture.h"

#include "filesel/ui/controls/SelectionControls.h"
#include "platform/ui/Dialog.h"
#include "settings/ui/FSDStatic.h"
#include "tests/support/TextOverflow.h"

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

using TextOverflow::Overflow;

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
