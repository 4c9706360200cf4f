// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog layer on the offscreen platform: templates built into controls found by id,
// window messages and timers, message boxes through the answerer, and the settings-dialog
// convention.
#include "platform/resource/ResourceModule.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SettingsDialog.h"
#include "platform/window/Window.h"
#include "res/ResourceIds.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/QueuedInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// A resource module of the test's own with one dialog of every standard class.
class DialogLayerTest : public ::testing::Test
{
protected:
    static constexpr int TEST_DIALOG = 900;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("dialogs"));
        QDir(m_dir.path()).mkpath(QStringLiteral("strings"));
        Write(QStringLiteral("dialogs/900.json"), R"({
            "id": 900, "title": "Test", "size": [100, 200],
            "controls": [
                {"id": 1001, "class": "button", "text": "Go", "rect": [0, 0, 50, 20]},
                {"id": 1002, "class": "checkbox", "text": "Check", "rect": [0, 20, 50, 20]},
                {"id": 1003, "class": "radio", "text": "Radio", "rect": [0, 40, 50, 20]},
                {"id": 1004, "class": "groupbox", "text": "Group", "rect": [50, 0, 50, 100]},
                {"id": 1005, "class": "label", "text": "Label", "style": ["right"], "rect": [0, 60, 50, 20]},
                {"id": 1006, "class": "edit", "text": "Edit", "rect": [0, 80, 50, 20]},
                {"id": 1007, "class": "combobox", "rect": [0, 100, 50, 20]},
                {"id": 1008, "class": "listbox", "rect": [0, 120, 50, 20]},
                {"id": 1009, "class": "listview", "rect": [0, 140, 50, 20]},
                {"id": 1010, "class": "treeview", "rect": [0, 160, 50, 20]},
                {"id": 1011, "class": "trackbar", "rect": [50, 100, 50, 20]},
                {"id": 1012, "class": "spin", "rect": [50, 120, 50, 20]},
                {"id": 1013, "class": "button", "text": "Hidden", "style": ["hidden", "disabled"], "rect": [50, 140, 50, 20]},
                {"id": 1, "class": "button", "text": "OK", "rect": [0, 180, 50, 20]},
                {"id": 2, "class": "button", "text": "Cancel", "rect": [50, 180, 50, 20]}
            ]})");
        Write(QStringLiteral("strings/en.json"),
              QStringLiteral(R"({"%1": "Discard the changes?", "%2": "Tavrel"})")
                  .arg(IDS_DISCARD_CHANGES)
                  .arg(IDS_APP_NAME)
                  .toUtf8()
                  .constData());
        CResources::SetCurrent(std::make_shared<CResourceModule>(m_dir.path()));
    }

    // Both settings outlive a single test. An answerer captures locals of the test body by
    // reference, so it must be gone before another test could show a box.
    void TearDown() override
    {
        SetMessageBoxAnswerer({});
        CResources::SetCurrent(nullptr);
    }

    // The assertion returns from this helper alone; the test is marked as failed, but the caller
    // carries on. The file is flushed and closed when the local QFile is destroyed.
    void Write(const QString& name, const char* text)
    {
        QFile file(m_dir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Destroyed with the fixture, which is after TearDown has withdrawn the resource module that
    // reads from it.
    QTemporaryDir m_dir;
};

// Records what reaches it.
class CRecordingDialog : public CDialog
{
public:
    using CDialog::CDialog;
    std::vector<int> commands;
    std::vector<uint32_t> timers;
    std::vector<uint32_t> messages;
    // Stays null until a message arrives, then holds the thread that ran the handler, which shows
    // whether a call from a worker was moved to the UI thread.
    Qt::HANDLE messageThread = nullptr;

protected:
    // Records the id first and then hands it to the base class, so the default handling still
    // takes place.
    void OnCommand(int id) override
    {
        commands.push_back(id);
        CDialog::OnCommand(id);
    }
    void OnTimer(uint32_t id) override { timers.push_back(id); }
    // Returns wParam + 1, so the sender can tell that this handler ran: 41 comes back as 42. Even
    // a wParam of 0 gives 1, which differs from the 0 that a dead handle returns.
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM) override
    {
        messages.push_back(message);
        messageThread = QThread::currentThreadId();
        return LRESULT(wParam) + 1;
    }
};

