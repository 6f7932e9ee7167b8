// The installer's pictures, drawn in full colour.
#pragma once

#include <QImage>

// 400 x 300: a night-blue ground, a music disc above the links, the release's wordmark and a
// framed dark area for the title and description, a quiet wave below it.
QImage DrawArtwork();
// 32 x 32 with alpha: the disc alone.
QImage DrawIcon();
