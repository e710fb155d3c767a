#pragma once
// Reads the version block of a binary by its path: the key=value lines of its ELF section
// ".rvversion" (written at build time by cmake/Version.cmake).
#include <QString>
#include <map>
#include <optional>

using TVersionBlock = std::map<QString, QString>;

// nullopt when the file is missing, is no ELF file or has no version block.
std::optional<TVersionBlock> ReadVersionBlock(const QString& filePath);
// The running program's own block.
std::optional<TVersionBlock> ReadOwnVersionBlock();
