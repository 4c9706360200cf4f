// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window/Window.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// The hook of a request: sees every message that reaches the chooser's pre-translation step,
// with the arguments in the order (window, message, lParam, wParam); a nonzero return value
// swallows the message.
using LPOFNHOOKPROC = std::function<uintptr_t(HWND, uint32_t, LPARAM, WPARAM)>;

// What a caller asks of the file chooser and where it finds the answer. The members and their
// meaning follow the platform's open-file request; the chooser reads only these.
struct OPENFILENAME
{
    uint32_t lStructSize = 76;
    // The window the chooser is modal to; the top of its parent chain is the main window
    // whose caption may show the title.
    QWidget* hwndOwner = nullptr;
    // Pairs of display text and pattern, separated by "|" or by NUL; the list ends at an
    // empty display text or pattern, or at the end of the string. Empty for none.
    QString lpstrFilter;
    // 1-based Type entry to select first, 0 for none; after OK the entry chosen (+1).
    uint32_t nFilterIndex = 0;
    // The caller's buffer of nMaxFile characters: the initial name (up to its first NUL) in,
    // the result out.
    char16_t* lpstrFile = nullptr;
    uint32_t nMaxFile = 0;
    QString lpstrInitialDir;
    QString lpstrTitle;
    uint32_t Flags = 0;
    LPOFNHOOKPROC lpfnHook;
};

// Request flags.
enum : uint32_t
{
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_ENABLEHOOK = 0x20,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_CREATEPROMPT = 0x2000,
    OFN_NODEREFERENCELINKS = 0x100000,
};

// The chooser's mode word.
enum : uint32_t
{
    FSDM_SINGLE_TAP = 0x1,
    FSDM_ALLOW_FOLDER = 0x2,
    FSDM_SHOW_CANCEL = 0x4,
    FSDM_SHOW_OK = 0x8,
    FSDM_SHOW_FOLDERS = 0x10,
    FSDM_SHOW_OPTIONS = 0x20,
    FSDM_HIDE_TITLE = 0x40,
    FSDM_HIDE_NAME = 0x80,
    FSDM_HIDE_TYPE = 0x100,
    FSDM_HIDE_TREE = 0x200,
    FSDM_HIDE_LIST = 0x400,
    FSDM_NO_MENU_OKCANCEL = 0x800,
    FSDM_TITLE_IN_CAPTION = 0x1000,
    FSDM_SIDE_BY_SIDE = 0x2000,
    FSDM_AUTO_ORIENT = 0x4000,
    FSDM_LONG_HOLD = 0x8000,
    FSDM_SAVE_CHECKS = 0x20000,
    FSDM_READONLY_CHECK = 0x40000,
    FSDM_DEFAULT_EXT = 0x200000,
    FSDM_FOCUS_RESIZE = 0x400000,
    FSDM_DBLTAP_RESIZE = 0x800000,
    FSDM_NO_TYPE_ICONS = 0x2000000,
    FSDM_HIDE_EXTENSIONS = 0x4000000,
    FSDM_TAP_RESIZE = 0x8000000,
};

// The number of characters a result takes in the request's buffer, all NULs counted.
uint32_t FileNameResultLength(const QString& folder, const QStringList& names, bool multiSelect);

// Writes a result into the request's buffer: with multiSelect the folder (ending with "/"),
// a NUL, each name with a NUL after it and a final NUL; otherwise folder + the one name (or
// the folder alone when there is none) and two NULs. When the buffer is too small nothing of
// the result is written; the number of characters needed goes into its first four bytes
// (when it has that many) and the answer is false.
bool WriteFileNameResult(OPENFILENAME& request, const QString& folder, const QStringList& names,
                         bool multiSelect);
