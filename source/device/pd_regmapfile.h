#pragma once
// The register-map data files "rvdesk_0.dat" and "rvdesk_1.dat" of the register-map catalogue,
// written from the device's register maps, so that the editor's catalogue and the middle tier's
// table describe the same registers. Each map range becomes one word-addressed map; a text
// variable becomes a run of "ASCII (2 char)" registers, because the catalogue knows the data
// types 1 to 5 only. Lines end in CR LF.
#include <QByteArray>
#include <QString>

struct TRegisterMapVersion;

// The whole file for one register table version.
QByteArray RegisterMapDataFile(const TRegisterMapVersion& map);
// "rvdesk_0.dat" or "rvdesk_1.dat".
QString RegisterMapDataFileName(int registerTableVer);
