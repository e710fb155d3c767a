#pragma once
// The one folder per well under the data folder: every file the program keeps for a well
// (configuration files, log exports and autosaves, saved print-preview reports) goes there. The
// well name comes from device text, so it is made safe first: one path component, never "." or
// "..", never outside the data folder.
#include <QString>

// The name a well's folder gets: the name ends at a zero or an erased-register byte ($FF, as a
// device text does); the characters a file name cannot hold ("/\"*?<>|:") and control characters
// become "_"; leading and trailing blanks are dropped and the name is cut to 64 characters; an
// empty name, or one of dots only, gives "NO_WELLNAME"; leading dots become "_" (a hidden folder
// otherwise).
QString WellFolderName(const QString& wellName);

// The well name the program shows: the text, or "NO_WELLNAME" when it is empty.
QString WellNameOrDefault(const QString& wellName);

// DataDir + WellFolderName(WellName) + "/", created with any missing parents (EOSError naming
// the folder and the system's reason when it cannot be). Without the settings object the folder
// is relative to the working folder.
QString WellFolder();
