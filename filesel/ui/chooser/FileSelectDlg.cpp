// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/chooser/FileSelectDlg.h"

#include "filesel/chooser/FileListRules.h"
#include "filesel/chooser/FileSelectPreferences.h"
#include "filesel/chooser/PathRules.h"
#include "filesel/ui/chooser/ChooserMessages.h"
#include "filesel/ui/chooser/FileList.h"
#include "filesel/ui/chooser/FileOperationCommands.h"
#include "filesel/ui/chooser/FolderTree.h"
#include "filesel/ui/controls/FSDComboBox.h"
#include "filesel/ui/controls/SelectionControls.h"
#include "filesel/ui/controls/TapAndHold.h"
#include "platform/resource/ResourceModule.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <sys/stat.h>

#include <cstdio>

namespace {

// Runs a modal file chooser for an OPENFILENAME request. FSDGetFileName builds the dialog, runs it
// and, after IDOK, writes folder and names into the caller's buffer. OnInitDialog wires the panes;
// from then on a folder selected in the tree decides what the list shows. OnOK checks the typed
// name or the selection, tests that the result fits and only then closes; SelectLnkFile is a
// shorter way to the same end. The bits of m_mode steer behaviour and geometry, so a change of a
// visibility bit is followed by Layout. This variable outlives the dialogs: they share the last
// pane split.
CFSDFileSelectDlg::PaneSplit g_lastSplit = CFSDFileSelectDlg::PaneSplit::Even;

// The layout's spacing, in pixels. EDGE is the margin at the dialog's sides and the gap
// between rows, panes and buttons.
constexpr int EDGE = 4;
// Between a row's label and its box.
constexpr int LABEL_GAP = 2;
// The title's rule lies this far below the title; the first row starts this far below it.
constexpr int RULE_BELOW_TITLE = 3;
constexpr int ROWS_BELOW_TITLE = 8;
// A stacked pane on a screen too low for the rows above it still gets this height.
constexpr int LOW_SCREEN_PANE_HEIGHT = 30;
// With a split that favours one pane the other keeps a third of the width side by side, a
// quarter of the height stacked.
constexpr int SIDE_BY_SIDE_SMALL_SHARE = 3;
constexpr int STACKED_SMALL_SHARE = 4;
// Automatic orientation puts the panes side by side when their room is less than four
// ninths as high as it is wide.
constexpr int WIDE_ROOM_HEIGHT = 4;
constexpr int WIDE_ROOM_WIDTH = 9;

// The text a typed name shows in the message that it does not exist; the program carries it
// as it stands, outside the string table.
const char16_t* const NOT_FOUND_TEXT =
    u"\u4E0B\u8A18\u30D5\u30A1\u30A4\u30EB\u30FB\u30D5\u30A9\u30EB\u30C0\u304C\u898B\u3064\u304B"
    u"\u308A\u307E\u305B\u3093\u3002\n\n%s";

// Gives the dialog builder a factory for each pane class name, so that a template control with
// that name becomes the real pane widget. The constructor calls it, well before OnInitDialog looks
// the panes up by id.
void RegisterPaneClasses()
{
    RegisterSelectionControlClasses();
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDFolderTree"),
                                         [](const ControlTemplate&, QWidget* parent) -> QWidget* {
                                             return new CFSDFolderTree(parent);
                                         });
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDFileList"),
                                         [](const ControlTemplate&, QWidget* parent) -> QWidget* {
                                             return new CFSDFileList(parent);
                                         });
}

// The parent folder of a folder path ending with "/", "/" at the top.
QString ParentOf(const QString& folder)
{
    // The slashes at the end go first, so that the last one left separates the folder from its
    // parent. "/a/b/" becomes "/a/b" and gives "/a/"; "/a/" and "/" both give "/".
    QString path = folder;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash + 1);
}

// The folder that holds a path, without a closing slash, unlike ParentOf: "/a/b.txt" gives "/a"
// and "/b.txt" gives "/". A caller that needs the slash adds it with PathRules::WithSlash.
QString FolderPart(const QString& full)
{
    QString path = full;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Virtual-key numbers for the hook, for the keys it may care about.
WPARAM VirtualKey(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Backspace:
        return 0x08;
    default:
        // Qt numbers letters and digits by their capital ASCII codes, which are their virtual-key
        // numbers too: A is 0x41 in both. Keys from 0x80 up that have no case above give 0, and
        // the hook is still called for them.
        return key->key() < 0x80 ? WPARAM(key->key()) : 0;
    }
}

// True for a press of the main or the keypad Enter, not for a release. The type test has to come
// first, because the cast to QKeyEvent is valid only after it.
bool IsEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// The request and the preferences are held by reference, so both must outlive the dialog. The
// built-in commands serve the panes until SetCommands names others.
CFSDFileSelectDlg::CFSDFileSelectDlg(OPENFILENAME& request, uint32_t mode,
                                     CFileSelectPreferences& preferences, bool useCommon,
                                     QWidget* parent)
    : CDialog(IDD_FILE_SELECT, parent), m_request(request), m_preferences(preferences),
      m_useCommon(useCommon), m_flags(request.Flags), m_mode(mode),
      m_fileCommands(std::make_unique<CFileOperationCommands>(this)),
      m_commands(m_fileCommands.get())
{
    RegisterPaneClasses();
    m_title = request.lpstrTitle;
    if (request.lpstrFile && request.nMaxFile > 0) {
        // The scan stops at nMaxFile even if no NUL was met, so a completely filled buffer is not
        // read past its end. A buffer of 8 units holding "a.txt" and a NUL gives length 5.
        uint32_t length = 0;
        while (length < request.nMaxFile && request.lpstrFile[length] != 0)
            ++length;
        m_initialName = QString::fromUtf16(request.lpstrFile, qsizetype(length));
    }
}

// Detaches the dialog before its members go: the application filter first, since PreTranslate uses
// the request and the controls, then the panes' command pointers.
CFSDFileSelectDlg::~CFSDFileSelectDlg()
{
    qApp->removeEventFilter(this);
    // The panes outlive the commands by a moment: they are told first.
    if (CFSDFileList* list = List())
        list->SetCommands(nullptr);
    if (CFSDFolderTree* tree = Tree())
        tree->SetCommands(nullptr);
    // The whole mode word is kept, but a later dialog started with useCommon takes over only the
    // bits in PERSISTENCE_MASK. The list style is the one StoreForCaller read at the close, the
    // sort key the one OnCommand last set.
    m_preferences.m_commonMode = m_mode;
    m_preferences.m_listStyle = m_listStyle;
    m_preferences.m_sortKey = m_sortKey;
}

// Must be called before the dialog is created, because FillOptions reads these members during
// OnInitDialog. A null options string means that there is no options list; an empty one that is
// not null still counts as a list, with no entries. The index may be out of range, as FillOptions
// checks it.
void CFSDFileSelectDlg::SetOptions(const QString& label, const QString& options, int index)
{
    m_optionsLabel = label;
    m_optionsText = options;
    m_hasOptions = !options.isNull();
    m_optionIndex = index;
}

// Null brings back the dialog's own commands. It works before creation as well: the panes do not
// exist then, and OnInitDialog hands them the stored pointer. The dialog does not delete a foreign
// object, which therefore has to live as long as the panes may call it.
void CFSDFileSelectDlg::SetCommands(IFileListCommands* commands)
{
    m_commands = commands ? commands : m_fileCommands.get();
    if (List())
        List()->SetCommands(m_commands);
    if (Tree())
        Tree()->SetCommands(m_commands);
}

// Looked up by control id at each call, not cached, as are the other controls below. Callers that
// can run before creation, or with a template lacking the control, test the result for null.
CFSDFolderTree* CFSDFileSelectDlg::Tree() const
{
    return Item<CFSDFolderTree>(IDC_TREE);
}

