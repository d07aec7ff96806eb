#pragma once
// How much a reply or a download may bring, by kind of request: a reply of the services
// is read into memory and parsed, a download (a project, a library, a template) is kept.
#include <QtGlobal>

// The most a text reply may bring: the services' replies stay far below.
inline constexpr qint64 MaxReplyBytes = qint64(8) << 20;

// The most a download may bring when its request sets no bound of its own: far above
// any real project. WIREFOLD_MAX_DOWNLOAD_MB sets another number of megabytes; a call
// of SetDownloadByteLimit replaces both (0 restores them).
qint64 DownloadByteLimit();
void SetDownloadByteLimit(qint64 ABytes);

// A picture downloaded to be shown (a thumbnail, an avatar, a notice's picture) brings
// at most this, and is read as a picture of at most this many pixels and this long a side.
inline constexpr qint64 MaxPictureBytes = qint64(4) << 20;
inline constexpr qint64 MaxPicturePixels = qint64(4096) * 4096;
inline constexpr int MaxPictureSide = 8192;

// A download that has brought less than this per second on average, once its read
// time-out has passed, is given up: a reply that trickles never ends otherwise.
inline constexpr qint64 MinDownloadBytesPerSecond = 1024;
// The read time-out a download starts with (180 s); a call of SetDownloadReadTimeout sets
// another number of milliseconds (0 restores it), for a run that cannot wait that long.
int DownloadReadTimeoutMs();
void SetDownloadReadTimeout(int AMs);

// The most rows one list reply of the services fills (projects, revisions, templates):
// a list of a million rows would hold up the window for seconds while its rows are made.
inline constexpr int MaxReplyListRows = 2000;
