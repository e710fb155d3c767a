#pragma once
// Drives the about library's modal windows from inside their event loops, and makes files with
// a given version block, so the library is tested through its one export as the program uses it.
#include <QDialog>
#include <QString>

#include <functional>

// Runs check on the modal window that is open when the event loop next turns, then closes that
// window if it is still open, so a failed check never leaves a test waiting.
void OnNextModal(std::function<void(QDialog&)> check);

// The full path of the loaded about library.
QString ColophonLibraryPath();

// A copy of the about library in folder whose version block is block (no block when block is
// empty), made with objcopy; empty when objcopy fails.
QString FileWithVersionBlock(const QString& folder, const QByteArray& block);

template <class T> T* Child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}