CFSDFileList* CFSDFileSelectDlg::List() const
{
    return Item<CFSDFileList>(IDC_LIST);
}

QLineEdit* CFSDFileSelectDlg::NameBox() const
{
    return Item<QLineEdit>(IDC_NAME);
}

CFSDComboBox* CFSDFileSelectDlg::TypeList() const
{
    return Item<CFSDComboBox>(IDC_TYPE);
}

CFSDComboBox* CFSDFileSelectDlg::OptionsList() const
{
    return Item<CFSDComboBox>(IDC_OPTIONS);
}

CFSDFileSelectDlg::PaneSplit CFSDFileSelectDlg::LastSplit()
{
    return g_lastSplit;
}

void CFSDFileSelectDlg::ResetLastSplit()
{
    g_lastSplit = PaneSplit::Even;
}

// The order matters: the panes get mode, owner, commands and callbacks first, then the type filter
// is set, and only then does the folder selection fill the list with that filter. Focus is set
// before the last step, Layout, because with FSDM_FOCUS_RESIZE the layout depends on it. A
// template without either pane ends the set-up with false.
bool CFSDFileSelectDlg::OnInitDialog()
{
    if (m_useCommon) {
        // Bits inside the mask come from the saved mode, the others from the caller. With a mask
        // of 0xF0, a mode of 0x12 and a saved mode of 0x34 the result would be 0x02 | 0x30 = 0x32.
        // The saved list style likewise replaces one given through SetListStyle.
        m_mode = (m_mode & ~CFileSelectPreferences::PERSISTENCE_MASK) |
                 (m_preferences.m_commonMode & CFileSelectPreferences::PERSISTENCE_MASK);
        m_listStyle = m_preferences.m_listStyle;
        m_sortKey = m_preferences.m_sortKey;
    }
    if (m_softKeyBar.Create(this, IDR_MENUBAR_FILE_SELECT))
        SetBottomReserve(m_softKeyBar.Height());
    if (!m_title.isEmpty())
        SetDlgItemText(IDC_TITLE, m_title);

    CFSDFolderTree* tree = Tree();
    CFSDFileList* list = List();
    if (!tree || !list)
        return false;
    tree->Setup(m_mode, list);
    tree->SetOwner(GetSafeHwnd());
    tree->SetCommands(m_commands);
    list->SetOwner(GetSafeHwnd());
    list->SetCommands(m_commands);
    // The request's bits are turned round here: the third argument is true when the list is shown,
    // the fourth when only one item may be selected, the fifth when shortcuts are to be followed.
    list->Initialise(m_listStyle, m_mode, !(m_mode & FSDM_HIDE_LIST),
                     !(m_flags & OFN_ALLOWMULTISELECT), !(m_flags & OFN_NODEREFERENCELINKS));
    list->SetSortKey(m_sortKey);
    if (!(m_mode & FSDM_NO_TYPE_ICONS)) {
        for (const char* text : {"txt", "ini", "inf"})
            list->RegisterTypeExtension(QLatin1String(text), CFSDFileList::CLASS_TEXT);
        for (const char* picture : {"jpg", "jpeg", "gif", "png", "bmp", "2bp"})
            list->RegisterTypeExtension(QLatin1String(picture), CFSDFileList::CLASS_PICTURE);
        for (const char* web : {"htm", "html"})
            list->RegisterTypeExtension(QLatin1String(web), CFSDFileList::CLASS_WEB);
        for (const char* sound : {"wav", "mp3", "mid", "midi"})
            list->RegisterTypeExtension(QLatin1String(sound), CFSDFileList::CLASS_SOUND);
    }
    list->onTap = [this](int row) { OnListTap(row); };
    list->onFocusedRow = [this](int row) { ShowNameOf(row); };
    // In single-tap mode the first tap has already queued the opening, so a double tap must not
    // queue a second. The call is queued because opening a row can refill the list or end the
    // dialog, which has to wait until the list's own event handler has returned.
    list->onDoubleTap = [this](int row) {
        if (!(m_mode & FSDM_SINGLE_TAP))
            QMetaObject::invokeMethod(
                this, [this, row] { OnListDoubleTap(row); }, Qt::QueuedConnection);
    };
    // The result tells the pane whether the tap was used for resizing. Each pane asks for the
    // split that enlarges itself.
    list->onEmptyTap = [this](bool doubleTap) {
        return OnEmptyTap(doubleTap, PaneSplit::ListLarger);
    };
    list->onFocus = [this](bool) { OnPaneFocus(); };
    tree->onEmptyTap = [this](bool doubleTap) {
        return OnEmptyTap(doubleTap, PaneSplit::TreeLarger);
    };
    tree->onFocus = [this](bool) { OnPaneFocus(); };
    tree->onBeginLabelEdit = [this, tree](QTreeWidgetItem* item) {
        if (!item->parent())
            return false;  // the root has no name of its own
        m_savedPath = tree->CurrentPath();
        // While this is set, OnOK only moves the focus to the tree and OnPaneFocus leaves the
        // layout alone, so the box being edited is neither taken as an answer nor shifted by a
        // focus change.
        m_labelEdit = true;
        return true;
    };
    tree->onEndLabelEdit = [this] { m_labelEdit = false; };

    // The list is filled once, by the first folder selection below.
    m_initialising = true;
    FillTypeList();
    FillOptions();
    m_initialising = false;
    // The activated signal comes from a choice by the user, not from setCurrentIndex in code. That
    // is why FillTypeList calls ApplyType itself.
    if (TypeList())
        connect(TypeList(), &QComboBox::activated, this, [this] { ApplyType(); });

    const QString initial = m_request.lpstrInitialDir;
    // Only an absolute start folder is used; an empty or relative one opens "/". This selection is
    // the one that fills the list for the first time.
    tree->SelectPath(initial.startsWith(QLatin1Char('/')) ? initial : QStringLiteral("/"));

    if (QLineEdit* name = NameBox()) {
        name->setText(m_initialName);
        name->installEventFilter(this);
        m_nameHold = new CTapAndHold(name, [this](QPoint at) { ShowNameMenu(at); });
        m_nameHold->SetLongDelay((m_mode & FSDM_LONG_HOLD) != 0);
    }
    if (m_mode & FSDM_HIDE_NAME) {
        tree->setFocus();
    } else if (QLineEdit* name = NameBox()) {
        name->setFocus();
        name->selectAll();
    }
    // Every message on its way to the dialog passes the pre-translation step first.
    qApp->installEventFilter(this);
    Layout(PaneSplit::Even);
    return true;
}

// Has to run before FillOptions: with an empty filter it clears FSDM_SHOW_OPTIONS, and FillOptions
// then returns at once. The choice of entry goes in steps, each overriding the one before: none,
// the entry the filter text begins with, the caller's nFilterIndex.
void CFSDFileSelectDlg::FillTypeList()
{
    CFSDComboBox* types = TypeList();
    if (!types)
        return;
    types->clear();
    m_types.clear();
    if (m_request.lpstrFilter.isEmpty()) {
        m_mode &= ~FSDM_SHOW_OPTIONS;
        m_types.push_back({LoadResString(IDS_ALL_FILES, QStringLiteral("All Files(*.*)")),
                           LoadResString(IDS_ALL_PATTERN, QStringLiteral("*.*"))});
        types->addItem(m_types.first().text);
        types->setCurrentIndex(0);
        ApplyType();
        return;
    }
    m_types = TypeFilter::Parse(m_request.lpstrFilter);
    for (const TypeFilter::Entry& entry : std::as_const(m_types))
        types->addItem(entry.text);
    // A combo box selects its first item by itself when items are added to an empty one. That is
    // undone here, so that no filter applies unless one of the steps below finds an entry.
    types->setCurrentIndex(-1);
    // The filter read as one string, up to its first NUL, names the entry it begins with: a
    // NUL-separated filter thus selects its first entry, a "|"-separated one none.
    const QString head = m_request.lpstrFilter.section(QChar(0), 0, 0);
    if (!head.isEmpty()) {
        for (int entry = 0; entry < m_types.size(); ++entry) {
            if (m_types[entry].text.startsWith(head)) {
                types->setCurrentIndex(entry);
                break;
            }
        }
    }
    // nFilterIndex counts from 1, the box from 0: 2 selects index 1. Zero or a number beyond the
    // last entry leaves the earlier choice in place.
    if (m_request.nFilterIndex >= 1 && m_request.nFilterIndex <= uint32_t(m_types.size()))
        types->setCurrentIndex(int(m_request.nFilterIndex) - 1);
    ApplyType();
}

