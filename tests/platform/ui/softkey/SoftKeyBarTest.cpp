// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/SoftKeyBar.h"
#include "platform/ui/CommandTarget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The commands of the test's own menus.
constexpr int CMD_START = 32783;
constexpr int CMD_SIMPLE = 32776;
constexpr int CMD_TENKEY = 32782;
constexpr int CMD_GRAYED = 32791;
constexpr int CMD_CHECKED = 32792;
constexpr int CMD_RENAMED = 32793;
constexpr int CMD_DEEP = 32790;
constexpr int CMD_EXIT = 57665;

// The left key a command, the right key a pop-up with accelerator texts at two levels.
const char MENU_COMMAND_AND_POPUP[] = R"({"id": 142, "items": [
  {"id": 32783, "text": "Start"},
  {"text": "Menu", "popup": [
    {"id": 32776, "text": "Simple"},
    {"id": 32782, "text": "10 Key\tF3"},
    {"separator": true},
    {"text": "Sub\tX", "popup": [{"id": 32790, "text": "Deep\tCtrl+D"}]},
    {"id": 32791, "text": "Grayed", "grayed": true},
    {"id": 32792, "text": "Checked", "checked": true},
    {"id": 32793, "text": "Old name"},
    {"id": 57665, "text": "Exit\tCtrl+Q"}
  ]}
]})";

// The other way round: a pop-up on the left, a command on the right.
const char MENU_POPUP_AND_COMMAND[] = R"({"id": 150, "items": [
  {"text": "Menu", "popup": [{"id": 32776, "text": "Simple"}]},
  {"id": 1, "text": "OK"}
]})";

const char MENU_GRAYED_KEY[] = R"({"id": 151, "items": [
  {"id": 1, "text": "OK", "grayed": true}
]})";

// A panel or dialog as the bar sees it: a window that answers update requests and commands.
class COwner : public QWidget, public ICommandTarget
{
public:
    void OnUpdateCommand(CCmdUI& cmdUI) override
    {
        updates.push_back(cmdUI.Id());
        seenTexts.push_back(cmdUI.Text());
        if (onUpdate)
            onUpdate(cmdUI);
    }
    void OnCommand(int id) override { commands.push_back(id); }

    std::function<void(CCmdUI&)> onUpdate;
    std::vector<int> updates;
    std::vector<QString> seenTexts;
    std::vector<int> commands;
};