TEST_F(DialogLayerTest, EveryStandardClassIsBuiltAndFoundById)
{
    QWidget parent;  // declared first: the child dialog goes before its parent
    CRecordingDialog dialog(TEST_DIALOG);
    parent.resize(200, 400);
    ASSERT_TRUE(dialog.Create(&parent));
    parent.show();
    dialog.show();
    EXPECT_NE(dialog.Item<QPushButton>(1001), nullptr);
    EXPECT_NE(dialog.Item<QCheckBox>(1002), nullptr);
    EXPECT_NE(dialog.Item<QRadioButton>(1003), nullptr);
    EXPECT_NE(dialog.Item<QGroupBox>(1004), nullptr);
    EXPECT_NE(dialog.Item<QLabel>(1005), nullptr);
    EXPECT_NE(dialog.Item<QLineEdit>(1006), nullptr);
    EXPECT_NE(dialog.Item<QComboBox>(1007), nullptr);
    EXPECT_NE(dialog.Item<QListWidget>(1008), nullptr);
    EXPECT_NE(dialog.Item<QTreeWidget>(1009), nullptr);
    EXPECT_NE(dialog.Item<QTreeWidget>(1010), nullptr);
    EXPECT_NE(dialog.Item<QSlider>(1011), nullptr);
    EXPECT_NE(dialog.Item<QSpinBox>(1012), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
    EXPECT_TRUE(dialog.Item<QLabel>(1005)->alignment() & Qt::AlignRight);
    EXPECT_FALSE(dialog.GetDlgItem(1013)->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.GetDlgItem(1013)->isEnabled());
    EXPECT_EQ(dialog.GetDlgItemText(1006), QStringLiteral("Edit"));
    dialog.SetDlgItemText(1005, QStringLiteral("New"));
    EXPECT_EQ(dialog.Item<QLabel>(1005)->text(), QStringLiteral("New"));

    // Template units scale to the window: 100 x 200 units fill 200 x 400 pixels.
    EXPECT_EQ(dialog.GetDlgItem(1004)->geometry(), QRect(100, 0, 100, 200));
    parent.resize(100, 200);
    dialog.resize(100, 200);
    EXPECT_EQ(dialog.GetDlgItem(1004)->geometry(), QRect(50, 0, 50, 100));

    dialog.Item<QPushButton>(1001)->click();
    EXPECT_EQ(dialog.commands, std::vector<int>{1001});
}

// Labels and group boxes without an id scale with the window like every other control.
TEST_F(DialogLayerTest, ControlsWithoutAnIdFollowAResizeToo)
{
    Write(QStringLiteral("dialogs/901.json"), R"({
        "id": 901, "title": "Test", "size": [100, 100],
        "controls": [
            {"id": -1, "class": "label", "text": "Note:", "rect": [0, 80, 20, 20]},
            {"id": 1001, "class": "label", "text": "ticker", "rect": [20, 80, 80, 20]},
            {"id": -1, "class": "groupbox", "text": "Group", "rect": [0, 0, 100, 50]}
        ]})");
    QWidget parent;
    CDialog dialog(901);
    parent.resize(100, 100);
    ASSERT_TRUE(dialog.Create(&parent));
    parent.show();
    dialog.show();
    // The window grows by 3 across and 2 down. The note at [0, 80, 20, 20] therefore lands at (0,
    // 160) with size 60 x 40, and the group box becomes 300 x 100.
    parent.resize(300, 200);
    dialog.resize(300, 200);
    QLabel* note = nullptr;
    // Two controls share the id -1, so the label is searched by its text instead of its id.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == QLatin1String("Note:"))
            note = label;
    }
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->geometry(), QRect(0, 160, 60, 40));
    // Both labels start in template row 80, one with an id and one without; they must still share
    // a line after the resize.
    EXPECT_EQ(note->y(), dialog.GetDlgItem(1001)->y());
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->geometry(), QRect(0, 0, 300, 100));
}

