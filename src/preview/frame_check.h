// Whether a boot preview shows anything: a game that does not start leaves
// the screen one colour (white with the display on, black with it off, or
// whatever the backdrop colour was).
#pragma once

#include <QImage>
#include <QString>

namespace preview {

// False for a null image and for one whose pixels all have one colour.
bool showsPicture(const QImage &frame);

// The line both front ends give the user for a frame without a picture.
QString noPictureText();

} // namespace preview
