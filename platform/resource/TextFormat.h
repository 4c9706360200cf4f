// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// Fills a printf-style text from the string table ("Snooze(%d Sec.)", "Copy(%s)-%s",
// "%d/%d/%d %d:%02d:%02d") with arguments.
//
// The texts come from resource modules, and a language module is data from outside the
// program: a translated text may carry more, fewer or other conversions than the code passes.
// So the text is never handed to the C library's printf family, which would read arguments
// that are not there. Each conversion takes the next argument and converts it to what the
// conversion asks for; a conversion without an argument gives an empty text.
//
// Understood: flags "-", "0", "+", " ", "#"; a width and a precision (digits or "*", taken
// from the arguments; a negative "*" width left-justifies and a negative "*" precision counts
// as none, as in printf; both are capped at 512); the length modifiers h, hh, l, ll, L, q, j,
// z, t and I64, which change nothing; the conversions d i u o x X c s S f F e E g G and "%%".
// Anything else after a "%" is copied as it stands. Where a text and its arguments are what
// printf accepts, the result is what printf gives in the "C" locale.
class CTextFormat
{
public:
    static QString Format(const QString& pattern, const QVariantList& args);
};