// A label of one line that does not fit its place takes a smaller font, down to three quarters
// of the dialog's; at a size where it fits it has the dialog's font again. Bold stays bold, and
// labels of several lines keep their font and wrap.
TEST_F(DialogLayerTest, ALabelTooWideForItsPlaceTakesASmallerFont)
{
    Write(QStringLiteral("dialogs/902.json"), R"({
        "id": 902, "title": "Test", "size": [100, 100],
        "controls": [
            {"id": 1001, "class": "label", "text": "Customize the buttons of Simple Style",
             "rect": [0, 0, 100, 10]},
            {"id": 1002, "class": "label", "style": ["bold"],
             "text": "Customize the buttons of Simple Style", "rect": [0, 20, 100, 10]},
            {"id": 1003, "class": "label", "style": ["wordwrap"],
             "text": "Customize the buttons of Simple Style", "rect": [0, 40, 100, 30]},
            {"id": 1004, "class": "label", "text": "OK", "rect": [0, 80, 100, 10]},
            {"id": 1005, "class": "label", "text": "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM",
             "rect": [0, 90, 100, 10]}
        ]})");
    QWidget parent;
    CDialog dialog(902);
    const QFont base = parent.font();
    const int wide = QFontMetrics(base).horizontalAdvance(
        QStringLiteral("Customize the buttons of Simple Style"));
    // Nine tenths of the text's width: a smaller font makes it fit.
    const int narrow = wide * 9 / 10;
    parent.resize(narrow, 300);
    ASSERT_TRUE(dialog.Create(&parent));
    parent.show();
    dialog.show();
    dialog.resize(narrow, 300);
    const auto label = [&](int id) { return dialog.Item<QLabel>(id); };
    for (int id : {1001, 1002}) {
        SCOPED_TRACE(id);
        EXPECT_LT(label(id)->font().pointSizeF(), base.pointSizeF());
        // Within the pixel or two of the blank after the last letter.
        EXPECT_LE(QFontMetrics(label(id)->font()).horizontalAdvance(label(id)->text()),
                  label(id)->contentsRect().width() + 2);
    }
    EXPECT_TRUE(label(1002)->font().bold());
    EXPECT_EQ(label(1003)->font().pointSizeF(), base.pointSizeF());
    EXPECT_EQ(label(1004)->font().pointSizeF(), base.pointSizeF());
    // A text far too wide is not made unreadable.
    EXPECT_GE(label(1005)->font().pointSizeF(), base.pointSizeF() * 0.75 - 0.01);

    dialog.resize(wide * 2, 300);
    EXPECT_EQ(label(1001)->font().pointSizeF(), base.pointSizeF());

    // A font the dialog's code gives a label (a sample) stays through the next resize.
    QFont sample = base;
    sample.setPointSizeF(base.pointSizeF() * 2);
    label(1004)->setFont(sample);
    dialog.resize(narrow, 300);
    EXPECT_EQ(label(1004)->font(), sample);
    EXPECT_LT(label(1001)->font().pointSizeF(), base.pointSizeF());
}