// Gives -1 when the box is missing, nothing is selected or the index has no entry in m_types, so
// any other value may index m_types directly. Callers add 1 for the caller's count from 1, which
// turns "none" into 0.
int CFSDFileSelectDlg::SelectedTypeEntry() const
{
    const CFSDComboBox* types = TypeList();
    const int index = types ? types->currentIndex() : -1;
    return index >= 0 && index < m_types.size() ? index : -1;
}

// With no entry selected the list gets an empty extension list. OnInitDialog depends on the
// refresh being held back while m_initialising is set, as no folder has been selected by then.
void CFSDFileSelectDlg::ApplyType()
{
    CFSDFileList* list = List();
    if (!list)
        return;
    const int entry = SelectedTypeEntry();
    list->SetExtensionFilter(entry < 0 ? QStringList()
                                       : TypeFilter::ExtensionsOf(m_types[entry].pattern));
    // At start the first folder selection fills the list.
    if (!m_initialising)
        list->Refresh();
}

void CFSDFileSelectDlg::FillOptions()
{
    if (!(m_mode & FSDM_SHOW_OPTIONS))
        return;
    if (m_optionsLabel.isEmpty())
        m_optionsLabel = LoadResString(IDS_OPTIONS, QStringLiteral("Option"));
    if (m_hasOptions) {
        QString copy = m_optionsText;
        // Both separators are accepted by turning "|" into NUL. The first empty entry ends the
        // list, as a double NUL does in a Windows string list: "A|B||C" gives A and B, and C is
        // dropped.
        copy.replace(QLatin1Char('|'), QChar(0));
        QStringList entries;
        for (const QString& entry : copy.split(QChar(0))) {
            if (entry.isEmpty())
                break;
            entries << entry;
        }
        if (CFSDComboBox* options = OptionsList()) {
            options->addItems(entries);
            // An index outside the list falls back to the first entry. An empty list has no first
            // entry, so -1 is set instead.
            const int index =
                m_optionIndex < 0 || m_optionIndex >= entries.size() ? 0 : m_optionIndex;
            options->setCurrentIndex(entries.isEmpty() ? -1 : index);
        }
    } else {
        // The mode asked for a row that has nothing to offer. Clearing the bit makes Layout hide
        // the row and OnOK report -1 as the option index.
        m_mode &= ~FSDM_SHOW_OPTIONS;
    }
    SetDlgItemText(IDC_OPTIONS_LABEL, m_optionsLabel);
}

