#pragma once
// Finds the loaded about library and makes copies of it with a given version block, so the
// library is tested through its one export as the program uses it.
#include "Colophon.h"
#include "ModalScript.h"

#include <QFile>
#include <QString>

#include <dlfcn.h>

// The full path of the loaded about library.
inline QString ColophonLibraryPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ShowAbout), &info) || !info.dli_fname)
        return {};
    return QFile::decodeName(info.dli_fname);
}

// A copy of the about library in folder whose version block is block (no block when block is
// empty), made with objcopy; empty when objcopy fails.
QString FileWithVersionBlock(const QString& folder, const QByteArray& block);