// On a phone a dialog fills the screen and takes its owner's place, so only its own soft-key
// bar shows; in a larger window it is laid out at the size its text needs (the template's
// proportions at one and a half pixels per unit of 12-pixel text, wider where a caption asks
// for it), centred over its owner, and it grows with the desktop's text.
TEST_F(DialogLayerTest, ADialogIsLaidOutAtItsTextSizeAboveAPhonesSize)
{
    Write(QStringLiteral("dialogs/903.json"), R"({
        "id": 903, "title": "Test", "size": [200, 100], "style": ["popup", "fullscreen"],
        "controls": [
            {"id": 1001, "class": "label", "text": "Name:", "rect": [0, 0, 60, 20]},
            {"id": 1002, "class": "edit", "text": "", "rect": [60, 0, 140, 20]},
            {"id": 1, "class": "button", "text": "OK", "rect": [0, 80, 100, 20]}
        ]})");
    Write(QStringLiteral("dialogs/904.json"), R"({
        "id": 904, "title": "Test", "size": [200, 100], "style": ["popup", "fullscreen"],
        "controls": [
            {"id": 1001, "class": "checkbox", "text": "Even if the system volume is off",
             "rect": [0, 0, 120, 20]},
            {"id": 1, "class": "button", "text": "OK", "rect": [0, 80, 100, 20]}
        ]})");
    struct Case
    {
        const char* name;
        int templateId;
        QSize screen;
        int textPixels;
        QSize size;  // empty: wider than 1.5 units per template unit, for the caption's sake
    };
    const Case cases[] = {
        {"phone portrait", 903, {480, 800}, 12, {480, 800}},
        {"phone landscape", 903, {800, 480}, 12, {800, 480}},
        {"desktop window", 903, {1280, 1024}, 12, {300, 150}},
        {"desktop window, text half as large again", 903, {1280, 1024}, 18, {450, 225}},
        {"desktop window, a long caption", 904, {1280, 1024}, 12, {}},
    };
    const QFont oldFont = QApplication::font();
    const QSize oldScreen = CDialog::ScreenSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font = oldFont;
        font.setPixelSize(c.textPixels);
        QApplication::setFont(font);
        CDialog::SetScreenSize(c.screen);
        QWidget owner;
        owner.setGeometry(60, 50, 640, 480);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        CDialog dialog(c.templateId, &owner);
        QRect placed;
        QPoint frameCentre;
        QRect checkBox;
        int caption = 0;
        WhenModal([&](QWidget*) {
            placed = QRect(dialog.frameGeometry().topLeft(), dialog.size());
            frameCentre = dialog.frameGeometry().center();
            if (auto* box = dialog.Item<QCheckBox>(1001)) {
                checkBox = box->geometry();
                caption = QFontMetrics(box->font()).horizontalAdvance(box->text());
            }
            dialog.EndDialog(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        const QSize size = placed.size();
        if (!c.size.isEmpty()) {
            EXPECT_EQ(size, c.size);
        } else {
            EXPECT_GT(size.width(), 300);
            EXPECT_GE(checkBox.width(), caption + 16) << "the caption fits beside its mark";
        }
        if (CDialog::IsPhoneSized(c.screen)) {
            EXPECT_EQ(placed.topLeft(), owner.frameGeometry().topLeft()) << "covers its owner";
        } else {
            EXPECT_LE((frameCentre - owner.frameGeometry().center()).manhattanLength(), 2)
                << "centred over its owner";
        }
    }
    QApplication::setFont(oldFont);
    CDialog::SetScreenSize(oldScreen);
}

// An up-down control beside a number box of its own is only its two arrows: each half of it
// steps the value, and no empty input field of its own shows beside the box.
TEST_F(DialogLayerTest, AnUpDownControlBesideItsBoxIsOnlyTheArrows)
{
    Write(QStringLiteral("dialogs/905.json"), R"({
        "id": 905, "title": "Test", "size": [100, 40],
        "controls": [
            {"id": 1001, "class": "edit", "text": "5", "style": ["number"], "rect": [0, 0, 60, 26]},
            {"id": 1002, "class": "spin", "style": ["autobuddy", "setbuddyint"], "rect": [62, 0, 26, 26]},
            {"id": 1003, "class": "spin", "rect": [0, 28, 60, 12]}
        ]})");
    QWidget parent;
    parent.resize(100, 40);
    CDialog dialog(905);
    ASSERT_TRUE(dialog.Create(&parent));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    auto* arrows = dialog.Item<QSpinBox>(1002);
    ASSERT_NE(arrows, nullptr);
    arrows->setRange(0, 10);
    arrows->setValue(5);
    // The left part of each half is an arrow too, not a hidden field.
    QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(arrows->value(), 6);
    QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier, QPoint(3, arrows->height() - 3));
    QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier, QPoint(3, arrows->height() - 3));
    EXPECT_EQ(arrows->value(), 4);
    QTest::keyClick(arrows, Qt::Key_Up);
    EXPECT_EQ(arrows->value(), 5);

    // Drawn as buttons: hardly any of it in the colour of an input field.
    const QImage picture = arrows->grab().toImage();
    const QRgb field = arrows->palette().color(QPalette::Base).rgb();
    int fieldPixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            fieldPixels += picture.pixel(x, y) == field ? 1 : 0;
    }
    EXPECT_LT(fieldPixels, picture.width() * picture.height() / 5)
        << fieldPixels << " of " << picture.width() * picture.height() << " pixels";
    // Without a box beside it the control keeps its own field.
    auto* spin = dialog.Item<QSpinBox>(1003);
    ASSERT_NE(spin, nullptr);
    EXPECT_FALSE(spin->findChild<QLineEdit*>()->isHidden());
}