// Places everything from top to bottom: title, rows of boxes, then the panes in what is left. OK
// and Cancel come last and share the title's line or that of the last box, so they take no height
// from the panes. Even as argument means "no wish of its own" and can still turn into another
// split below.
void CFSDFileSelectDlg::Layout(PaneSplit split)
{
    const QRect area = TemplateArea();
    const int W = area.width();
    const int H = area.height();
    CFSDFolderTree* tree = Tree();
    CFSDFileList* list = List();
    if (!tree || !list)
        return;
    auto show = [this](int id, bool on) {
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(on);
    };

    // The lower edge of what has been placed so far. Each visible row moves it down, and the panes
    // start EDGE below its final value; a hidden row leaves it unchanged and so takes no room.
    int f = 0;
    QWidget* titleLabel = GetDlgItem(IDC_TITLE);
    const bool titleRow = !(m_mode & (FSDM_HIDE_TITLE | FSDM_TITLE_IN_CAPTION)) && titleLabel;
    show(IDC_TITLE, titleRow);
    show(IDC_LINE, titleRow);
    if (titleRow) {
        titleLabel->resize(titleLabel->width(),
                           std::max(titleLabel->height(), titleLabel->sizeHint().height()));
        const QRect label = titleLabel->geometry();
        titleLabel->setGeometry(label.x(), label.y(), W - label.x() - EDGE, label.height());
        if (QWidget* line = GetDlgItem(IDC_LINE))
            line->setGeometry(0, label.bottom() + 1 + RULE_BELOW_TITLE, W, 1);
        // QRect::bottom() is the last row inside the rectangle, hence the 1 added. A label at y 2
        // with height 16 has bottom() 17: the rule lies at 21 and f becomes 26.
        f = label.bottom() + 1 + ROWS_BELOW_TITLE;
    }

    struct Row
    {
        int label, box;
        bool on;
    };
    const Row rows[] = {
        {IDC_NAME_LABEL, IDC_NAME, !(m_mode & FSDM_HIDE_NAME)},
        {IDC_TYPE_LABEL, IDC_TYPE, !(m_mode & FSDM_HIDE_TYPE)},
        {IDC_OPTIONS_LABEL, IDC_OPTIONS, (m_mode & FSDM_SHOW_OPTIONS) != 0},
    };
    QWidget* lastBox = nullptr;
    for (const Row& row : rows) {
        show(row.label, row.on);
        show(row.box, row.on);
        QWidget* label = GetDlgItem(row.label);
        QWidget* box = GetDlgItem(row.box);
        if (!row.on || !label || !box)
            continue;
        // A template scaled to a low screen may leave a box lower than its text.
        const int height = std::max(box->height(), box->sizeHint().height());
        label->resize(std::max(label->width(), label->sizeHint().width()),
                      std::max(label->height(), label->sizeHint().height()));
        label->move(label->x(), f + EDGE + (height - label->height()) / 2);
        // The box keeps its template position unless the label's text reaches too far. A label at
        // 4 that is 60 wide needs the box at 66 or later, so a box placed at 50 moves there; its
        // width then runs to the right margin.
        const int x = std::max(box->x(), label->x() + label->width() + LABEL_GAP);
        box->setGeometry(x, f + EDGE, W - x - EDGE, height);
        f += box->height() + EDGE;
        // After the loop this is the box of the lowest visible row, beside which the buttons go
        // when there is no title row. It stays null if no row is shown.
        lastBox = box;
    }

    const int y0 = f + EDGE;
    // The panes' height when they stand side by side or alone.
    const int paneHeight = H - f - 2 * EDGE;
    const bool treeOn = !(m_mode & FSDM_HIDE_TREE);
    const bool listOn = !(m_mode & FSDM_HIDE_LIST);
    tree->setVisible(treeOn);
    list->setVisible(listOn);
    if (treeOn != listOn) {
        QWidget* shown = treeOn ? static_cast<QWidget*>(tree) : list;
        QWidget* hidden = treeOn ? static_cast<QWidget*>(list) : tree;
        shown->setGeometry(EDGE, y0, W - 2 * EDGE, paneHeight);
        // The focus must not stay in a hidden pane, where keys would act on something the user
        // cannot see.
        const QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == hidden || hidden->isAncestorOf(focus)))
            shown->setFocus();
    } else if (treeOn) {
        // FSDM_AUTO_ORIENT overrides the fixed choice of FSDM_SIDE_BY_SIDE. With a width of 240
        // the limit is 4 * 240 = 960: a room 106 high gives 954 and puts the panes side by side,
        // one 107 high gives 963 and stacks them.
        const bool sideBySide = (m_mode & FSDM_AUTO_ORIENT)
                                    ? WIDE_ROOM_WIDTH * (H - y0) < WIDE_ROOM_HEIGHT * W
                                    : (m_mode & FSDM_SIDE_BY_SIDE) != 0;
        const uint32_t resizing = FSDM_FOCUS_RESIZE | FSDM_DBLTAP_RESIZE | FSDM_TAP_RESIZE;
        // Without a resize bit the split is even and the shared last split is left untouched.
        if (!(m_mode & resizing)) {
            split = PaneSplit::Even;
        } else {
            // With focus resizing, Even is replaced by the split for the pane that has the focus.
            // Otherwise asking for the split already in force takes it back: a first tap on the
            // list's empty part gives ListLarger, the next tap finds it in g_lastSplit and returns
            // to Even.
            if (split == PaneSplit::Even && (m_mode & FSDM_FOCUS_RESIZE)) {
                split = tree->hasFocus()         ? PaneSplit::TreeLarger
                        : list->HasFocusInside() ? PaneSplit::ListLarger
                                                 : PaneSplit::Even;
            } else if (split == g_lastSplit && (m_mode & (FSDM_TAP_RESIZE | FSDM_DBLTAP_RESIZE))) {
                split = PaneSplit::Even;
            }
            g_lastSplit = split;
        }
        if (sideBySide) {
            // Both widths together: the margins at both sides and between the panes taken.
            const int D = W - 3 * EDGE;
            // For W = 240, D is 228: halves of 114, or 76 and 152 when one pane is larger. The
            // larger pane gets the remainder, so no pixel is lost there, while an odd D leaves one
            // unused between equal halves.
            int treeWidth = D / 2;
            int listWidth = D / 2;
            if (split == PaneSplit::TreeLarger) {
                listWidth = D / SIDE_BY_SIDE_SMALL_SHARE;
                treeWidth = D - listWidth;
            } else if (split == PaneSplit::ListLarger) {
                treeWidth = D / SIDE_BY_SIDE_SMALL_SHARE;
                listWidth = D - treeWidth;
            }
            tree->setGeometry(EDGE, y0, treeWidth, paneHeight);
            list->setGeometry(EDGE + treeWidth + EDGE, y0, listWidth, paneHeight);
        } else {
            // Both heights together: the gaps above and between the panes, the margin below
            // and one pixel more taken.
            const int d = H - f - 2 * EDGE - 1;
            // With 200 pixels below f, d is 191: two halves of 95, or 47 and 144 when one pane is
            // larger.
            int treeHeight = d / 2;
            int listHeight = d / 2;
            if (split == PaneSplit::TreeLarger) {
                listHeight = d / STACKED_SMALL_SHARE;
                treeHeight = d - listHeight;
            } else if (split == PaneSplit::ListLarger) {
                treeHeight = d / STACKED_SMALL_SHARE;
                listHeight = d - treeHeight;
            }
            // Only a negative height is replaced; zero stays. If d is -20, both halves are -10 and
            // both panes become 30 high, reaching below the area instead of getting an invalid
            // size.
            treeHeight = treeHeight < 0 ? LOW_SCREEN_PANE_HEIGHT : treeHeight;
            listHeight = listHeight < 0 ? LOW_SCREEN_PANE_HEIGHT : listHeight;
            tree->setGeometry(EDGE, y0, W - 2 * EDGE, treeHeight);
            list->setGeometry(EDGE, y0 + treeHeight + EDGE, W - 2 * EDGE, listHeight);
        }
    }

    // The name column takes what the size and time columns leave of the list's width.
    list->SetColumnWidths();

    QWidget* ok = GetDlgItem(IDOK);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    const bool okOn = (m_mode & FSDM_SHOW_OK) && ok;
    const bool cancelOn = (m_mode & FSDM_SHOW_CANCEL) && cancel;
    if (ok)
        ok->setVisible(okOn);
    if (cancel)
        cancel->setVisible(cancelOn);
    if (okOn || cancelOn) {
        // With neither a title row nor a visible box there is no line to share, and the buttons
        // stay where the template put them.
        QWidget* box = titleRow ? titleLabel : lastBox;
        if (box) {
            const int top = titleRow ? 0 : box->y();
            // The buttons are set from the right edge inwards and the box gets what remains. For W
            // = 240, Cancel 40 wide and OK 30 wide: Cancel goes to 196, OK to 162, and right ends
            // at 158, so a box at x 60 becomes 98 wide.
            int right = W - EDGE;
            if (cancelOn) {
                cancel->move(right - cancel->width(), top);
                right -= cancel->width() + EDGE;
            }
            if (okOn) {
                ok->move(right - ok->width(), top);
                right -= ok->width() + EDGE;
            }
            box->resize(std::max(right - box->x(), 0), box->height());
        }
    }
}

// A size can arrive before the controls exist, hence the test. An enlarged pane goes back to half
// unless focus resizing picks it again.
void CFSDFileSelectDlg::OnSize(int width, int height)
{
    CDialog::OnSize(width, height);
    if (IsCreated() && Tree())
        Layout(PaneSplit::Even);
}

void CFSDFileSelectDlg::OnTimer(uint32_t id)
{
    if (id != RESIZE_TIMER_ID)
        return;
    const CFSDComboBox* types = TypeList();
    const CFSDComboBox* options = OptionsList();
    // Layout would move or resize the boxes while one of their lists is open.
    if ((types && types->IsDroppedDown()) || (options && options->IsDroppedDown()))
        return;  // the timer runs on and tries again
    StopTimer(RESIZE_TIMER_ID);
    m_pendingTimer = false;
    Layout(PaneSplit::Even);
}

// Enlarges the pane that got the focus. If double taps resize too, the layout waits for
// RESIZE_DELAY_MS, because moving the panes after the first tap would take the spot away from
// under the second. If no timer can be had, the layout happens at once.
void CFSDFileSelectDlg::OnPaneFocus()
{
    if (!(m_mode & FSDM_FOCUS_RESIZE) || m_labelEdit)
        return;
    if (m_mode & FSDM_DBLTAP_RESIZE) {
        m_pendingTimer = StartTimer(RESIZE_TIMER_ID, RESIZE_DELAY_MS);
        if (m_pendingTimer)
            return;
    }
    Layout(PaneSplit::Even);
}

// Returns false when the mode gives this kind of tap no meaning. Otherwise the waiting focus
// layout is cancelled first, or it would run after this one and replace the split just chosen.
bool CFSDFileSelectDlg::OnEmptyTap(bool doubleTap, PaneSplit split)
{
    const bool wanted =
        doubleTap ? (m_mode & FSDM_DBLTAP_RESIZE) != 0 : (m_mode & FSDM_TAP_RESIZE) != 0;
    if (!wanted)
        return false;
    StopTimer(RESIZE_TIMER_ID);
    m_pendingTimer = false;
    Layout(split);
    return true;
}

void CFSDFileSelectDlg::SelectNameText()
{
    if (m_mode & FSDM_HIDE_NAME)
        return;
    if (QLineEdit* name = NameBox()) {
        name->setFocus();
        name->selectAll();
    }
}

