#pragma once
// The one way the program writes a file it keeps: a file is written whole or the old one stays.
//
// SaveWholeFile writes the new content to a temporary file beside the old one and puts it in
// the old one's place only once every byte has reached the disk (written and synced once); the
// folder is synced after the rename, so that the new name too survives a power cut once the save
// returns. The old file's owner, group and mode pass to the new one. Qt's QSaveFile is not used:
// its commit() does not see a failed write still in its buffer (a full disk would replace the
// old file with an empty one and report success), syncs a second time, and, run by root, gives
// the file to root and makes a read-only file writable. Every write goes straight to the file
// here, so the system's reason of the first failing write is the one reported ("No space left
// on device").
//
// AppendWhole adds bytes to the end of a growing file (a data log, a trace file): all of them,
// or, on any failure, the file is cut back to its old size (removed when it did not exist), so
// that the next append does not join a fragment. A file an append creates is synced, with its
// folder, before the append returns; appends to an existing file are not synced one by one.
#include <QByteArrayView>
#include <QString>
#include <optional>

// Why a file could not be written, in the system's words; nullopt when it was written.
using TWriteFailure = std::optional<QString>;

[[nodiscard]] TWriteFailure SaveWholeFile(const QString& fileName, QByteArrayView bytes);
[[nodiscard]] TWriteFailure AppendWhole(const QString& fileName, QByteArrayView bytes);
