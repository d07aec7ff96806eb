#pragma once
// Our own built-in style libraries, shipped as "dat/comStyleLibrarys.zip": a few styles of
// the basic kinds (buttons, labels, shapes, text inputs), captured from components of the
// built kinds with the same code that captures a user's style, so that the archive always
// has the layout the manager extracts.
#include <QByteArray>

// The whole default-libraries archive: the root index and, per library, its library file,
// style files and thumbnails. Needs the component model and the kinds started; raises
// ETavrenError when a style cannot be captured or written.
QByteArray BuildDefaultStyleLibrarysZip();