// Each return before EndDialog leaves the dialog open, and many are no errors: the input may have
// opened a folder, set a pattern or been completed with an extension. A result is kept in m_folder
// and m_selectedNames, and the dialog closes only when FitsCaller has accepted it.
void CFSDFileSelectDlg::OnOK()
{
    CFSDFolderTree* tree = Tree();
    CFSDFileList* list = List();
    if (!tree || !list)
        return;
    if (m_labelEdit) {
        tree->setFocus();
        return;
    }
    QString folder = tree->CurrentPath();
    // With the name box hidden the name is empty, which makes Validate go by the list's selection.
    QString name = (m_mode & FSDM_HIDE_NAME) ? QString() : GetDlgItemText(IDC_NAME).trimmed();
    if (!(m_mode & FSDM_HIDE_NAME) && !CheckTypedName(folder, name))
        return;

    const int entry = SelectedTypeEntry();
    // A name without a dot is completed in the box and the dialog stays open, so the user sees the
    // final name and confirms it with another OK. "report" with the extension ".txt" becomes
    // "report.txt". The dot has to come with the extension, since nothing is put in between.
    if ((m_mode & FSDM_DEFAULT_EXT) && !name.isEmpty() && !name.contains(QLatin1Char('.')) &&
        entry >= 0) {
        const QString extension = TypeFilter::DefaultExtensionOf(m_types[entry].pattern);
        if (!extension.isEmpty()) {
            QString extended = name + extension;
            // The letter case of a file of that name that exists already is taken over.
            const QString full = PathRules::MakeFullPath(folder, extended);
            const QString parent = PathRules::WithSlash(FolderPart(full));
            const QString wanted = full.mid(full.lastIndexOf(QLatin1Char('/')) + 1);
            CFileRecord found;
            std::vector<CFileRecord> entries;
            FileListing::Options options;
            FileListing::ReadFolder(parent, options, entries);
            for (const CFileRecord& record : entries) {
                if (record.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                    // Only the last part is exchanged, so a typed folder survives: for
                    // "sub/report.txt" the 10 characters of the file name are cut off, "sub/"
                    // stays and the listed spelling, say "Report.TXT", is appended.
                    extended = extended.left(extended.size() - wanted.size()) + record.name;
                    break;
                }
            }
            SetDlgItemText(IDC_NAME, extended);
            if (QLineEdit* box = NameBox())
                box->setFocus();
            return;
        }
    }

    // No value means stop and stay open, an empty string means take the folder and the list's
    // selection, and any other string is the one file chosen, possibly a shortcut's target.
    const std::optional<QString> full = Validate(folder, name);
    if (!full)
        return;
    m_selectedNames.clear();
    if (!full->isEmpty()) {
        const qsizetype slash = full->lastIndexOf(QLatin1Char('/'));
        m_folder = full->left(slash + 1);
        m_selectedNames << full->mid(slash + 1);
        // The other selected items join the typed name only if it has no "/": a name with a path
        // may lie in another folder than the list, and the result has room for one folder only.
        if ((m_flags & OFN_ALLOWMULTISELECT) && !name.contains(QLatin1Char('/')) &&
            !AddSelectedItems())
            return;
    } else {
        m_folder = tree->CurrentPath();
        // The selection may be empty here when FSDM_ALLOW_FOLDER is set; the folder alone is then
        // the answer.
        if (!AddSelectedItems())
            return;
    }
    m_typeIndex = entry + 1;
    const CFSDComboBox* options = OptionsList();
    m_optionIndex = (m_mode & FSDM_SHOW_OPTIONS) && options ? options->currentIndex() : -1;
    if (!FitsCaller())
        return;
    StoreForCaller();
    EndDialog(IDOK);
}

// Adds the list's selected items to the result, all or nothing: one refused item empties the
// result and returns false. A name already present is skipped whatever its case, so "A.txt" in the
// name box and a selected "a.txt" count once. Each name goes through Validate as if typed, so its
// questions can appear per item; only acceptance counts, and the listed name is kept even if
// Validate followed a shortcut.
bool CFSDFileSelectDlg::AddSelectedItems()
{
    CFSDFileList* list = List();
    for (int row : list->SelectedRows()) {
        const CFileRecord& record = list->Record(row);
        // ".." names no file of its own.
        if (record.kind == CFileRecord::PARENT)
            continue;
        const bool listed = m_selectedNames.contains(record.name, Qt::CaseInsensitive);
        if (listed)
            continue;
        if (record.undecodable || !Validate(m_folder, record.name)) {
            if (record.undecodable)
                ShowMessageBox(this, IDS_UNDECODABLE_NAME, {record.name}, MbIcon::Exclamation,
                               MbButtons::Ok);
            m_folder.clear();
            m_selectedNames.clear();
            return false;
        }
        m_selectedNames << record.name;
    }
    return true;
}

// Returns true when OnOK may go on with the name. False means that the input is used up: a pattern
// was applied to the list, a message was shown or a folder was opened.
bool CFSDFileSelectDlg::CheckTypedName(const QString& folder, QString& name)
{
    CFSDFolderTree* tree = Tree();
    CFSDFileList* list = List();
    // A "*" or "?" is a filter, unless a file of that very name is there: then it is part of
    // the name, as any character but "/" may be (the list gives such names too).
    const bool wildcard = name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
    if (wildcard && PathRules::Attributes(PathRules::MakeFullPath(folder, name)) == -1) {
        QString patternPath = folder + name;
        if (name.contains(QLatin1Char('/'))) {
            const QString full = PathRules::MakeFullPath(folder, name);
            const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
            tree->SetRefreshing(true);
            tree->SelectPath(full.left(slash + 1));
            tree->SetRefreshing(false);
            list->SetFolder(tree->CurrentPath());
            const QString pattern = full.mid(slash + 1);
            SetDlgItemText(IDC_NAME, pattern);
            patternPath = tree->CurrentPath() + pattern;
        }
        list->ListPattern(patternPath);
        return false;
    }
    if (PathRules::HasForbiddenCharacter(name)) {  // only NUL: "/" separates folders
        ShowMessageBox(this, IDS_REFUSED_CHARACTERS, MbIcon::Exclamation, MbButtons::Ok);
        SelectNameText();
        return false;
    }
    // Nothing typed is no error yet: Validate decides from the mode and the selection.
    if (name.isEmpty())
        return true;
    QString full = PathRules::MakeFullPath(folder, name);
    // A shortcut to a folder acts like the folder and opens its target. With
    // OFN_NODEREFERENCELINKS it stays an ordinary file name.
    if (!(m_flags & OFN_NODEREFERENCELINKS)) {
        const PathRules::Shortcut shortcut =
            PathRules::ReadShortcut(full, PathRules::ShortcutReader::Dialog);
        if (shortcut.IsReadable())
            full = shortcut.target;
    }
    if (PathRules::IsFolder(full)) {
        tree->SelectPath(full);
        SetDlgItemText(IDC_NAME, QString());
        return false;
    }
    return true;
}