// Every control that takes the focus by key shows it: a frame in the highlight colour along
// its edge, on the screen as drawn, which leaves with the focus and lets taps through.
TEST_F(DialogLayerTest, TheControlWithTheFocusIsFramed)
{
    QWidget parent;
    CRecordingDialog dialog(TEST_DIALOG);
    parent.resize(400, 800);
    ASSERT_TRUE(dialog.Create(&parent));
    parent.show();
    dialog.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    const QColor highlight = dialog.palette().color(QPalette::Active, QPalette::Highlight);
    // The middle of each edge, inside the control, in the dialog as it is drawn.
    auto edges = [&dialog](int id) {
        const QImage image = dialog.grab().toImage();
        const QRect r = dialog.GetDlgItem(id)->geometry();
        std::vector<QColor> colours;
        for (QPoint at : {QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                          QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
            colours.push_back(image.pixelColor(at * image.devicePixelRatio()));
        return colours;
    };
    int previous = 0;
    for (int id : {1001, 1002, 1003, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1, 2}) {
        SCOPED_TRACE(id);
        QWidget* control = dialog.GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus());
        ASSERT_NE(CFocusRing::Current(), nullptr);
        EXPECT_EQ(CFocusRing::Current()->Target(), control);
        for (const QColor& colour : edges(id))
            EXPECT_EQ(colour, highlight) << qPrintable(colour.name());
        if (previous != 0) {
            for (const QColor& colour : edges(previous))
                EXPECT_NE(colour, highlight) << "the frame left " << previous;
        }
        previous = id;
    }
    // A frame that follows a control when the layout moves it, and is no target of taps.
    dialog.GetDlgItem(1001)->setFocus(Qt::TabFocusReason);
    dialog.resize(200, 400);
    QApplication::processEvents();
    EXPECT_EQ(CFocusRing::Current()->geometry(), dialog.GetDlgItem(1001)->geometry());
    for (const QColor& colour : edges(1001))
        EXPECT_EQ(colour, highlight);
    dialog.commands.clear();
    QTest::mouseClick(dialog.GetDlgItem(1001), Qt::LeftButton, Qt::NoModifier,
                      QPoint(2, dialog.GetDlgItem(1001)->height() / 2));
    EXPECT_EQ(dialog.commands, std::vector<int>{1001});
    // A window with the focus itself gets no frame over all its controls.
    dialog.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(CFocusRing::Current(), nullptr);
}

// No file 4711.json exists. Create reports this with false, and DoModal returns -1 at once instead
// of waiting for a dialog that cannot appear.
TEST_F(DialogLayerTest, MissingTemplateIsRefused)
{
    QWidget parent;
    CDialog dialog(4711);
    EXPECT_FALSE(dialog.Create(&parent));
    EXPECT_EQ(dialog.DoModal(), -1);
}

TEST_F(DialogLayerTest, MessagesAndTimersReachTheWindowOnTheUiThread)
{
    QWidget parent;
    CRecordingDialog dialog(TEST_DIALOG);
    ASSERT_TRUE(dialog.Create(&parent));
    const HWND hwnd = dialog.GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hwnd));

    EXPECT_EQ(SendMessage(hwnd, WM_ACTION_FINISHED, 41, 0), 42);

    // From a worker the call blocks until the UI thread has handled it.
    std::atomic<LRESULT> fromWorker{0};
    std::thread worker([&] { fromWorker = SendMessage(hwnd, WM_PANEL_RELOAD_COLORS, 9, 0); });
    QElapsedTimer waited;
    waited.start();
    while (fromWorker == 0 && waited.elapsed() < 5000)
        PumpWaitingMessages();
    worker.join();
    EXPECT_EQ(fromWorker, 10);
    EXPECT_EQ(dialog.messageThread, QThread::currentThreadId());
    EXPECT_EQ(dialog.messages, (std::vector<uint32_t>{WM_ACTION_FINISHED, WM_PANEL_RELOAD_COLORS}));

    EXPECT_EQ(SetTimer(hwnd, 256, 10), 256u);
    EXPECT_EQ(SetTimer(hwnd, 119, 10), 119u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.timers.size() >= 4; }, 5000));
    EXPECT_TRUE(KillTimer(hwnd, 256));
    EXPECT_TRUE(KillTimer(hwnd, 119));
    ASSERT_GE(dialog.timers.size(), 2u);
    for (uint32_t id : dialog.timers)
        EXPECT_TRUE(id == 256 || id == 119) << id;
    const size_t fired = dialog.timers.size();
    // A timer of the same interval set after the kill fires three times, where each killed
    // one would have fired as often.
    EXPECT_EQ(SetTimer(hwnd, 300, 10), 300u);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::count(dialog.timers.begin(), dialog.timers.end(), 300u) >= 3; }, 5000));
    EXPECT_TRUE(KillTimer(hwnd, 300));
    for (size_t i = fired; i < dialog.timers.size(); ++i)
        EXPECT_EQ(dialog.timers[i], 300u) << "a killed timer fired";
}

