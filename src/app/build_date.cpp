#include "build_date.h"

QString normalizeBuildDate(const char *stamp) {
    return QString::fromLatin1(stamp).simplified();
}

QString buildDate() {
    return normalizeBuildDate(__DATE__);
}
