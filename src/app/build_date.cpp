/*
 * Turns the build stamp into display text by collapsing its whitespace.
 */
#include "app/build_date.h"

#include "build_stamp.h"

QString normalizeBuildDate(const char *stamp) {
    return QString::fromLatin1(stamp).simplified();
}

QString buildDate() {
    return normalizeBuildDate(KAVO_BUILD_DATE);
}