// The loops that stop a try-out and wait for its worker handle the worker's report, but a
// tap the user gave meanwhile waits until the loop is over: handled inside, it could start
// the try-out again while it is being stopped or its dialog destroyed.
TEST_F(DialogLayerTest, AWaitForAWorkerHandlesItsReportAndLeavesATapForAfter)
{
    QWidget parent;
    CRecordingDialog dialog(TEST_DIALOG);
    parent.resize(200, 400);
    ASSERT_TRUE(dialog.Create(&parent));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const HWND hwnd = dialog.GetSafeHwnd();

    QueueTap(dialog.GetDlgItem(1001));
    std::thread worker([hwnd] { PostMessage(hwnd, WM_ACTION_FINISHED, 1, 0); });
    worker.join();
    QElapsedTimer waited;
    waited.start();
    while (dialog.messages.empty() && waited.elapsed() < 5000)
        PumpWaitingMessages();
    EXPECT_EQ(dialog.messages, std::vector<uint32_t>{WM_ACTION_FINISHED});
    EXPECT_TRUE(dialog.commands.empty()) << "the tap was handled inside the wait";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.commands.empty(); }, 5000));
    EXPECT_EQ(dialog.commands, std::vector<int>{1001});
}

TEST_F(DialogLayerTest, ADeadHandleTakesNoMessage)
{
    HWND hwnd = 0;
    {
        CRecordingDialog dialog(TEST_DIALOG);
        hwnd = dialog.GetSafeHwnd();
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(SendMessage(hwnd, WM_ACTION_FINISHED), 0);
    std::atomic<LRESULT> fromWorker{-1};
    std::thread worker([&] { fromWorker = SendMessage(hwnd, WM_ACTION_FINISHED, 1, 0); });
    QElapsedTimer waited;
    waited.start();
    while (fromWorker == -1 && waited.elapsed() < 5000)
        PumpWaitingMessages();
    worker.join();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_EQ(SetTimer(hwnd, 256, 10), 0u);
    EXPECT_FALSE(PostMessage(hwnd, WM_ACTION_FINISHED));
}

TEST_F(DialogLayerTest, MessageBoxesGoThroughTheAnswererWithTheirRules)
{
    std::vector<MessageBoxRecord> boxes;
    SetMessageBoxAnswerer([&](const MessageBoxRecord& box) {
        boxes.push_back(box);
        return IDNO;
    });
    EXPECT_FALSE(AskYesNo(nullptr, IDS_DISCARD_CHANGES));
    EXPECT_EQ(ShowMessageBox(nullptr, 31999, MbIcon::Exclamation, MbButtons::Ok,
                             QStringLiteral("fallback text")),
              IDNO);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].stringId, 35000u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Discard the changes?"));
    EXPECT_EQ(boxes[0].icon, MbIcon::Question);
    EXPECT_EQ(boxes[0].buttons, MbButtons::YesNo);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Tavrel"));
    // A missing string shows the caller's fallback.
    EXPECT_EQ(boxes[1].text, QStringLiteral("fallback text"));
}

