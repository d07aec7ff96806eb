#pragma once
// Every folder the program reads or writes outside the user's own documents.
// The routines only compose paths; callers create folders with EnsureDirectory.
// No path ends with a separator except GetComStyleLibrarysFolder's.
#include <QString>

// The per-user application-data root ($XDG_DATA_HOME, default ~/.local/share).
QString GetRoamingAppDataFolder();

QString GetExeFolder();
QString GetLibsFolder();
QString GetDatFolder();
QString GetIconsFolder();
QString GetWireframeIconsFolder();
QString GetUserDataFolder();
QString GetTempFolder();
QString GetUserLibsFolder();
QString GetUpdateFolder();
QString GetUserFolder();
QString GetBlogFolder();
QString GetDemoFolder();
QString GetBackupFolder();
QString GetTemplatesFolder();
QString GetAutoFitResourceFolder();
QString GetAutoFitResource2Folder();
QString GetImageCacheFolder();
QString GetUIFlowCacheFolder();
QString GetConfigFolder();
QString GetSyncFolder();
QString GetSyncRecordFile();
QString GetPreviewFolder();
QString GetComStyleLibrarysFolder();
QString GetLanguageFolder();
QString GetLogsFolder();
// The per-user runtime folder ($XDG_RUNTIME_DIR) for locks and sockets; the temporary
// folder where there is none.
QString GetRuntimeFolder();
QString GetResourceImagesPath();

// The name of a per-user folder made from the user's e-mail address: the Base64 text of
// its UTF-8 bytes, with "/" (which would make the name a path) replaced by "_".
QString UserFolderKey(const QString& AEmail);

// Set only when the program runs as an exported demo in preview mode; empty clears.
void SetTempBaseFolder(const QString& folder);
void SetIconsBaseFolder(const QString& folder);
QString GetTempBaseFolder();  // as set: empty when none
QString GetIconsBaseFolder(); // as set: empty when none
