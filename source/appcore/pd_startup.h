#pragma once
// The start-up steps that need no window: tracing destinations, the resource bundle, the
// register-map data files (the files beside the program take precedence, else temporary copies
// of the bundle's resources that are deleted at exit), and the private temporary folder.
#include <QString>

class TAppInfo;

// The destination text the switches ask for (empty: tracing off).
QString CodeSiteDestination(const TAppInfo& info);
// Sets the tracing destinations from the switches and traces the initialization line.
void InitCodeSite(const QString& Caller);

// Registers the resource bundle file; false when it is missing or unreadable.
bool LoadResourceBundle(const QString& rccPath);
void UnloadResourceBundle(const QString& rccPath);
// Name of the bundle beside the program.
QString ResourceBundlePath(const TAppInfo& info);

// The program's own temporary folder (created on first use, removed at exit): nothing is
// written under fixed names into the shared temporary folder.
QString TempFolder();
void RemoveTempFolder();

// Steps 2 and 3 of loading the resources: sets DatFile0Path/DatFile1Path and the Embedded flags.
// Raises EInOutError when a resource is missing or cannot be written.
void LoadDataFiles();
// Deletes the temporary copies (never the files beside the program).
void CleanupDataFiles();