// Once the event loop has ended nobody answers a box (an alert's report that comes while the
// program winds down): none is shown, its text goes to stderr, and it is answered as closed.
// Each case runs in a process of its own, so the switch stays in this one.
TEST_F(DialogLayerTest, AfterTheEventLoopABoxIsToldOnStderrAndAnsweredAsClosed)
{
    SetMessageBoxAnswerer({});
    EndMessageBoxes();
    const struct
    {
        MbButtons buttons;
        int answer;
    } cases[] = {
        {MbButtons::Ok, IDOK},
        {MbButtons::YesNo, IDNO},
        {MbButtons::OkCancel, IDCANCEL},
        {MbButtons::YesNoCancel, IDCANCEL},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessageBox(nullptr, 31999, MbIcon::Stop, c.buttons,
                                 QStringLiteral("The alarm sound\ncould not be played.")),
                  c.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "tavrel: The alarm sound could not be played.\n");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

class CTestSettingsDialog : public CSettingsDialog
{
public:
    using CSettingsDialog::CSettingsDialog;
    // Counts how often the settings were applied, which tells leaving by OK from leaving by
    // Cancel.
    int applied = 0;

protected:
    // Returning true reports success, after which OK closes the dialog.
    bool OnApply() override
    {
        ++applied;
        return true;
    }
};

TEST_F(DialogLayerTest, CancelWithChangesAsksAndClosesOnlyOnYes)
{
    struct Case
    {
        bool modified;
        int answer;
        int expectedQuestions;
        bool closes;
    };
    const Case cases[] = {
        {false, IDNO, 0, true},
        {true, IDNO, 1, false},
        {true, IDYES, 1, true},
    };
    for (const Case& c : cases) {
        int questions = 0;
        SetMessageBoxAnswerer([&](const MessageBoxRecord& box) {
            EXPECT_EQ(box.stringId, 35000u);
            ++questions;
            return c.answer;
        });
        CTestSettingsDialog dialog(TEST_DIALOG);
        int result = 0;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.SetModified(c.modified);
            dialog.Item<QPushButton>(IDCANCEL)->click();
            if (dialog.isVisible())
                dialog.Item<QPushButton>(IDOK)->click();  // still open: leave with OK
        });
        result = dialog.DoModal();
        EXPECT_EQ(questions, c.expectedQuestions);
        EXPECT_EQ(result, c.closes ? IDCANCEL : IDOK);
        EXPECT_EQ(dialog.applied, c.closes ? 0 : 1);
    }
}

}  // namespace
