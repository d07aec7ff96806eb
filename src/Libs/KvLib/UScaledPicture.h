#pragma once
// Pictures read at the size they are shown: a list's tile neither keeps nor decodes the
// whole of a large picture, and the window's thread decodes none.
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

class QObject;

// The file's picture, scaled while it is read to fit ABox keeping its proportions (never
// enlarged); a null image when it cannot be read.
QImage ReadPictureToFit(const QString& AFile, const QSize& ABox);
// The same on a worker thread; ADone gets the picture on AContext's thread, and is
// dropped when AContext goes first.
void ReadPictureToFitAside(QObject* AContext, const QString& AFile, const QSize& ABox,
                           std::function<void(const QImage& APicture)> ADone);
// How many pictures ReadPictureToFit decoded on the application's main thread.
qint64 PicturesReadOnMainThread();