QAction* ActionOf(QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (!action->menu() && !action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

QMenu* SubMenuOf(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            return action->menu();
    }
    return nullptr;
}

class SoftKeyBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("menus")));
        WriteMenu(142, MENU_COMMAND_AND_POPUP);
        WriteMenu(150, MENU_POPUP_AND_COMMAND);
        WriteMenu(151, MENU_GRAYED_KEY);
        CResources::SetCurrent(std::make_shared<CResourceModule>(m_dir.path()));
    }

    void TearDown() override
    {
        CResources::SetCurrent(nullptr);
        // Pop-ups belong to their bar, so nothing may be left once the owners are gone.
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }

    void WriteMenu(int id, const char* json)
    {
        QFile file(m_dir.filePath(QStringLiteral("menus/%1.json").arg(id)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // Shows the owner as the active window, as the shortcuts need.
    static void ShowActive(QWidget& owner)
    {
        owner.resize(240, 320);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }

    // Opens a pop-up as the user does and closes it again.
    static void OpenAndClose(QMenu* menu)
    {
        menu->popup(QPoint(0, 0));
        menu->hide();
    }

    QTemporaryDir m_dir;
};

TEST_F(SoftKeyBarTest, CreateRefusesAMissingMenuAndASecondBar)
{
    COwner owner;
    CSoftKeyBar bar;
    EXPECT_FALSE(bar.Create(&owner, 999));
    EXPECT_FALSE(bar.IsCreated());
    EXPECT_EQ(bar.Height(), 0);
    EXPECT_FALSE(bar.SetButtonText(CMD_START, QStringLiteral("Stop")));
    EXPECT_FALSE(bar.Create(nullptr, 142));

    ASSERT_TRUE(bar.Create(&owner, 142));
    EXPECT_FALSE(bar.Create(&owner, 142));
    EXPECT_FALSE(bar.Create(&owner, 150));
    EXPECT_EQ(bar.MenuId(), 142);
    EXPECT_EQ(bar.Window()->parentWidget(), &owner);
    ASSERT_NE(bar.Key(CSoftKeyBar::KEY_LEFT), nullptr);
    ASSERT_NE(bar.Key(CSoftKeyBar::KEY_RIGHT), nullptr);
    EXPECT_EQ(bar.Key(CSoftKeyBar::KEY_LEFT)->text(), QStringLiteral("Start"));
    EXPECT_EQ(bar.Key(CSoftKeyBar::KEY_RIGHT)->text(), QStringLiteral("Menu"));
    EXPECT_EQ(bar.KeyCommand(CSoftKeyBar::KEY_LEFT), CMD_START);
    EXPECT_EQ(bar.KeyCommand(CSoftKeyBar::KEY_RIGHT), 0);
    EXPECT_EQ(bar.Popup(CSoftKeyBar::KEY_LEFT), nullptr);
    EXPECT_NE(bar.Popup(CSoftKeyBar::KEY_RIGHT), nullptr);
}

TEST_F(SoftKeyBarTest, BarFollowsTheOwnersBottomEdge)
{
    COwner owner;
    owner.resize(240, 320);
    CSoftKeyBar bar;
    ASSERT_TRUE(bar.Create(&owner, 142));
    owner.show();
    const QWidget* window = bar.Window();
    EXPECT_GT(bar.Height(), 0);
    EXPECT_EQ(window->height(), bar.Height());
    EXPECT_EQ(window->geometry(), QRect(0, 320 - bar.Height(), 240, bar.Height()));

    // Turning the device: the bar stays along the bottom.
    owner.resize(320, 240);
    EXPECT_EQ(window->geometry(), QRect(0, 240 - bar.Height(), 320, bar.Height()));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SoftKeyBarTest, CommandKeySendsItsCommandByTouchAndByF1)
{
    COwner owner;
    auto* edit = new QLineEdit(&owner);
    CSoftKeyBar bar;
    ASSERT_TRUE(bar.Create(&owner, 142));
    ShowActive(owner);
    edit->setFocus();

    bar.Key(CSoftKeyBar::KEY_LEFT)->click();
    EXPECT_EQ(owner.commands, std::vector<int>{CMD_START});
    // F1 works wherever the focus is in the owner's window.
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(owner.commands, (std::vector<int>{CMD_START, CMD_START}));
}

TEST_F(SoftKeyBarTest, OnlyTheShownPanelAnswersF1)
{
    // The panels are children of one main window and only one is shown at a time; the keys
    // belong to the shown one.
    QWidget frame;
    auto* hidden = new COwner;
    auto* shown = new COwner;
    hidden->setParent(&frame);
    shown->setParent(&frame);
    CSoftKeyBar hiddenBar;
    CSoftKeyBar shownBar;
    ASSERT_TRUE(hiddenBar.Create(hidden, 142));
    ASSERT_TRUE(shownBar.Create(shown, 142));
    hidden->hide();
    ShowActive(frame);

    QTest::keyClick(&frame, Qt::Key_F1);
    EXPECT_TRUE(hidden->commands.empty());
    EXPECT_EQ(shown->commands, std::vector<int>{CMD_START});

    // Switching panels moves the keys with them.
    shown->hide();
    hidden->show();
    QTest::keyClick(&frame, Qt::Key_F1);
    EXPECT_EQ(hidden->commands, std::vector<int>{CMD_START});
    EXPECT_EQ(shown->commands, std::vector<int>{CMD_START});
}

TEST_F(SoftKeyBarTest, F2OpensThePopupKeyAndF1TheLeftPopup)
{
    struct
    {
        int menuId;
        Qt::Key popupKey;
        int popupIndex;
        Qt::Key commandKey;
        int command;
    } const cases[] = {
        {142, Qt::Key_F2, CSoftKeyBar::KEY_RIGHT, Qt::Key_F1, CMD_START},
        {150, Qt::Key_F1, CSoftKeyBar::KEY_LEFT, Qt::Key_F2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuId);
        COwner owner;
        CSoftKeyBar bar;
        ASSERT_TRUE(bar.Create(&owner, c.menuId));
        ShowActive(owner);

        QTest::keyClick(&owner, c.popupKey);
        QMenu* popup = bar.Popup(c.popupIndex);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        // Opening ran the update pass with the owner.
        EXPECT_FALSE(owner.updates.empty());
        EXPECT_EQ(owner.updates.front(), CMD_SIMPLE);
        EXPECT_TRUE(owner.commands.empty());
        popup->hide();

        QTest::keyClick(&owner, c.commandKey);
        EXPECT_EQ(owner.commands, std::vector<int>{c.command});
    }
}

TEST_F(SoftKeyBarTest, AcceleratorTextsAreStrippedBeforeTheUpdatePass)
{
    COwner owner;
    CSoftKeyBar bar;
    ASSERT_TRUE(bar.Create(&owner, 142));
    QMenu* popup = bar.Popup(CSoftKeyBar::KEY_RIGHT);
    ASSERT_NE(popup, nullptr);
    OpenAndClose(popup);

    EXPECT_EQ(ActionOf(popup, CMD_EXIT)->text(), QStringLiteral("Exit"));
    EXPECT_EQ(ActionOf(popup, CMD_TENKEY)->text(), QStringLiteral("10 Key"));
    EXPECT_EQ(ActionOf(popup, CMD_SIMPLE)->text(), QStringLiteral("Simple"));
    // Sub-pop-ups are stripped too, their own title and their items, before they open.
    QMenu* sub = SubMenuOf(popup);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->menuAction()->text(), QStringLiteral("Sub"));
    EXPECT_EQ(ActionOf(sub, CMD_DEEP)->text(), QStringLiteral("Deep"));

    // The handlers saw the stripped texts.
    for (size_t i = 0; i < owner.updates.size(); ++i)
        EXPECT_FALSE(owner.seenTexts[i].contains(QLatin1Char('\t'))) << owner.updates[i];
    const auto exit = std::find(owner.updates.begin(), owner.updates.end(), CMD_EXIT);
    ASSERT_NE(exit, owner.updates.end());
    EXPECT_EQ(owner.seenTexts[size_t(exit - owner.updates.begin())], QStringLiteral("Exit"));
}

TEST_F(SoftKeyBarTest, UpdatePassSetsTheStatesTheOwnerGives)
{
    COwner owner;
    owner.onUpdate = [](CCmdUI& cmdUI) {
        switch (cmdUI.Id()) {
        case CMD_SIMPLE:
            cmdUI.Enable(false);
            break;
        case CMD_TENKEY:
            cmdUI.SetCheck(true);
            break;
        case CMD_GRAYED:
            cmdUI.Enable(true);
            break;
        case CMD_RENAMED:
            cmdUI.SetText(QStringLiteral("New name"));
            break;
        case CMD_DEEP:
            cmdUI.SetCheck(true);
            break;
        default:
            break;  // items without a handler keep their state
        }
    };
    CSoftKeyBar bar;
    ASSERT_TRUE(bar.Create(&owner, 142));
    QMenu* popup = bar.Popup(CSoftKeyBar::KEY_RIGHT);
    OpenAndClose(popup);

    // Every command item of the pop-up is offered once, in order; separators and the
    // sub-pop-up are not.
    EXPECT_EQ(owner.updates, (std::vector<int>{CMD_SIMPLE, CMD_TENKEY, CMD_GRAYED, CMD_CHECKED,
                                               CMD_RENAMED, CMD_EXIT}));
    EXPECT_FALSE(ActionOf(popup, CMD_SIMPLE)->isEnabled());
    EXPECT_TRUE(ActionOf(popup, CMD_TENKEY)->isChecked());
    EXPECT_TRUE(ActionOf(popup, CMD_GRAYED)->isEnabled());
    EXPECT_TRUE(ActionOf(popup, CMD_CHECKED)->isChecked());
    EXPECT_EQ(ActionOf(popup, CMD_RENAMED)->text(), QStringLiteral("New name"));
    EXPECT_TRUE(ActionOf(popup, CMD_EXIT)->isEnabled());

    // The sub-pop-up runs its own pass when it opens.
    QMenu* sub = SubMenuOf(popup);
    EXPECT_FALSE(ActionOf(sub, CMD_DEEP)->isChecked());
    owner.updates.clear();
    OpenAndClose(sub);
    EXPECT_EQ(owner.updates, std::vector<int>{CMD_DEEP});
    EXPECT_TRUE(ActionOf(sub, CMD_DEEP)->isChecked());

    // The pass runs at every opening, so the states follow the owner's.
    owner.onUpdate = [](CCmdUI& cmdUI) { cmdUI.Enable(true); };
    OpenAndClose(popup);
    EXPECT_TRUE(ActionOf(popup, CMD_SIMPLE)->isEnabled());
}

TEST_F(SoftKeyBarTest, ResourceStatesHoldWithoutAHandler)
{
    COwner owner;
    CSoftKeyBar bar;
    ASSERT_TRUE(bar.Create(&owner, 142));
    QMenu* popup = bar.Popup(CSoftKeyBar::KEY_RIGHT);
    OpenAndClose(popup);
    EXPECT_FALSE(ActionOf(popup, CMD_GRAYED)->isEnabled());
    EXPECT_TRUE(ActionOf(popup, CMD_CHECKED)->isChecked());
    EXPECT_FALSE(ActionOf(popup, CMD_SIMPLE)->isChecked());
}

TEST_F(SoftKeyBarTest, ChosenItemsReachTheOwnerOnce)
{
    COwner owner;
    CSoftKeyBar bar;
    ASSERT_TRUE(bar.Create(&owner, 142));
    QMenu* popup = bar.Popup(CSoftKeyBar::KEY_RIGHT);

    ActionOf(popup, CMD_SIMPLE)->trigger();
    EXPECT_EQ(owner.commands, std::vector<int>{CMD_SIMPLE});
    owner.commands.clear();
    ActionOf(SubMenuOf(popup), CMD_DEEP)->trigger();
    EXPECT_EQ(owner.commands, std::vector<int>{CMD_DEEP});
    owner.commands.clear();
    // A disabled item cannot be chosen.
    ActionOf(popup, CMD_GRAYED)->trigger();
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(SoftKeyBarTest, SetButtonTextRenamesTheCommandKey)
{
    COwner owner;
    CSoftKeyBar bar;
    ASSERT_TRUE(bar.Create(&owner, 142));
    EXPECT_TRUE(bar.SetButtonText(CMD_START, QStringLiteral("Stop")));
    EXPECT_EQ(bar.Key(CSoftKeyBar::KEY_LEFT)->text(), QStringLiteral("Stop"));
    EXPECT_EQ(bar.Key(CSoftKeyBar::KEY_RIGHT)->text(), QStringLiteral("Menu"));
    // Only keys have button texts; pop-up items and unknown ids do not.
    EXPECT_FALSE(bar.SetButtonText(CMD_SIMPLE, QStringLiteral("x")));
    EXPECT_FALSE(bar.SetButtonText(0, QStringLiteral("x")));
    EXPECT_EQ(bar.Key(CSoftKeyBar::KEY_LEFT)->text(), QStringLiteral("Stop"));
}

TEST_F(SoftKeyBarTest, UpdateKeysAndDisabledKeys)
{
    {
        COwner owner;
        CSoftKeyBar bar;
        ASSERT_TRUE(bar.Create(&owner, 151));
        ShowActive(owner);
        EXPECT_FALSE(bar.Key(CSoftKeyBar::KEY_LEFT)->isEnabled());
        EXPECT_EQ(bar.Key(CSoftKeyBar::KEY_RIGHT), nullptr);
        QTest::keyClick(&owner, Qt::Key_F1);
        QTest::keyClick(&owner, Qt::Key_F2);
        EXPECT_TRUE(owner.commands.empty());
    }
    {
        COwner owner;
        owner.onUpdate = [](CCmdUI& cmdUI) {
            cmdUI.Enable(false);
            cmdUI.SetText(QStringLiteral("Busy"));
        };
        CSoftKeyBar bar;
        ASSERT_TRUE(bar.Create(&owner, 142));
        ShowActive(owner);
        bar.UpdateKeys();
        EXPECT_EQ(owner.updates, std::vector<int>{CMD_START});
        EXPECT_FALSE(bar.Key(CSoftKeyBar::KEY_LEFT)->isEnabled());
        EXPECT_EQ(bar.Key(CSoftKeyBar::KEY_LEFT)->text(), QStringLiteral("Busy"));
        QTest::keyClick(&owner, Qt::Key_F1);
        EXPECT_TRUE(owner.commands.empty());
    }
}

TEST_F(SoftKeyBarTest, WalkContinuesAfterItemsAHandlerRemovesOrInserts)
{
    MenuTemplate menu;
    for (int id : {1, 2, 3, 4}) {
        MenuItem item;
        item.id = id;
        item.text = QStringLiteral("Item %1\tKey").arg(id);
        menu.items.append(item);
    }
    auto popup = std::make_unique<QMenu>();
    CSoftKeyBar::FillMenu(popup.get(), menu.items);

    COwner owner;
    owner.onUpdate = [](CCmdUI& cmdUI) {
        QMenu* holder = cmdUI.Menu();
        ASSERT_NE(holder, nullptr);
        if (cmdUI.Id() == 1) {
            // Item 1 takes itself out of the menu.
            holder->removeAction(cmdUI.Action());
            delete cmdUI.Action();
        } else if (cmdUI.Id() == 2) {
            // Item 2 adds a stretch of items after itself, as a list of recent names would.
            QAction* before = holder->actions().value(cmdUI.Index() + 1);
            for (int id : {20, 21}) {
                auto* added = new QAction(QStringLiteral("Added"), holder);
                added->setData(id);
                holder->insertAction(before, added);
            }
        }
    };
    CSoftKeyBar::PreparePopup(&owner, popup.get());
    EXPECT_EQ(owner.updates, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(popup->actions().size(), 5);
    EXPECT_EQ(popup->actions().at(0)->text(), QStringLiteral("Item 2"));

    // Without a target only the texts are stripped.
    CSoftKeyBar::PreparePopup(nullptr, popup.get());
    CSoftKeyBar::PreparePopup(&owner, nullptr);
}

TEST_F(SoftKeyBarTest, CommandsGoToADelegateTarget)
{
    // An owner that is no command target hands its commands to another object.
    QWidget owner;
    COwner target;
    CSoftKeyBar bar;
    bar.SetCommandTarget(&target);
    ASSERT_TRUE(bar.Create(&owner, 142));
    bar.Key(CSoftKeyBar::KEY_LEFT)->click();
    OpenAndClose(bar.Popup(CSoftKeyBar::KEY_RIGHT));
    EXPECT_EQ(target.commands, std::vector<int>{CMD_START});
    EXPECT_FALSE(target.updates.empty());
}

TEST_F(SoftKeyBarTest, BarAndOwnerMayEndInEitherOrder)
{
    // A bar object that outlives its owner window finds no bar.
    CSoftKeyBar outliving;
    {
        COwner owner;
        ASSERT_TRUE(outliving.Create(&owner, 142));
    }
    EXPECT_FALSE(outliving.IsCreated());
    EXPECT_FALSE(outliving.SetButtonText(CMD_START, QStringLiteral("Stop")));
    EXPECT_EQ(outliving.Height(), 0);
    outliving.PressKey(CSoftKeyBar::KEY_LEFT);
    outliving.UpdateKeys();

    // The usual order: the bar is a member, gone before the owner's window.
    struct COwnerWithBar : COwner
    {
        CSoftKeyBar bar;
    };
    auto owner = std::make_unique<COwnerWithBar>();
    ASSERT_TRUE(owner->bar.Create(owner.get(), 142));
    owner.reset();
}

}  // namespace
