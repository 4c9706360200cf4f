/*
 * Answers the file commands of the panes without doing any file work: each command prints its name
 * to stderr and returns, leaving the list or tree it was given untouched. Instance() hands out the
 * one shared object.
 */
#include "filesel/FileListCommands.h"

#include <cstdio>

namespace {

void NotConnected(const char* command)
{
    std::fprintf(stderr, "tavrel: the file command \"%s\" is not available yet\n", command);
}

}  // namespace

void CNoFileListCommands::Cut(CFSDFileList&)
{
    NotConnected("Cut");
}

void CNoFileListCommands::Copy(CFSDFileList&)
{
    NotConnected("Copy");
}

void CNoFileListCommands::Paste(CFSDFileList&)
{
    NotConnected("Paste");
}

void CNoFileListCommands::DeleteItems(CFSDFileList&)
{
    NotConnected("Delete");
}

void CNoFileListCommands::ItemProperties(CFSDFileList&)
{
    NotConnected("Property");
}

void CNoFileListCommands::DeleteFolder(CFSDFolderTree&)
{
    NotConnected("Delete folder");
}

void CNoFileListCommands::NewFolder(CFSDFolderTree&)
{
    NotConnected("New Folder");
}

void CNoFileListCommands::RenameFolder(CFSDFolderTree&, const QString&, const QString&)
{
    NotConnected("Rename folder");
}

void CNoFileListCommands::FolderProperties(CFSDFolderTree&)
{
    NotConnected("Folder property");
}

CNoFileListCommands& CNoFileListCommands::Instance()
{
    // Built on the first call, once even if several threads arrive together, and kept until the
    // program ends.
    static CNoFileListCommands commands;
    return commands;
}