// Judges one choice, asks the needed questions and returns as described in OnOK. The path comes
// from the name if there is one, is left empty when a folder may be the answer, and otherwise
// comes from the single selected row. The flag typed limits the checks for missing files and
// folders to names given as text, including those AddSelectedItems passes in.
std::optional<QString> CFSDFileSelectDlg::Validate(const QString& folder, const QString& name)
{
    CFSDFolderTree* tree = Tree();
    CFSDFileList* list = List();
    QString full;
    bool typed = false;
    bool folderChoice = false;
    if (!name.isEmpty()) {
        full = PathRules::MakeFullPath(folder, name);
        typed = true;
    } else if (m_mode & FSDM_ALLOW_FOLDER) {
        folderChoice = true;
    } else {
        // One selected row is resolved here, and folders among them are opened, not chosen. With
        // several rows, full stays empty and the empty result sends OnOK to AddSelectedItems,
        // which validates them one by one.
        const QVector<int> selected = list->SelectedRows();
        if (selected.size() == 1) {
            const int row = selected.first();
            const CFileRecord& record = list->Record(row);
            full = folder + record.name;
            if (record.kind == CFileRecord::PARENT) {
                tree->SelectPath(ParentOf(folder));
                return std::nullopt;
            }
            if (record.kind == CFileRecord::FOLDER) {
                tree->SelectPath(full);
                return std::nullopt;
            }
            if (record.undecodable) {
                ShowMessageBox(this, IDS_UNDECODABLE_NAME, {record.name}, MbIcon::Exclamation,
                               MbButtons::Ok);
                return std::nullopt;
            }
            if (record.kind == CFileRecord::FOLDER_SHORTCUT &&
                !(m_flags & OFN_NODEREFERENCELINKS)) {
                const PathRules::Shortcut shortcut =
                    PathRules::ReadShortcut(full, PathRules::ShortcutReader::Dialog);
                if (shortcut.IsReadable())
                    tree->SelectPath(shortcut.target);
                return std::nullopt;
            }
        } else if (selected.isEmpty()) {
            // The message names only what the user can reach: the list when the name box is
            // hidden, the name box when the list is hidden, otherwise both.
            const bool nameHidden = m_mode & FSDM_HIDE_NAME;
            const bool listHidden = m_mode & FSDM_HIDE_LIST;
            const unsigned message = nameHidden && !listHidden   ? IDS_SELECT_ON_LIST
                                     : listHidden && !nameHidden ? IDS_ENTER_NAME
                                                                 : IDS_SELECT_OR_ENTER;
            ShowMessageBox(this, message, MbIcon::Exclamation, MbButtons::Ok);
            return std::nullopt;
        }
    }

    int32_t attributes = full.isEmpty() ? -1 : PathRules::Attributes(full);
    if (!folderChoice) {
        // From here on the target stands for the shortcut: existence, read-only state and
        // overwriting are judged by the target's attributes, and its path is what gets returned.
        if (attributes != -1 && !(m_flags & OFN_NODEREFERENCELINKS)) {
            const PathRules::Shortcut shortcut =
                PathRules::ReadShortcut(full, PathRules::ShortcutReader::Dialog);
            if (shortcut.IsReadable()) {
                full = shortcut.target;
                attributes = shortcut.attributes;
            }
        }
        const bool exists = attributes != -1;
        if (typed && !exists && (m_flags & OFN_FILEMUSTEXIST)) {
            ShowMessageBox(this, IDS_NOT_FOUND, {full}, MbIcon::Exclamation, MbButtons::Ok,
                           QString::fromUtf16(NOT_FOUND_TEXT));
            SelectNameText();
            return std::nullopt;
        }
        if (typed && (m_flags & OFN_PATHMUSTEXIST)) {
            const QString parent = FolderPart(full);
            if (!PathRules::IsFolder(parent)) {
                ShowMessageBox(this, IDS_FOLDER_MISSING, {parent}, MbIcon::Exclamation,
                               MbButtons::Ok);
                SelectNameText();
                return std::nullopt;
            }
        }
    }
    // The branches exclude each other, so at most one question appears: create a missing file,
    // clear read-only, or overwrite. For a read-only file under FSDM_READONLY_CHECK the second
    // replaces the third. Attributes of -1 have every bit set, so the bit tests are preceded by
    // the test for existence.
    if (m_mode & FSDM_SAVE_CHECKS) {
        const bool exists = attributes != -1;
        if (typed && !exists && (m_flags & OFN_CREATEPROMPT)) {
            if (ShowMessageBox(this, IDS_CREATE, {full}, MbIcon::Question, MbButtons::YesNo) !=
                IDYES) {
                SelectNameText();
                return std::nullopt;
            }
        } else if (!typed && !exists) {
            // Several selected rows or a folder choice: there is no single path to check.
            return QString();
        } else if (exists && (attributes & FILE_ATTRIBUTE_READONLY) &&
                   (m_mode & FSDM_READONLY_CHECK) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (ShowMessageBox(this, IDS_CLEAR_READONLY, MbIcon::Question, MbButtons::YesNo) !=
                IDYES)
                return std::nullopt;
            if (!ClearReadOnly(full)) {
                ShowMessageBox(this, IDS_ATTRIBUTES_NOT_CHANGED, MbIcon::Stop, MbButtons::Ok);
                return std::nullopt;
            }
        } else if (exists && (m_flags & OFN_OVERWRITEPROMPT) &&
                   !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (ShowMessageBox(this, IDS_OVERWRITE, {full}, MbIcon::Question, MbButtons::YesNo) !=
                IDYES)
                return std::nullopt;
        }
        if (typed && exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ShowMessageBox(this, IDS_NAME_IS_FOLDER, {full}, MbIcon::Exclamation, MbButtons::Ok);
            SelectNameText();
            return std::nullopt;
        }
    }
    return folderChoice ? QString() : full;
}

