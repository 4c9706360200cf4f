// SPDX-License-Identifier: GPL-3.0-or-later
// The exported functions that make a shared object a language module of Tavrel. The
// module's resource data is compiled in with it and registered when it is loaded; the
// program finds it under the root that GetResourceRoot names.
#include <QtGlobal>

#ifndef TAVREL_LANGUAGE_VERSION
#define TAVREL_LANGUAGE_VERSION 261
#endif
#ifndef TAVREL_LANGUAGE_APP_NAME
#define TAVREL_LANGUAGE_APP_NAME "VANTOR"
#endif

extern "C" {

Q_DECL_EXPORT unsigned short GetLanguageID()
{
    return TAVREL_LANGUAGE_ID;
}

Q_DECL_EXPORT unsigned int GetVersion()
{
    return TAVREL_LANGUAGE_VERSION;
}

Q_DECL_EXPORT const char* GetBASEAppName()
{
    return TAVREL_LANGUAGE_APP_NAME;
}

Q_DECL_EXPORT const char* GetHelpBriefFileName()
{
    return TAVREL_LANGUAGE_HELP_BRIEF;
}

Q_DECL_EXPORT const char* GetStrResourceFileName()
{
    return TAVREL_LANGUAGE_STR_RESOURCE;
}

Q_DECL_EXPORT const char* GetResourceRoot()
{
    return ":/lang/" TAVREL_LANGUAGE_CODE;
}
}