// Adds the owner's write permission and keeps the other permission bits: 0444 becomes 0644. The
// mask drops the file type, which stat delivers in the same field. Both calls follow symbolic
// links, so the file pointed to is changed; false means that either call failed.
bool CFSDFileSelectDlg::ClearReadOnly(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(encoded.constData(), &info) != 0)
        return false;
    return ::chmod(encoded.constData(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

// Takes the row with the focus as it stands, so a shortcut file is itself the answer and not its
// target. It goes round CheckTypedName and Validate and therefore makes its own checks; here
// overwriting is asked before read-only, and both questions can appear for one file.
void CFSDFileSelectDlg::SelectLnkFile()
{
    CFSDFileList* list = List();
    const int row = list->FocusedRow();
    if (row < 0)
        return;
    const QString name = list->Name(row);
    const QString path = list->Folder() + name;
    const int32_t attributes = PathRules::Attributes(path);
    if (attributes == -1 && (m_flags & OFN_FILEMUSTEXIST)) {
        ShowMessageBox(this, IDS_VANISHED, {path}, MbIcon::Stop, MbButtons::Ok);
        return;
    }
    if (attributes != -1 && (m_flags & OFN_OVERWRITEPROMPT) &&
        ShowMessageBox(this, IDS_OVERWRITE, {path}, MbIcon::Question, MbButtons::YesNo) != IDYES)
        return;
    if (attributes != -1 && (attributes & FILE_ATTRIBUTE_READONLY) &&
        (m_mode & FSDM_READONLY_CHECK)) {
        if (ShowMessageBox(this, IDS_CLEAR_READONLY, MbIcon::Question, MbButtons::YesNo) != IDYES)
            return;
        if (!ClearReadOnly(path)) {
            ShowMessageBox(this, IDS_ATTRIBUTES_NOT_CHANGED, MbIcon::Stop, MbButtons::Ok);
            return;
        }
    }
    m_folder = Tree()->CurrentPath();
    m_selectedNames = QStringList{name};
    m_typeIndex = SelectedTypeEntry() + 1;
    if (!FitsCaller())
        return;
    StoreForCaller();
    EndDialog(IDOK);
}

// The last gate before closing. If the result is longer than the caller's buffer it is discarded,
// and the dialog stays open for another choice. With 262 needed and 260 available the message
// shows 260 and 258.
bool CFSDFileSelectDlg::FitsCaller()
{
    const bool multiSelect = (m_flags & OFN_ALLOWMULTISELECT) != 0;
    const uint32_t needed = FileNameResultLength(m_folder, m_selectedNames, multiSelect);
    if (needed <= m_request.nMaxFile)
        return true;
    // The two closing NULs are no part of what the user sees.
    const QString shown =
        m_folder + (m_selectedNames.isEmpty() ? QString() : m_selectedNames.first());
    ShowMessageBox(this, IDS_PATH_TOO_LONG, {int(needed) - 2, int(m_request.nMaxFile) - 2, shown},
                   MbIcon::Exclamation, MbButtons::Ok);
    m_folder.clear();
    m_selectedNames.clear();
    if (!(m_mode & FSDM_HIDE_NAME))
        SelectNameText();
    return false;
}

void CFSDFileSelectDlg::ShowNameOf(int row)
{
    CFSDFileList* list = List();
    if (row < 0 || row >= list->Count() || (m_mode & FSDM_HIDE_NAME))
        return;
    const CFileRecord& record = list->Record(row);
    // A folder empties the box. A file name left over from an earlier row would otherwise take
    // precedence over the selection at the next OK.
    SetDlgItemText(IDC_NAME, record.IsFolder() ? QString() : record.name);
}

void CFSDFileSelectDlg::OnListTap(int row)
{
    CFSDFileList* list = List();
    if (row < 0 || row >= list->Count())
        return;
    ShowNameOf(row);
    if (m_mode & FSDM_SINGLE_TAP)
        QMetaObject::invokeMethod(
            this, [this, row] { OnListDoubleTap(row); }, Qt::QueuedConnection);
}

// Runs from the event queue, when the list may have been refilled since the tap, so the row is
// checked against the current count. Folders and readable shortcuts to folders are opened through
// the tree, which keeps both panes on the same folder.
void CFSDFileSelectDlg::OnListDoubleTap(int row)
{
    CFSDFileList* list = List();
    CFSDFolderTree* tree = Tree();
    if (row < 0 || row >= list->Count())
        return;
    const CFileRecord& record = list->Record(row);
    switch (record.kind) {
    case CFileRecord::PARENT:
        tree->SelectPath(ParentOf(tree->CurrentPath()));
        break;
    case CFileRecord::FOLDER:
        tree->SelectPath(tree->CurrentPath() + record.name);
        break;
    case CFileRecord::FOLDER_SHORTCUT: {
        const PathRules::Shortcut shortcut = PathRules::ReadShortcut(
            list->Folder() + record.name, PathRules::ShortcutReader::Dialog);
        if (shortcut.IsReadable())
            tree->SelectPath(shortcut.target);
        break;
    }
    default:
        // OnOK is not told the row: it uses the name that the tap put into the box, or the
        // selection when the box is hidden.
        OnOK();
        break;
    }
}

// Called before both kinds of EndDialog, so the list's style and folder display at the close are
// known after a cancel too. FSDGetFileName and the destructor read these members later.
void CFSDFileSelectDlg::StoreForCaller()
{
    if (CFSDFileList* list = List()) {
        m_listStyle = list->ViewStyle();
        m_showFolders = list->ShowsFolders();
    }
}

void CFSDFileSelectDlg::OnCancel()
{
    m_labelEdit = false;
    StoreForCaller();
    EndDialog(IDCANCEL);
}

// Meant for bits that only the tree and the layout need to know. The visibility bits say "hide",
// so the menu's "show" commands toggle them and OnUpdateCommand shows the check mark when the bit
// is clear.
void CFSDFileSelectDlg::ToggleModeBit(uint32_t bit)
{
    m_mode ^= bit;
    if (Tree())
        Tree()->SetMode(m_mode);
    Layout(PaneSplit::Even);
}

void CFSDFileSelectDlg::OnCommand(int id)
{
    CFSDFileList* list = List();
    CFSDFolderTree* tree = Tree();
    if (!list || !tree)
        return;
    switch (id) {
    case IDOK:
        OnOK();
        break;
    case IDCANCEL:
        OnCancel();
        break;
    case ID_TO_PARENT:
        tree->SelectPath(ParentOf(tree->CurrentPath()));
        break;
    case ID_PROPERTY:
        // Goes to the pane with the focus and does nothing when neither has it. The clipboard
        // commands below go to the list wherever the focus is.
        if (list->HasFocusInside())
            list->OnCommand(ID_PROPERTY);
        else if (tree->hasFocus())
            tree->OnCommand(ID_FOLDER_PROPERTY);
        break;
    case ID_CUT:
    case ID_COPY:
    case ID_DELETE:
    case ID_PASTE:
        list->OnCommand(id);
        break;
    case ID_SELECT_ALL:
        if (QLineEdit* name = NameBox(); name && name->hasFocus()) {
            name->selectAll();
        } else {
            list->SelectAll();
        }
        break;
    case ID_SHOW_FOLDERS:
        m_mode ^= FSDM_SHOW_FOLDERS;
        // The list holds a mode word of its own, in which just this bit is flipped; its other bits
        // need not equal those of m_mode.
        list->SetMode(list->Mode() ^ FSDM_SHOW_FOLDERS);
        list->Refresh();
        break;
    case ID_SHOW_NAME:
        ToggleModeBit(FSDM_HIDE_NAME);
        break;
    case ID_SHOW_TYPE:
        ToggleModeBit(FSDM_HIDE_TYPE);
        break;
    case ID_SHOW_TREE:
        ToggleModeBit(FSDM_HIDE_TREE);
        break;
    case ID_SELECT_LNK:
        SelectLnkFile();
        break;
    case ID_TEXT_CUT:
        if (QLineEdit* name = NameBox())
            name->cut();
        break;
    case ID_TEXT_COPY:
        if (QLineEdit* name = NameBox())
            name->copy();
        break;
    case ID_TEXT_PASTE:
        if (QLineEdit* name = NameBox())
            name->paste();
        break;
    default:
        // The sort commands have consecutive ids in the order of the sort keys, so the distance
        // from ID_SORT_NAME is the key. Inserting an id between them would shift the keys, here
        // and in OnUpdateCommand.
        if (id >= ID_SORT_NAME && id <= ID_SORT_TYPE) {
            list->Sort(id - ID_SORT_NAME, true);
            m_sortKey = id - ID_SORT_NAME;
        }
        break;
    }
}

void CFSDFileSelectDlg::OnUpdateCommand(CCmdUI& cmdUI)
{
    CFSDFileList* list = List();
    CFSDFolderTree* tree = Tree();
    if (!list || !tree)
        return;
    const int id = cmdUI.Id();
    const QLineEdit* name = NameBox();
    switch (id) {
    case ID_TO_PARENT:
        cmdUI.Enable(list->Folder() != QLatin1String("/"));
        break;
    case ID_REFRESH:
        cmdUI.Enable(false);
        break;
    case ID_PROPERTY:
        cmdUI.Enable((list->HasFocusInside() && list->SelectedCount() == 1) ||
                     (tree->hasFocus() && tree->currentItem()));
        break;
    case ID_CUT:
    case ID_COPY:
    case ID_DELETE:
        cmdUI.Enable(list->SelectedCount() > 0);
        break;
    case ID_PASTE:
        // Asks the commands object in use, which may be a foreign one, as the clipboard belongs to
        // it and not to the list.
        cmdUI.Enable(m_commands->ClipboardCount() > 0);
        break;
    case ID_SELECT_ALL:
        cmdUI.Enable((name && name->hasFocus() && !name->text().isEmpty()) ||
                     (list->HasFocusInside() && list->Count() > 0));
        break;
    case ID_SHOW_FOLDERS:
        cmdUI.SetCheck((m_mode & FSDM_SHOW_FOLDERS) != 0);
        break;
    case ID_SHOW_NAME:
        cmdUI.SetCheck(!(m_mode & FSDM_HIDE_NAME));
        break;
    case ID_SHOW_TYPE:
        cmdUI.SetCheck(!(m_mode & FSDM_HIDE_TYPE));
        break;
    case ID_SHOW_TREE:
        cmdUI.SetCheck(!(m_mode & FSDM_HIDE_TREE));
        break;
    default:
        if (id >= ID_SORT_NAME && id <= ID_SORT_TYPE)
            cmdUI.SetCheck(list->SortKey() == id - ID_SORT_NAME);
        break;
    }
}

LRESULT CFSDFileSelectDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // The caller's hook sees the message first; a result other than 0 means that it has been dealt
    // with and ends the handling here.
    if ((m_flags & OFN_ENABLEHOOK) && m_request.lpfnHook &&
        m_request.lpfnHook(GetSafeHwnd(), message, lParam, wParam) != 0)
        return 0;
    if (message == WM_FSD_OPEN_FOLDER && wParam) {
        // wParam is the address of a QString that belongs to the sender. It is read during this
        // call, so the string must live until the call returns. A path that is no folder is
        // ignored.
        const QString path = reinterpret_cast<const QString*>(wParam)->trimmed();
        if (PathRules::IsFolder(path))
            Tree()->SelectPath(path);
        return 0;
    }
    if (message == WM_COMMAND) {
        OnCommand(int(wParam));
        return 0;
    }
    return CDialog::OnMessage(message, wParam, lParam);
}

// Builds the menu from the "TextBox" popup of the pane menu resource. The chosen item goes through
// OnCommand like any other command, so its id needs a case there.
void CFSDFileSelectDlg::ShowNameMenu(QPoint at)
{
    QLineEdit* name = NameBox();
    const std::optional<MenuTemplate> resource = CResources::Current().Menu(IDR_PANE_MENU);
    if (!name || !resource)
        return;
    QMenu menu(this);
    for (const MenuItem& item : resource->items) {
        if (item.IsPopup() && item.text == QLatin1String("TextBox"))
            CSoftKeyBar::FillMenu(&menu, item.popup);
    }
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    const bool hasText = clip && clip->hasText();
    for (QAction* action : menu.actions()) {
        const int id = action->data().toInt();
        if (id == ID_TEXT_CUT || id == ID_TEXT_COPY)
            action->setEnabled(name->hasSelectedText());
        if (id == ID_TEXT_PASTE)
            action->setEnabled(hasText);
    }
    if (m_mode & FSDM_NO_MENU_OKCANCEL) {
        QList<QAction*> actions = menu.actions();
        // Goes through a copy of the action list, so removals do not shift the indices. The
        // separator above a removed OK or Cancel goes with it, which leaves no stray line in the
        // menu.
        for (qsizetype i = actions.size() - 1; i >= 0; --i) {
            const int id = actions[i]->data().toInt();
            if (!actions[i]->isSeparator() && (id == IDOK || id == IDCANCEL)) {
                menu.removeAction(actions[i]);
                if (i > 0 && actions[i - 1]->isSeparator())
                    menu.removeAction(actions[i - 1]);
            }
        }
    }
    QAction* chosen = menu.exec(name->mapToGlobal(at));
    if (chosen && chosen->data().toInt() != 0)
        OnCommand(chosen->data().toInt());
}

// Sees the events of the whole application, so anything outside this dialog is let through first.
// Then the order is: the caller's hook, which can swallow the event, the end of a folder name
// edit, and Enter. True stops the event from reaching its widget.
bool CFSDFileSelectDlg::PreTranslate(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    if ((m_flags & OFN_ENABLEHOOK) && m_request.lpfnHook) {
        uint32_t message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        switch (event->type()) {
        case QEvent::KeyPress:
            message = WM_KEYDOWN;
            wParam = VirtualKey(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::KeyRelease:
            message = WM_KEYUP;
            wParam = VirtualKey(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            message = event->type() == QEvent::MouseButtonPress     ? WM_LBUTTONDOWN
                      : event->type() == QEvent::MouseButtonRelease ? WM_LBUTTONUP
                                                                    : WM_LBUTTONDBLCLK;
            const QPoint at = mouse->position().toPoint();
            // Packed like a Windows mouse message, y in the high half and x in the low: (10, 20)
            // gives 0x0014000A. The masks keep a negative coordinate from spilling into the other
            // half. The position is relative to the widget that was hit, not to the dialog.
            lParam = LPARAM((uint32_t(at.y() & 0xFFFF) << 16) | uint32_t(at.x() & 0xFFFF));
            break;
        }
        default:
            break;
        }
        // A message of 0 marks an event kind that the hook is not told about.
        if (message != 0 && m_request.lpfnHook(GetSafeHwnd(), message, lParam, wParam) != 0)
            return true;
    }
    // With the tap resize, a tap anywhere but in the box of a folder name being edited ends
    // that edit first.
    if (m_labelEdit && (m_mode & FSDM_TAP_RESIZE) && event->type() == QEvent::MouseButtonPress &&
        widget != QApplication::focusWidget() && Tree())
        Tree()->setFocus();
    if (IsEnter(event)) {
        CFSDFileList* list = List();
        const bool inList = list && (widget == list || list->isAncestorOf(widget));
        // The list handles its own Enter: a folder opens, a file is taken with OK.
        if (inList)
            return false;
        const bool inNameOrTree =
            widget == NameBox() || widget == Tree() || (Tree() && Tree()->isAncestorOf(widget));
        // Elsewhere in the dialog Enter counts as OK only if a folder may be the answer; otherwise
        // the widget with the focus gets the key.
        if (inNameOrTree || (m_mode & FSDM_ALLOW_FOLDER)) {
            OnOK();
            return true;
        }
    }
    return false;
}

bool CFSDFileSelectDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (PreTranslate(watched, event))
        return true;
    return CDialog::eventFilter(watched, event);
}

// Shows the chooser and returns true only if OK was chosen and the result was written. The last
// pointers are optional: listStyle is read and written, showFolders only written, both after a
// cancel as well. The option index, nFilterIndex and the name buffer change only after OK.
bool FSDGetFileName(OPENFILENAME* request, uint32_t mode, const QString& optionsLabel,
                    const QString& optionsList, int* optionIndex, int* listStyle, int* showFolders,
                    bool useCommon)
{
    if (!request || !request->lpstrFile || request->nMaxFile == 0) {
        std::fprintf(stderr, "tavrel: a file choice was asked without a buffer for its answer\n");
        return false;
    }
    CFSDFileSelectDlg dialog(*request, mode, CFileSelectPreferences::Common(), useCommon,
                             request->hwndOwner);
    // The options row depends on optionIndex: without it the options text is not passed on. A null
    // list is passed on as null, which switches the row off.
    if (optionIndex) {
        dialog.SetOptions(optionsList.isNull() ? QString() : optionsLabel, optionsList,
                          *optionIndex);
    }
    if (listStyle)
        dialog.SetListStyle(*listStyle);

    // The main window is the top of the owner's parent chain.
    QWidget* mainWindow = request->hwndOwner;
    // Stops at the widget without a parent. Without an owner it stays null, and the caption is
    // left alone.
    while (mainWindow && mainWindow->parentWidget())
        mainWindow = mainWindow->parentWidget();
    const bool titleInCaption = (mode & FSDM_TITLE_IN_CAPTION) && !(mode & FSDM_HIDE_TITLE) &&
                                !request->lpstrTitle.isNull() && mainWindow;
    QString oldCaption;
    if (titleInCaption) {
        oldCaption = mainWindow->windowTitle();
        mainWindow->setWindowTitle(request->lpstrTitle);
    }
    // Blocks until the dialog ends, so the borrowed caption is in place for exactly that time. The
    // dialog object lives on until this function returns, which is why its results can still be
    // read below.
    const int answer = dialog.DoModal();
    if (titleInCaption && !oldCaption.isEmpty())
        mainWindow->setWindowTitle(oldCaption);

    if (listStyle)
        *listStyle = dialog.ListStyleAtClose();
    if (showFolders)
        *showFolders = dialog.ShowFoldersAtClose() ? 1 : 0;
    if (answer != IDOK)
        return false;
    if (optionIndex)
        *optionIndex = optionsList.isNull() ? -1 : dialog.OptionIndex();
    request->nFilterIndex = uint32_t(dialog.TypeIndex());
    return WriteFileNameResult(*request, dialog.ResultFolder(), dialog.SelectedNames(),
                               (request->Flags & OFN_ALLOWMULTISELECT) != 0);
}
